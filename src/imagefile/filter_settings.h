// The data filter of the process: which filter the data getters apply to
// acquired data, and the parameters of the spike filter. The api owns one for
// the whole process and sets it to the defaults when a camera is initialised.
#pragma once

#include <cstdint>

#include "tarvo.h"

namespace tarvo {

enum class FilterMode : std::int32_t {
  kNone = 0,
  kSpike = 1,         // isolated narrow peaks inside each frame
  kAccumulation = 2,  // pixels that differ between successive frames
};

struct FilterSettings {
  FilterMode Mode = FilterMode::kNone;
  // The six parameters of the spike filter, in the order SetParameters takes
  // them. Widths count binned pixels.
  // 1: replacement width and spline knot distance (1..100).
  std::int32_t ReplaceWidth = 3;
  // 2: the largest ratio of a pixel to its local median (>= 0).
  float MedianRatio = 2.25f;
  // 3: half window of the peak-width test (1..100).
  std::int32_t PeakWindow = 5;
  // 4: the peak width below which a peak counts as a spike (>= 0).
  float SpikeWidth = 1.5f;
  // 5: width of the baseline window (1..100).
  std::int32_t BaselineWindow = 10;
  // 6: the level above the baseline from which the peak-width test runs (>= 0).
  std::int32_t PeakLevel = 200;

  // ST_ARG1_INVALID for a mode other than 0, 1, 2; otherwise stores it.
  TarvoStatus SetMode(std::int32_t mode);
  // The first invalid argument in order answers ST_ARG1_INVALID .. ST_ARG4_INVALID,
  // ST_ARG5_INVALID, ST_ARG6_INVALID and nothing is stored; otherwise all six
  // are stored.
  TarvoStatus SetParameters(std::int32_t replaceWidth, float medianRatio, std::int32_t peakWindow,
                            float spikeWidth, std::int32_t baselineWindow, std::int32_t peakLevel);
};

}  // namespace tarvo
