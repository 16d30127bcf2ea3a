/*
 * Range-checks a caller's filter mode and spike parameters before they reach the settings. Each
 * setter finishes its tests before its first assignment, so a rejected call leaves the earlier
 * values whole and never a mix of old and new.
 */
#include "imagefile/filter_settings.h"

namespace tarvo {

namespace {

constexpr std::int32_t kMaxWidth = 100;

bool IsWidth(std::int32_t value) { return value >= 1 && value <= kMaxWidth; }
// Not a NaN and not negative.
bool IsLevel(float value) { return value >= 0.0f; }

}  // namespace

TarvoStatus FilterSettings::SetMode(std::int32_t mode) {
  // The check precedes the cast and relies on the enumerators being contiguous from kNone to
  // kAccumulation.
  if (mode < static_cast<std::int32_t>(FilterMode::kNone) ||
      mode > static_cast<std::int32_t>(FilterMode::kAccumulation)) {
    return ST_ARG1_INVALID;
  }
  Mode = static_cast<FilterMode>(mode);
  return ST_SUCCESS;
}

TarvoStatus FilterSettings::SetParameters(std::int32_t replaceWidth, float medianRatio,
                                          std::int32_t peakWindow, float spikeWidth,
                                          std::int32_t baselineWindow, std::int32_t peakLevel) {
  if (!IsWidth(replaceWidth)) return ST_ARG1_INVALID;
  // IsLevel sets no upper bound, so positive infinity passes.
  if (!IsLevel(medianRatio)) return ST_ARG2_INVALID;
  if (!IsWidth(peakWindow)) return ST_ARG3_INVALID;
  if (!IsLevel(spikeWidth)) return ST_ARG4_INVALID;
  if (!IsWidth(baselineWindow)) return ST_ARG5_INVALID;
  if (peakLevel < 0) return ST_ARG6_INVALID;
  ReplaceWidth = replaceWidth;
  MedianRatio = medianRatio;
  PeakWindow = peakWindow;
  SpikeWidth = spikeWidth;
  BaselineWindow = baselineWindow;
  PeakLevel = peakLevel;
  return ST_SUCCESS;
}

}  // namespace tarvo
