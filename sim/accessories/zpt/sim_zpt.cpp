/*
 * Turns the bytes sent to a few bus addresses into drive positions, turret turns and EEPROM
 * contents, and answers reads from that state. Port bytes go through BurstWrite to SetPort, where
 * a rising line calls Step or AdvanceTurret; motor registers go through Write to StepperRegister,
 * whose start registers call RunStepperMove. Sensor levels are worked out from the position at the
 * moment of reading. Direction, half-step and selector registers must be written before the start
 * register, since a move runs to its end within that write.
 */
#include "accessories/zpt/sim_zpt.h"

#include <algorithm>

namespace tarvo::sim {

namespace {

constexpr std::int32_t kHoleLow = -3100;
constexpr std::int32_t kHoleHigh = -100;  // first position above the wide hole
constexpr std::int32_t kSlotPeriod = 2000;
constexpr std::int32_t kSlotWidth = 40;
constexpr std::int32_t kLowerLimit = -20000;
constexpr std::int32_t kUpperLimit = 400000;
constexpr std::uint8_t kStepperAddress = 0x10;
constexpr std::uint8_t kStatusAddress = 0x11;
constexpr std::uint32_t kSingleStepRamp = 0xFFFFF0;
constexpr std::uint32_t kLongestMove = 10'000'000;
constexpr std::size_t kPort1 = 0, kPort2 = 1, kPort4 = 2, kPort8 = 3;

bool InSlot(std::int32_t position) {
  // The remainder of a negative position is negative in C++, so a period is added and the
  // remainder taken again: -10 gives 1990, inside the slot, and 0 gives 0, just past it.
  const std::int32_t phase = ((position % kSlotPeriod) + kSlotPeriod) % kSlotPeriod;
  return phase >= kSlotPeriod - kSlotWidth;
}

// The first generation's port from the top two bits of a port byte.
std::size_t PortOfByte(std::uint8_t byte) {
  switch (byte >> 6) {
    case 0:
      return kPort4;
    case 1:
      return kPort1;
    case 2:
      return kPort2;
    default:
      return kPort8;
  }
}

}  // namespace

SimZpt::SimZpt(bool stepper, std::span<const std::uint8_t, kEepromBytes> image)
    : stepper_(stepper), expander_(image[0]) {
  // Byte 0 has already fixed the expander's address; later writes to that EEPROM byte do not move
  // the ports.
  std::copy(image.begin(), image.end(), eeprom.begin());
}

std::optional<std::size_t> SimZpt::BankOffset(std::uint8_t address) const {
  static constexpr std::array<std::uint8_t, 4> kBanks{0, 1, 3, 4};
  // Number 2 is skipped, so 0x6B is index 2 and starts at 512, while 0x6A has no offset.
  for (std::size_t i = 0; i < kBanks.size(); ++i) {
    if (address == kEepromBase + kBanks[i]) return i * 256;
  }
  return std::nullopt;
}

bool SimZpt::Answers(std::uint8_t address) const {
  if (ignored.contains(address)) return false;
  if (BankOffset(address) || address == kEepromBase + 7 || address == expander_) return true;
  // With the expander at 0x10, its two addresses coincide with the stepper and status addresses;
  // the kind of transfer then decides whether registers or ports are meant.
  return stepper_ &&
         (address == expander_ + 1 || address == kStepperAddress || address == kStatusAddress);
}

int SimZpt::Sensor(const Drive& drive, int sensor) const {
  const int stuck = drive.stuck[static_cast<std::size_t>(sensor - 1)];
  if (stuck >= 0) return stuck;
  if (sensor == 1) return drive.position >= kHoleLow && drive.position < kHoleHigh ? 0 : 1;
  // The narrow hole darkens the first generation's sensor and lights the second's.
  const bool slot = InSlot(drive.position);
  return stepper_ ? (slot ? 1 : 0) : (slot ? 0 : 1);
}

bool SimZpt::AtUpperLimit() const { return heldLimit == 1 || wave_.position >= kUpperLimit; }
bool SimZpt::AtLowerLimit() const { return heldLimit == 2 || wave_.position <= kLowerLimit; }

bool SimZpt::Step(Drive& drive, bool up, int size) {
  // Only the switch in the direction of travel stops the wavelength drive, so it can still back
  // away from a limit. The aperture drive has no limits.
  if (&drive == &wave_ && (up ? AtUpperLimit() : AtLowerLimit())) return false;
  drive.position += up ? size : -size;
  if (&drive == &wave_) drive.position = std::clamp(drive.position, kLowerLimit, kUpperLimit);
  return true;
}

std::uint8_t SimZpt::PortInputs(int port) const {
  const auto index = static_cast<std::size_t>(port);
  if (index == kPort1 || index == kPort2) {
    const Drive& drive = index == kPort1 ? aperture_ : wave_;
    const bool enabled = stepper_ || (portOutputs_[index] & 0x02) != 0;
    auto bits = static_cast<std::uint8_t>(enabled ? Sensor(drive, 1) | Sensor(drive, 2) << 1 : 3);
    if (index == kPort2 && (AtUpperLimit() || AtLowerLimit())) bits |= 0x04;
    return bits;
  }
  if (index == kPort8) {
    // The grating shows as a low bit, in the first generation only while port 4's enable line is
    // set: grating 3 gives 0x0F & ~0x04 = 0x0B, and with the line off all four bits read 1.
    const bool shown = stepper_ || (portOutputs_[kPort4] & 0x02) != 0;
    const auto lit = static_cast<std::uint8_t>(shown ? 1u << (grating - 1) : 0u);
    return static_cast<std::uint8_t>(0x0F & ~lit);
  }
  return 0;  // the turret's input and its busy line
}

void SimZpt::AdvanceTurret() { grating = grating % 4 + 1; }

void SimZpt::SetPort(int port, std::uint8_t bits) {
  const auto index = static_cast<std::size_t>(port);
  const std::uint8_t before = portOutputs_[index];
  portOutputs_[index] = bits;
  selectedPort_ = port;
  // Only a change from 0 to 1 acts, so repeating a byte with the line high moves nothing; the line
  // must drop before the next pulse.
  const bool rising = (before & 1) == 0 && (bits & 1) != 0;
  if (!rising) return;
  if (index == kPort4) AdvanceTurret();
  if (index == kPort1 || index == kPort2) {
    Step(index == kPort1 ? aperture_ : wave_, (bits & 0x10) != 0, (bits & 0x20) != 0 ? 2 : 1);
  }
}

std::uint8_t SimZpt::WaveStatus() const {
  return static_cast<std::uint8_t>(Sensor(wave_, 1) | Sensor(wave_, 2) << 1 |
                                   (AtUpperLimit() ? 0x04 : 0) | (AtLowerLimit() ? 0x08 : 0));
}

std::uint8_t SimZpt::ApertureStatus() const {
  return static_cast<std::uint8_t>(Sensor(aperture_, 1) | Sensor(aperture_, 2) << 1);
}

// Tests a level after a step has been made, so a move can end on its first step if the sensor
// stands at that level. Selector 0 matches nothing.
bool SimZpt::SelectorReached(const Drive& drive) const {
  switch (drive.selector) {
    case 1:
      return Sensor(drive, 1) == 0;
    case 2:
      return Sensor(drive, 1) == 1;
    case 3:
      return Sensor(drive, 2) == 1;
    case 4:
      return Sensor(drive, 2) == 0;
    default:
      return false;
  }
}

void SimZpt::RunStepperMove(Drive& drive, std::uint8_t first) {
  const auto word = [&](std::uint8_t reg) {
    return static_cast<std::uint32_t>(stepperRegisters_[reg]) |
           static_cast<std::uint32_t>(stepperRegisters_[reg + 1u]) << 8 |
           static_cast<std::uint32_t>(stepperRegisters_[reg + 2u]) << 16;
  };
  const std::uint32_t ramp = word(static_cast<std::uint8_t>(first + 6));
  const std::uint32_t flat = word(static_cast<std::uint8_t>(first + 9));
  // The ramp counts twice, with one step added each time: ramp 99 and flat 300 give 2 * 100 + 300
  // = 500. Even the largest 24-bit values stay below 2^32, and the loop caps the count.
  const std::uint32_t steps = ramp == kSingleStepRamp ? 1 : 2 * (ramp + 1) + flat;
  for (std::uint32_t i = 0; i < std::min(steps, kLongestMove); ++i) {
    if (!Step(drive, drive.up, drive.halfStep ? 2 : 1)) break;
    if (SelectorReached(drive)) break;
  }
  // A selector serves one move; the next runs on its step count unless a selector register is
  // written again.
  drive.selector = 0;
}

void SimZpt::StepperRegister(std::uint8_t reg, std::uint8_t value) {
  if (reg < stepperRegisters_.size()) stepperRegisters_[reg] = value;
  switch (reg) {
    case 0x10:
    case 0x24:
      wave_.selector = aperture_.selector = 0;
      return;
    case 0x11:
      wave_.up = wave_.halfStep = false;
      return;
    case 0x25:
      aperture_.up = aperture_.halfStep = false;
      return;
    case 0x0D:
      wave_.halfStep = true;
      return;
    case 0x0E:
      wave_.up = true;
      return;
    case 0x21:
      aperture_.halfStep = true;
      return;
    case 0x22:
      aperture_.up = true;
      return;
    case 0x0F:
      RunStepperMove(wave_, 0x01);
      return;
    case 0x23:
      RunStepperMove(aperture_, 0x15);
      return;
    default:
      break;
  }
  if (reg >= 0x42 && reg <= 0x49) {
    Drive& drive = reg % 2 == 0 ? wave_ : aperture_;
    // Even registers 0x42 to 0x48 give the wavelength drive selectors 1 to 4, odd ones 0x43 to
    // 0x49 the aperture: 0x47 gives (0x47 - 0x43) / 2 + 1 = 3.
    drive.selector = (reg - (reg % 2 == 0 ? 0x42 : 0x43)) / 2 + 1;
  }
}

bool SimZpt::Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) {
  if (const std::optional<std::size_t> bank = BankOffset(address)) {
    eeprom[*bank + reg] = value;
    return true;
  }
  if (stepper_ && (address == kStepperAddress || address == expander_)) {
    // A jam refuses the two start registers before anything is stored; profile, direction and
    // selector writes still succeed.
    if (jammed && (reg == 0x0F || reg == 0x23)) return false;
    StepperRegister(reg, value);
    return true;
  }
  return address == kEepromBase + 7;
}

std::optional<std::uint8_t> SimZpt::Read(std::uint8_t address, std::uint8_t reg) {
  if (const std::optional<std::size_t> bank = BankOffset(address)) return eeprom[*bank + reg];
  if (stepper_ && address == kStatusAddress) {
    if (reg == 0x01) return WaveStatus();
    if (reg == 0x21) return ApertureStatus();
    if (reg == 0xC3 || reg == 0xC4) return static_cast<std::uint8_t>(busy ? 0x1F : 0);
    return 0;
  }
  return std::nullopt;
}

bool SimZpt::BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes) {
  if (address == kEepromBase + 7) {
    ++bankSelections;
    return true;
  }
  if (!stepper_ && address == expander_) {
    for (std::uint8_t byte : bytes) {
      const std::size_t port = PortOfByte(byte);
      const bool pulse = (port == kPort1 || port == kPort2) && (byte & 1) != 0;
      // Bytes before the refused one have already taken effect. Turret bytes still pass while the
      // motors are jammed.
      if (jammed && pulse) return false;
      SetPort(static_cast<int>(port), byte & 0x3F);
    }
    return true;
  }
  if (stepper_ && address == expander_ + 1) {
    for (std::uint8_t byte : bytes) {
      if (byte == 0xC3 || byte == 0xC4) continue;  // selects the busy register
      const std::size_t port = byte < 0x20   ? kPort2
                               : byte < 0x40 ? kPort1
                               : byte < 0x60 ? kPort4
                                             : kPort8;
      // Shifted to bit 1, the level can never act as a step pulse. For port 4 it stays at bit 0,
      // so 0x40 followed by 0x41 advances the turret once.
      const auto line = static_cast<std::uint8_t>(byte & 1);
      // Ports 1 and 2 take the sensor enable, port 4 the turret's advance line.
      SetPort(static_cast<int>(port), port == kPort4 ? line : static_cast<std::uint8_t>(line << 1));
    }
    return true;
  }
  return false;
}

bool SimZpt::BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes) {
  const bool ports = stepper_ ? address == expander_ + 1 : address == expander_;
  if (!ports) return false;
  std::fill(bytes.begin(), bytes.end(), PortInputs(selectedPort_));
  return true;
}

bool RunTimedMove(AccessoryBus& bus, std::uint8_t device, std::span<const std::uint32_t> words) {
  if (words.size() < 6 || words[0] > kLongestMove) return false;
  const std::array<std::uint8_t, 1> low{static_cast<std::uint8_t>(words[4])};
  const std::array<std::uint8_t, 1> high{static_cast<std::uint8_t>(words[5])};
  // The high byte goes first, so with the step line set in high and clear in low, each pair makes
  // one rising edge and leaves the line ready for the next. Zero steps write nothing and succeed.
  for (std::uint32_t step = 0; step < words[0]; ++step) {
    if (!bus.BurstWrite(device, high) || !bus.BurstWrite(device, low)) return false;
  }
  return true;
}

bool RunTimedTransfer(AccessoryBus& bus, std::uint8_t device,
                      std::span<const std::uint32_t> words) {
  if (words.size() < 3) return false;
  const std::uint32_t repetitions = words[1];
  const std::uint32_t count = words[2];
  // A zero count must be refused here because the loop takes a remainder by it.
  if (count == 0 || words.size() < 3 + std::size_t{count} || repetitions > 2 * kLongestMove) {
    return false;
  }
  for (std::uint32_t i = 0; i < repetitions; ++i) {
    // Repetitions count bytes, not passes over the list: 5 repetitions of 2 bytes send a, b, a, b,
    // a.
    const std::array<std::uint8_t, 1> byte{static_cast<std::uint8_t>(words[3 + i % count])};
    if (!bus.BurstWrite(device, byte)) return false;
  }
  return true;
}

}  // namespace tarvo::sim
