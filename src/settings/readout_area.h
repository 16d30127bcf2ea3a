// One rectangle that the sensor is read out as.
#pragma once

#include <cstdint>

namespace tarvo {

// Columns and rows are numbered from 1; rows count upwards from the bottom of
// the sensor, so Top >= Bottom. The fields keep this order, which is also the
// order of the six integers that callers and the pattern compiler exchange.
struct ReadoutArea {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t VBin = 1;
  std::int32_t HBin = 1;

  friend bool operator==(const ReadoutArea&, const ReadoutArea&) = default;
};

}  // namespace tarvo
