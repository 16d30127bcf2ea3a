// The control functions of zpt_sim_control.h, and the default record of an
// attached spectrograph.
#include <fmt/format.h>

#include <cstring>
#include <memory>

#include "accessories/accessory_bus.h"
#include "accessories/zpt/sim_zpt.h"
#include "accessories/zpt/zpt_sim_control.h"

using tarvo::sim::AccessoryBus;
using tarvo::sim::SimZpt;

namespace {

using Image = std::array<std::uint8_t, SimZpt::kEepromBytes>;

// Offsets of the banks within the image.
constexpr std::size_t kMain = 0, kApertures = 256, kSpeeds = 512, kHoming = 768;

// Stores the value with its lowest byte first. The unsigned copy gives negatives a plain bit
// pattern to shift: -1000 is 0xFFFFFC18 and lands as 18 FC FF FF.
void PutInt(Image& image, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
// Stores the float's bit pattern, not a converted integer: 0.5 would go to PutInt as 0x3F000000.
void PutFloat(Image& image, std::size_t at, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt(image, at, static_cast<std::int32_t>(bits));
}
// Writes the characters without a terminator or a length check: the caller must leave room, and
// the zeroed image supplies the zeros that follow.
void PutText(Image& image, std::size_t at, const std::string& text) {
  std::memcpy(&image[at], text.data(), text.size());
}

// Two gratings whose step position grows with the wavelength, four apertures,
// the usual speeds and homing values; no position known.
Image DefaultImage(double version) {
  Image image{};
  image[kMain + 0x00] = 16;
  image[kMain + 0x50] = 2;
  const std::array<float, 2> lines{1200.0f, 600.0f};
  // The first two tables hold one 4-byte entry per grating, so the second grating uses 0x55 and
  // 0x65. The coefficients advance by five floats, 20 bytes, per grating: index 5 * g + 3 lands at
  // 0xA6 and 0xBA.
  for (std::size_t g = 0; g < 2; ++g) {
    PutFloat(image, kMain + 0x51 + 4 * g, lines[g]);
    PutFloat(image, kMain + 0x61 + 4 * g, 500.0f);
    // y = x / 2000: the constant 0 and the linear coefficient 0.0005.
    PutFloat(image, kMain + 0x9A + 4 * (5 * g + 3), 0.0005f);
  }
  PutFloat(image, kMain + 0x86, 0.3f);
  PutFloat(image, kMain + 0x8A, 24.0f);
  PutFloat(image, kMain + 0x8E, 4.0f);
  PutInt(image, kMain + 0x92, 150000);
  PutInt(image, kMain + 0x96, -1000);
  PutText(image, kMain + 0x32, fmt::format("{:.2f}", version));
  PutInt(image, kMain + 0xEA, 255);
  image[kApertures + 0x00] = 255;
  image[kApertures + 0x01] = 4;
  const std::array<std::int32_t, 4> positions{1000, 4000, 8000, 20000};
  // Positions are 4 bytes apart and names 5, so the third aperture has its position at 0x0A and
  // its name S3 at 0x4C of the bank.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    PutInt(image, kApertures + 0x02 + 4 * i, positions[i]);
    PutText(image, kApertures + 0x42 + 5 * i, fmt::format("S{}", i + 1));
  }
  PutInt(image, kSpeeds + 0x00, 2);
  PutInt(image, kSpeeds + 0x04, 14);
  PutInt(image, kSpeeds + 0x08, 450);
  // The homing blocks, each MINDUM before its MAXDUM.
  const std::array<std::int32_t, 18> homing{480000, 4000,  80000, 1000,   1000,   5000,
                                            5000,   80000, 1000,  3000,   10000,  80000,
                                            1000,   10,    2000,  400000, 400000, 1000};
  // The 18 values fill 72 bytes, 0x48, so the second copy starts where the first ends and stops at
  // 0x90, where the speeds begin.
  for (std::size_t i = 0; i < homing.size(); ++i) {
    PutInt(image, kHoming + 4 * i, homing[i]);
    PutInt(image, kHoming + 0x48 + 4 * i, homing[i]);
  }
  const std::array<std::int32_t, 3> speeds{4000, 80000, 1000};
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    PutInt(image, kHoming + 0x90 + 4 * i, speeds[i]);
    PutInt(image, kHoming + 0x9C + 4 * i, speeds[i]);
  }
  return image;
}

// Answers 1 only if the callback ran, found a spectrograph and the action returned true. Otherwise
// done stays false and the caller's output pointers are left untouched.
template <class Action>
int OnZpt(int card, Action&& action) {
  bool done = false;
  tarvo::sim::WithAccessories(card, [&](AccessoryBus& bus) {
    if (SimZpt* zpt = bus.Find<SimZpt>()) done = action(*zpt);
  });
  return done ? 1 : 0;
}

bool ValidDrive(int drive) { return drive == 1 || drive == 2; }

}  // namespace

extern "C" {

// The generation follows the version argument even when an image is passed; exactly 3.0 is still
// the first generation. A given image replaces the default record whole, so it must hold all 1024
// bytes.
int tarvo_sim_zpt_attach(int card, double version, const uint8_t* eeprom) {
  Image image = DefaultImage(version);
  if (eeprom != nullptr) std::memcpy(image.data(), eeprom, image.size());
  bool attached = false;
  // Assigning over an existing spectrograph also returns its positions, counters and injected
  // faults to their initial values, while the bus keeps the object it already has.
  tarvo::sim::WithAccessories(card, [&](AccessoryBus& bus) {
    // One spectrograph per card: a new one takes the place of the old.
    if (SimZpt* existing = bus.Find<SimZpt>()) {
      *existing = SimZpt(version > 3.0, image);
    } else {
      bus.Add(std::make_unique<SimZpt>(version > 3.0, image));
    }
    attached = true;
  });
  return attached ? 1 : 0;
}

int tarvo_sim_zpt_position(int card, int drive, int32_t* position) {
  if (!ValidDrive(drive) || position == nullptr) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    *position = zpt.DriveOf(drive).position;
    return true;
  });
}

int tarvo_sim_zpt_set_position(int card, int drive, int32_t position) {
  if (!ValidDrive(drive)) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    zpt.DriveOf(drive).position = position;
    return true;
  });
}

int tarvo_sim_zpt_grating(int card, int32_t* grating) {
  if (grating == nullptr) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    *grating = zpt.grating;
    return true;
  });
}

int tarvo_sim_zpt_set_grating(int card, int32_t grating) {
  // The range matters beyond this call: the port 8 input shifts a bit by grating - 1, which has to
  // stay between 0 and 3.
  if (grating < 1 || grating > 4) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    zpt.grating = grating;
    return true;
  });
}

// The copy includes what bus writes have changed since the attach; the caller provides room for
// 1024 bytes.
int tarvo_sim_zpt_eeprom(int card, uint8_t* image) {
  if (image == nullptr) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    std::memcpy(image, zpt.eeprom.data(), zpt.eeprom.size());
    return true;
  });
}

int tarvo_sim_zpt_bank_selections(int card, int32_t* count) {
  if (count == nullptr) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    *count = zpt.bankSelections;
    return true;
  });
}

int tarvo_sim_zpt_stick_sensor(int card, int drive, int sensor, int level) {
  if (!ValidDrive(drive) || (sensor != 1 && sensor != 2) || level < -1 || level > 1) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    zpt.DriveOf(drive).stuck[static_cast<std::size_t>(sensor - 1)] = level;
    return true;
  });
}

int tarvo_sim_zpt_hold_limit(int card, int limit) {
  if (limit < 0 || limit > 2) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    zpt.heldLimit = limit;
    return true;
  });
}

int tarvo_sim_zpt_ignore_address(int card, int address, int on) {
  if (address < 0 || address > 0x7F) return 0;
  return OnZpt(card, [&](SimZpt& zpt) {
    const auto byte = static_cast<std::uint8_t>(address);
    // Addresses are kept in a set, so ignoring one twice still takes a single call to restore it,
    // and restoring one that was not ignored changes nothing.
    if (on != 0) {
      zpt.ignored.insert(byte);
    } else {
      zpt.ignored.erase(byte);
    }
    return true;
  });
}

int tarvo_sim_zpt_jam_motors(int card, int on) {
  return OnZpt(card, [&](SimZpt& zpt) {
    zpt.jammed = on != 0;
    return true;
  });
}

// Only the stepper generation's busy registers show this flag, as 0x1F; moves still run while it
// is set.
int tarvo_sim_zpt_hold_busy(int card, int on) {
  return OnZpt(card, [&](SimZpt& zpt) {
    zpt.busy = on != 0;
    return true;
  });
}

}  // extern "C"
