// Conversions of computed values back to the integers that data are kept in.
// They truncate toward zero, as the filter and colour formulas do, and
// saturate at the ends of the integer's range instead of wrapping; NaN gives 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvo {

template <class Int>
Int TruncateSaturating(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<Int>::max());
  if (value <= kLow) return std::numeric_limits<Int>::min();
  if (value >= kHigh) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

template <class Int>
Int ClampTo(std::int64_t value) {
  if (value < std::numeric_limits<Int>::min()) return std::numeric_limits<Int>::min();
  if (value > std::numeric_limits<Int>::max()) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

}  // namespace tarvo
