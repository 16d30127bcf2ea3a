#include "imagefile/accumulation_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>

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

// Stores into the first frame the sum of every frame, pixel by pixel, saturated
// at the 32-bit range. The sums are 64-bit and made a block of pixels at a
// time, so they take no frame-sized array.
void SumIntoFirst(std::span<std::int32_t> data, std::size_t pixelsPerFrame, std::size_t frames) {
  constexpr std::size_t kBlock = 1024;
  std::array<std::int64_t, kBlock> sum{};
  for (std::size_t start = 0; start < pixelsPerFrame; start += kBlock) {
    const std::size_t count = std::min(kBlock, pixelsPerFrame - start);
    sum.fill(0);
    for (std::size_t k = 0; k < frames; ++k) {
      const std::span<const std::int32_t> block = data.subspan(k * pixelsPerFrame + start, count);
      for (std::size_t i = 0; i < count; ++i) sum[i] += block[i];
    }
    for (std::size_t i = 0; i < count; ++i) data[start + i] = ClampTo<std::int32_t>(sum[i]);
  }
}

}  // namespace

// A pixel of a frame is final once the frame has been compared with the next
// one, so the sum is made after all the comparisons.
void AccumulationSpikeFilter(std::span<std::int32_t> data, std::size_t pixelsPerFrame,
                             std::size_t frames, bool sumIntoFirst) {
  if (frames == 0 || pixelsPerFrame == 0 || data.size() / pixelsPerFrame < frames) return;
  const auto frame = [&](std::size_t k) {
    return data.subspan(k * pixelsPerFrame, pixelsPerFrame);
  };
  for (std::size_t k = 1; k < frames; ++k) {
    const std::span<std::int32_t> previous = frame(k - 1);
    const std::span<std::int32_t> current = frame(k);
    const double r = static_cast<double>(Sum(previous)) / static_cast<double>(Sum(current));
    if (!std::isfinite(r) || r <= 0.0) continue;
    for (std::size_t i = 0; i < pixelsPerFrame; ++i) CorrectPixel(previous[i], current[i], r);
  }
  if (sumIntoFirst) SumIntoFirst(data, pixelsPerFrame, frames);
}

}  // namespace tarvo
