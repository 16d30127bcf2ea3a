#include "controller/cooler_conversions.h"

#include <algorithm>
#include <cmath>

namespace tarvo {
namespace {

constexpr std::int32_t kFullScaleCode = 255;

// Dexbox: code = T x -3.3889 + 154.72; a reading converts back by the same line.
constexpr double kDexboxCodesPerDegree = -3.3889;
constexpr double kDexboxCodeAtZero = 154.72;

// Other heads: T = reading x -0.649 + 26.54 + offset. The DAC's code for a set
// point lies 3.5 codes above the sensor's reading for it.
constexpr double kStandardDegreesPerCode = -0.649;
constexpr double kStandardDegreesAtZero = 26.54;
constexpr double kStandardDacCodeShift = 3.5;

// Truncated toward zero, then held within the DAC's ends.
std::uint8_t SaturatedCode(double code) {
  const double whole = std::trunc(code);
  if (!(whole > 0.0)) return 0;
  return static_cast<std::uint8_t>(std::min<double>(whole, kFullScaleCode));
}

}  // namespace

std::int32_t ControllerDacCode(std::int32_t celsius, std::int32_t maximum, std::int32_t minimum) {
  const std::int64_t span = std::int64_t{maximum} - minimum;
  if (span == 0) return 0;
  // 64-bit, so that no range read from a configuration file overflows.
  return static_cast<std::int32_t>((std::int64_t{maximum} - celsius) * kFullScaleCode / span);
}

float ControllerTemperature(std::uint32_t reading, std::int32_t maximum, std::int32_t minimum) {
  const double span = static_cast<double>(maximum) - minimum;
  return static_cast<float>(maximum - span * reading / kFullScaleCode);
}

std::uint8_t SequencerDacCode(SequencerCoolerFamily family, std::int32_t celsius,
                              std::int8_t offset) {
  if (family == SequencerCoolerFamily::kDexbox) {
    return SaturatedCode(celsius * kDexboxCodesPerDegree + kDexboxCodeAtZero);
  }
  // The head works the scaled code out in single precision before the shift
  // is added; at a code boundary that decides the truncation.
  const double degreesBelowTop = kStandardDegreesAtZero - (static_cast<double>(celsius) - offset);
  const auto scaled = static_cast<float>(degreesBelowTop * (1.0 / -kStandardDegreesPerCode));
  return SaturatedCode(double{scaled} + kStandardDacCodeShift);
}

float SequencerTemperature(SequencerCoolerFamily family, std::uint8_t reading, std::int8_t offset) {
  if (family == SequencerCoolerFamily::kDexbox) {
    return static_cast<float>(offset + (reading - kDexboxCodeAtZero) / kDexboxCodesPerDegree);
  }
  return static_cast<float>(reading * kStandardDegreesPerCode + kStandardDegreesAtZero + offset);
}

}  // namespace tarvo
