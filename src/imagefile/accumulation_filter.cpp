#include "imagefile/accumulation_filter.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "imagefile/saturating_cast.h"

namespace tarvo {

namespace {

// The added counts under the square root of the shot-noise limit.
constexpr std::int64_t kNoiseFloor = 25;

std::int64_t Sum(std::span<const std::int32_t> frame) {
  return std::accumulate(frame.begin(), frame.end(), std::int64_t{0});
}

// Corrects one pixel of the pair (previous a, current b) with the ratio r.
void CorrectPixel(std::int32_t& a, std::int32_t& b, double r) {
  const std::int32_t scaled = TruncateSaturating<std::int32_t>(b * r);
  const std::int64_t reading = scaled > a ? a : b;
  const double limit = std::sqrt(static_cast<double>(std::llabs(reading + kNoiseFloor)));
  if (std::fabs(static_cast<double>(std::int64_t{a} - scaled)) <= limit) return;
  if (scaled >= a) {
    b = TruncateSaturating<std::int32_t>(a / r);  // the current frame had the spike
  } else {
    a = scaled;  // the previous frame had it
  }
}

}  // namespace

void AccumulationSpikeFilter(std::span<std::int32_t> data, std::size_t pixelsPerFrame,
                             std::size_t frames, bool sumIntoFirst) {
  if (frames == 0 || pixelsPerFrame == 0 || data.size() / pixelsPerFrame < frames) return;
  const auto frame = [&](std::size_t k) {
    return data.subspan(k * pixelsPerFrame, pixelsPerFrame);
  };
  std::vector<std::int64_t> sum(pixelsPerFrame, 0);
  for (std::size_t k = 1; k < frames; ++k) {
    const std::span<std::int32_t> previous = frame(k - 1);
    const std::span<std::int32_t> current = frame(k);
    const double r = static_cast<double>(Sum(previous)) / static_cast<double>(Sum(current));
    const bool comparable = std::isfinite(r) && r > 0.0;
    for (std::size_t i = 0; i < pixelsPerFrame; ++i) {
      if (comparable) CorrectPixel(previous[i], current[i], r);
      sum[i] += previous[i];
    }
  }
  if (!sumIntoFirst) return;
  const std::span<std::int32_t> last = frame(frames - 1);
  const std::span<std::int32_t> first = frame(0);
  for (std::size_t i = 0; i < pixelsPerFrame; ++i) {
    first[i] = ClampTo<std::int32_t>(sum[i] + last[i]);
  }
}

}  // namespace tarvo
