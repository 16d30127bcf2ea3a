/*
 * Moves registers, four-byte numbers and texts between the record and the EEPROM, and turns a
 * wavelength into a drive position. The typed transfers wrap the record in an AccessoryRegisters
 * port, so the shared helpers come back to ReadByte and WriteByte for each register. StepPosition
 * does the whole conversion for both Reaches and WavelengthToSteps, so the two cannot disagree. It
 * works on the grating, polynomial, worm and offset fields, so the record must be filled first.
 */
#include "accessories/zpt/eeprom_data.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "accessories/register_bytes.h"
#include "accessories/spectrograph_ini.h"

namespace tarvo::accessories {

namespace {

// The record's registers through the controller's accessory path.
class AccessoryRegisters final : public RegisterPort {
 public:
  // Holds a reference only, so a port must not outlive its record; each transfer below makes its
  // own on the stack.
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
// Keeps the low eight bits: 0x168 becomes 0x68.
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
  // Qualified because the member ReadFloat hides the free function of that name inside the class.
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
  // Gratings count from 1 and arrays from 0: grating 2 uses Lines[1] and coefficients 5 to 9.
  const auto g = static_cast<std::size_t>(grating - 1);
  // For example, 500 nm on a 600 lines/mm grating gives x = 250.
  const long double x = static_cast<long double>(wavelength) * record.Lines[g] / 1200.0L;
  long double y = 0.0L;
  for (int k = 0; k < kPolynomialTerms; ++k) {
    // Horner's scheme: coefficients a, b, c, d, e give (((a*x + b)*x + c)*x + d)*x + e, which is
    // why the highest power must be stored first.
    y = y * x + record.Polynomial[g * kPolynomialTerms + static_cast<std::size_t>(k)];
  }
  return y;
}

bool ValidGrating(std::int32_t grating) { return grating >= 1 && grating <= kMaxGratings; }

// The step position of `wavelength` on grating 1..4, rounded to a whole step;
// none where the polynomial leaves -1..1 or where the record's values give no
// finite position that a step count can hold (a spoilt EEPROM's worm values).
std::optional<long double> StepPosition(const EEPROMData& record, float wavelength,
                                        std::int32_t grating) {
  if (!ValidGrating(grating)) return std::nullopt;
  const long double y = PolynomialAt(record, wavelength, grating);
  // Written as a negated range test so that a NaN, which fails each comparison, is turned away
  // too; asin has no real value outside -1..1.
  if (!(y >= -1.0L && y <= 1.0L)) return std::nullopt;
  const long double pi = std::numbers::pi_v<long double>;
  // Radians become degrees and then steps, 2000 to the degree: y = 0.5 is 30 degrees, so theta is
  // 60000.
  long double theta = std::asin(y) * 180.0L / pi * 2000.0L;
  const long double amplitude = record.Worm[0];
  const long double period = record.Worm[1];
  const long double phase = record.Worm[2];
  // The sine runs over the uncorrected theta, with the period in steps. A period of zero, as in a
  // record without worm values, skips the correction and with it a division by zero.
  if (period > 0.0L) theta -= std::sin(2.0L * pi * theta / period + phase) * amplitude;
  const auto g = static_cast<std::size_t>(grating - 1);
  const long double position = std::trunc(static_cast<long double>(record.GratingOffset[g]) +
                                          theta + record.DetectorOffset + 0.5L);
  constexpr auto kLowest = static_cast<long double>(std::numeric_limits<std::int32_t>::min());
  constexpr auto kHighest = static_cast<long double>(std::numeric_limits<std::int32_t>::max());
  // Tested before the position is narrowed, because converting a floating value that does not fit
  // into an integer is undefined. NaN and the infinities fail here as well.
  if (!(position >= kLowest && position <= kHighest)) return std::nullopt;
  return position;
}

}  // namespace

bool EEPROMData::Reaches(float wavelength, std::int32_t grating) const {
  return StepPosition(*this, wavelength, grating).has_value();
}

std::int32_t EEPROMData::WavelengthToSteps(float wavelength, std::int32_t grating) const {
  constexpr std::int32_t kNoPosition = 1;
  const std::optional<long double> position = StepPosition(*this, wavelength, grating);
  // The answer 1 can also be a real position; Reaches tells the two cases apart.
  return position ? static_cast<std::int32_t>(*position) : kNoPosition;
}

}  // namespace tarvo::accessories
