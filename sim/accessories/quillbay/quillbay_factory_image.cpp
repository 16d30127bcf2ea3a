// The EEPROM image a simulated Quillbay leaves the factory with, in the layout
// of each format version.
#include <cstring>
#include <string>

#include "accessories/quillbay/sim_quillbay.h"

namespace tarvo::sim {

namespace {

class Image {
 public:
  Image() : bytes_(SimQuillbay::kEepromSize, 0xFF) {}

  void Byte(int bank, int reg, int value) {
    bytes_[At(bank, reg)] = static_cast<std::uint8_t>(value);
  }
  void Int(int bank, int reg, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) Byte(bank, reg + i, static_cast<int>((bits >> (8 * i)) & 0xFF));
  }
  void Float(int bank, int reg, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Int(bank, reg, bits);
  }
  // The text and zeros to the field's width.
  void Text(int bank, int reg, int width, const std::string& text) {
    for (int i = 0; i < width; ++i) {
      const auto at = static_cast<std::size_t>(i);
      Byte(bank, reg + i, at < text.size() ? static_cast<unsigned char>(text[at]) : 0);
    }
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  static std::size_t At(int bank, int reg) { return static_cast<std::size_t>(bank * 256 + reg); }
  std::vector<std::uint8_t> bytes_;
};

struct Grating {
  float lines;
  const char* blaze;  // null: the older form, a float 600
  std::int32_t start;
};

void Turret(Image& image, int bank, int first, std::initializer_list<Grating> gratings) {
  image.Byte(bank, first, static_cast<int>(gratings.size()));
  int g = 0;
  for (const Grating& grating : gratings) {
    image.Float(bank, first + 1 + 4 * g, grating.lines);
    if (grating.blaze != nullptr) {
      image.Text(bank, first + 13 + 4 * g, 4, grating.blaze);
    } else {
      image.Float(bank, first + 13 + 4 * g, 600.0f);
    }
    image.Int(bank, first + 25 + 4 * g, 0);
    image.Int(bank, first + 37 + 4 * g, grating.start);
    ++g;
  }
}

// The format version the image is laid out in; fields came with the minor
// versions of 1 (from 1.1, 1.2, 1.3) and were all there from 2.0.
struct Version {
  int major;
  int minor;
  bool Since(int m) const { return major > 1 || (major == 1 && minor >= m); }
};

// Bank 0: identity, optics, stored positions.
void Identity(Image& image, Version version) {
  image.Byte(0, 0x00, 16);
  image.Text(0, 0x01, 20, "Tarvo Quillbay");
  image.Text(0, 0x15, 10, std::to_string(version.major) + "." + std::to_string(version.minor));
  image.Text(0, 0x1F, 10, "QJ0001");
  image.Text(0, 0x29, 11, "01/06/2020");
  image.Text(0, 0x34, 11, "15/06/2020");
  image.Float(0, 0x3F, 0.3f);
  image.Float(0, 0x43, 12.0f);
  image.Float(0, 0x47, 5.5f);
  image.Float(0, 0x4B, 0.0f);
  image.Float(0, 0x4F, 10.0f);
  image.Int(0, 0x53, 1);
  image.Int(0, 0x57, 0);
  image.Int(0, 0x5B, 0);
  image.Int(0, 0x5F, 0);
  if (version.Since(2)) image.Float(0, 0x63, 10.0f);
  image.Int(0, 0x67, 0);
}

// Banks 1 to 5: each motor's shortest and start delays, delay change and limits.
void MotorSpeeds(Image& image, Version version) {
  const std::int32_t minDum[] = {5000, 40000, 20000, 100000, 40000};
  const std::int32_t maxDum[] = {80000, 80000, 30000, 100000, 80000};
  const std::int32_t maxSteps[] = {480000, 4800, 4800, 80, 4800};
  for (int axis = 0; axis < SimQuillbay::kAxes; ++axis) {
    if (axis == 4 && !version.Since(2)) break;
    const int bank = 1 + axis;
    image.Int(bank, 0x00, minDum[axis]);
    image.Int(bank, 0x04, maxDum[axis]);
    image.Int(bank, 0x08, 1000);
    image.Int(bank, 0x0C, 0);
    image.Int(bank, 0x10, maxSteps[axis]);
  }
}

// Bank 1: the wavelength calibration and the drive's homing; banks 1 and 2:
// the turrets.
void Wavelength(Image& image, Version version) {
  image.Byte(1, 0x14, 1);
  image.Int(1, 0x46, 192);
  const float poly[] = {0.0f, 0.0f, 0.0f, 1.0f / 2000.0f, 0.0f};
  for (int i = 0; i < 5; ++i) image.Float(1, 0x4A + 4 * i, poly[i]);
  image.Float(1, 0x5E, 0.0f);
  image.Float(1, 0x62, 1.0f);
  for (int i = 0; i < 9; ++i) image.Float(1, 0x66 + 4 * i, 0.0f);
  if (!version.Since(1)) return;
  image.Float(1, 0x8A, 0.812f);
  image.Float(1, 0x8E, 2000.0f);
  image.Float(1, 0x92, 0.0f);
  // Per hole: find distance, shortest delay, start delay, delay change, into
  // distance, edge distance, shortest delay, start delay, delay change.
  const std::int32_t homing[] = {480000, 4000,  80000, 1000, 1000, 5000, 5000,   80000,  1000,
                                 3000,   10000, 80000, 1000, 10,   2000, 400000, 400000, 1000};
  for (int i = 0; i < 18; ++i) image.Int(1, 0x96 + 4 * i, homing[i]);
  image.Byte(1, 0xDE, 3);
  Turret(image, 1, 0x15, {{1200.0f, "500", 1}, {600.0f, "1000", 160000}, {300.0f, "MIRR", 320000}});
  Turret(image, 2, 0x80, {{1800.0f, "400", 1}, {900.0f, "800", 240000}});
  Turret(image, 2, 0xB1, {{150.0f, nullptr, 1}});
}

// Bank 2: the slit calibrations: width 10 at step 0, 2010 at step 4000.
void Slits(Image& image, Version version) {
  const std::int32_t slit[] = {0, 10, 4000, 2010};
  for (int i = 0; i < 4; ++i) image.Int(2, 0x14 + 4 * i, slit[i]);
  if (version.Since(2)) {
    for (int i = 0; i < 4; ++i) image.Int(2, 0x54 + 4 * i, slit[i]);
  }
}

// Bank 3: the filter wheel.
void FilterWheel(Image& image, Version version) {
  image.Byte(3, 0x14, 6);
  const char* labels[] = {"Open", "ND0.5", "ND1", "ND2", "Red", "Blue"};
  for (int i = 0; i < 6; ++i) image.Text(3, 0x15 + 10 * i, 10, labels[i]);
  if (!version.Since(3)) return;
  const int codes[] = {8, 10, 2, 6, 4, 12};
  for (int i = 0; i < 6; ++i) image.Byte(3, 0x51 + i, codes[i]);
  image.Int(3, 0x5A, 160);
  for (int i = 0; i < 6; ++i) image.Int(3, 0x5E + 4 * i, 800 * i);
}

// Bank 4: the shutter.
void Shutter(Image& image, Version version) {
  if (!version.Since(1)) return;
  image.Byte(4, 0x80, 0);
  image.Byte(4, 0x81, 1);
  image.Float(4, 0x82, 20.0f);
  image.Float(4, 0x86, 25.0f);
  image.Float(4, 0x8A, 10.0f);
  image.Byte(4, 0x8E, 3);
  image.Byte(4, 0x8F, 0);
}

}  // namespace

std::vector<std::uint8_t> QuillbayFactoryImage(int major, int minor) {
  const Version version{major, minor};
  Image image;
  Identity(image, version);
  MotorSpeeds(image, version);
  Wavelength(image, version);
  Slits(image, version);
  FilterWheel(image, version);
  Shutter(image, version);
  return image.Take();
}

}  // namespace tarvo::sim
