#include "accessories/quillbay/eequil_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "accessories/quillbay/eequil_fields.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/text.h"

namespace tarvo::accessories {

namespace {

// {a, b, c} of steps = a w^2 + b w + c through the two points {s1, w1, s2, w2}.
std::array<float, 3> SlitCoefficients(const std::array<std::int32_t, 4>& points) {
  const double s1 = points[0];
  const double w1 = points[1];
  const double s2 = points[2];
  const double w2 = points[3];
  if (w1 == w2) return {0.0f, 0.0f, 0.0f};
  return {0.0f, static_cast<float>((s2 - s1) / (w2 - w1)),
          static_cast<float>((w2 * s1 - w1 * s2) / (w2 - w1))};
}

std::string_view LeadingDigits(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && IsAsciiDigit(text[count])) {
    ++count;
  }
  return text.substr(0, count);
}

// The digits as a number: octal when they start with 0, as far as the digits
// of that base go. Nothing when the number does not fit an int.
std::optional<int> DigitsValue(std::string_view digits) {
  const int base = digits.size() > 1 && digits.front() == '0' ? 8 : 10;
  long long value = 0;
  for (const char digit : digits) {
    const int d = digit - '0';
    if (d >= base) break;
    value = value * base + d;
    if (value > std::numeric_limits<int>::max()) return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

EEQuilData::EEQuilData(TI2CInterface* i2c, std::uint8_t adapterFlag)
    : I2C(i2c), AdapterFlag(adapterFlag) {
  DeriveSlitCoefficients();
}

void EEQuilData::DeriveSlitCoefficients() {
  SlitCoef = SlitCoefficients(PolySlit);
  OutputSlitCoef = SlitCoefficients(PolyOutputSlit);
}

bool EEQuilData::ParseVersion(std::string_view text, int& major, int& minor) {
  const std::string_view majorDigits = LeadingDigits(text);
  if (majorDigits.empty()) return false;
  text.remove_prefix(majorDigits.size());
  if (text.empty() || text.front() != '.') return false;
  text.remove_prefix(1);
  const std::string_view minorDigits = LeadingDigits(text);
  if (minorDigits.empty()) return false;
  text.remove_prefix(minorDigits.size());
  if (!text.empty() && !IsAsciiLetter(text.front())) return false;
  const std::optional<int> majorValue = DigitsValue(majorDigits);
  const std::optional<int> minorValue = DigitsValue(minorDigits);
  if (!majorValue || !minorValue) return false;
  major = *majorValue;
  minor = *minorValue;
  return true;
}

void EEQuilData::DelayMs(float ms) {
  if (!(ms > 0.0f)) return;
  platform::SleepMs(static_cast<std::uint32_t>(std::ceil(std::min(ms, 4.0e9f))));
}

namespace eequil {

bool AskToSetCommAddress() {
  return platform::ShowMessageBox("Comm address not read as 16. Do you want to set to 16 ...",
                                  "Read EEPROM", platform::MessageBoxButtons::kYesNo) ==
         platform::MessageBoxAnswer::kYes;
}

}  // namespace eequil

}  // namespace tarvo::accessories
