#include "accessories/zpt/eeprom_data.h"

#include <cmath>
#include <numbers>

#include "accessories/register_bytes.h"
#include "accessories/spectrograph_ini.h"

namespace tarvo::accessories {

namespace {

// The record's registers through the controller's accessory path.
class AccessoryRegisters final : public RegisterPort {
 public:
  explicit AccessoryRegisters(EEPROMData& record) : record_(record) {}
  bool ReadRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t& value) override {
    return record_.ReadByte(device, reg, value) == ST_SUCCESS;
  }
  bool WriteRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t value) override {
    return record_.WriteByte(device, reg, value) == ST_SUCCESS;
  }

 private:
  EEPROMData& record_;
};

constexpr std::int32_t kDone = 0;
constexpr std::int32_t kFailed = 1;

std::int32_t Answer(bool done) { return done ? kDone : kFailed; }
std::uint8_t Byte(std::int32_t value) { return static_cast<std::uint8_t>(value); }

}  // namespace

double StructureVersion(const std::string& text) { return LeadingNumber(text); }

TarvoStatus EEPROMData::ReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value) {
  return controller_.AccessoryI2CRead(device, reg, value);
}

TarvoStatus EEPROMData::WriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  return controller_.AccessoryI2CWrite(device, reg, value);
}

std::int32_t EEPROMData::ReadInt(std::int32_t& value, std::int32_t device, std::int32_t reg) {
  AccessoryRegisters port(*this);
  return Answer(ReadInt32(port, Byte(device), Byte(reg), value));
}

std::int32_t EEPROMData::ReadFloat(float& value, std::int32_t device, std::int32_t reg) {
  AccessoryRegisters port(*this);
  return Answer(accessories::ReadFloat(port, Byte(device), Byte(reg), value));
}

std::int32_t EEPROMData::WriteInt(std::int32_t value, std::int32_t device, std::int32_t reg) {
  AccessoryRegisters port(*this);
  return Answer(WriteInt32(port, Byte(device), Byte(reg), value));
}

std::int32_t EEPROMData::WriteFloat(float value, std::int32_t device, std::int32_t reg) {
  AccessoryRegisters port(*this);
  return Answer(accessories::WriteFloat(port, Byte(device), Byte(reg), value));
}

std::int32_t EEPROMData::ReadString(std::string& text, std::size_t width, std::int32_t device,
                                    std::int32_t reg) {
  AccessoryRegisters port(*this);
  return Answer(ReadText(port, Byte(device), Byte(reg), width, text));
}

std::int32_t EEPROMData::WriteString(const std::string& text, std::size_t width,
                                     std::int32_t device, std::int32_t reg) {
  AccessoryRegisters port(*this);
  return Answer(WriteText(port, Byte(device), Byte(reg), width, text));
}

namespace {

// The polynomial's value for `wavelength` on grating 1..4, at the wavelength
// normalised to a 1200 lines/mm grating.
long double PolynomialAt(const EEPROMData& record, float wavelength, std::int32_t grating) {
  const auto g = static_cast<std::size_t>(grating - 1);
  const long double x = static_cast<long double>(wavelength) * record.Lines[g] / 1200.0L;
  long double y = 0.0L;
  for (int k = 0; k < kPolynomialTerms; ++k) {
    y = y * x + record.Polynomial[g * kPolynomialTerms + static_cast<std::size_t>(k)];
  }
  return y;
}

bool ValidGrating(std::int32_t grating) { return grating >= 1 && grating <= kMaxGratings; }

}  // namespace

bool EEPROMData::Reaches(float wavelength, std::int32_t grating) const {
  if (!ValidGrating(grating)) return false;
  const long double y = PolynomialAt(*this, wavelength, grating);
  return y >= -1.0L && y <= 1.0L;
}

std::int32_t EEPROMData::WavelengthToSteps(float wavelength, std::int32_t grating) const {
  constexpr std::int32_t kNoPosition = 1;
  if (!Reaches(wavelength, grating)) return kNoPosition;
  const long double pi = std::numbers::pi_v<long double>;
  const long double y = PolynomialAt(*this, wavelength, grating);
  long double theta = std::asin(y) * 180.0L / pi * 2000.0L;
  const long double amplitude = Worm[0];
  const long double period = Worm[1];
  const long double phase = Worm[2];
  if (period > 0.0L) theta -= std::sin(2.0L * pi * theta / period + phase) * amplitude;
  const auto g = static_cast<std::size_t>(grating - 1);
  return static_cast<std::int32_t>(
      std::trunc(static_cast<long double>(GratingOffset[g]) + theta + DetectorOffset + 0.5L));
}

}  // namespace tarvo::accessories
