#include "controller/spike_rejection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace tarvo {
namespace {

constexpr double kNoiseFloor = 25.0;

// A scaled pixel back into a pixel word, truncated toward zero; scaling can
// carry a value past what the word holds, which then stays at its end.
std::int32_t ToPixel(double value) {
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), kLowest, kHighest));
}

// 64-bit, so that a frame of large counts has its real total.
std::int64_t Sum(std::span<const std::int32_t> frame) {
  return std::accumulate(frame.begin(), frame.end(), std::int64_t{0});
}

}  // namespace

void RejectSpikes(std::span<std::int32_t> a, std::span<std::int32_t> b) {
  const std::size_t pixels = std::min(a.size(), b.size());
  a = a.first(pixels);
  b = b.first(pixels);
  const std::int64_t sumA = Sum(a);
  const std::int64_t sumB = Sum(b);
  if (sumA == 0 || sumB == 0) return;
  const double ratio = static_cast<double>(sumA) / static_cast<double>(sumB);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::int32_t scaled = ToPixel(b[i] * ratio);
    const double base = std::fabs((scaled > a[i] ? a[i] : b[i]) + kNoiseFloor);
    const double difference = std::fabs(static_cast<double>(a[i]) - scaled);
    if (difference <= std::sqrt(base)) continue;
    if (scaled < a[i]) {
      a[i] = scaled;
    } else {
      b[i] = ToPixel(a[i] / ratio);
    }
  }
}

}  // namespace tarvo
