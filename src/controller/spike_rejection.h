// Cosmic-ray spikes between two frames of the same scene: each pixel of one
// frame is compared with the other frame scaled to the same total, and a pixel
// that differs by more than its shot noise allows is replaced by the scaled
// value of the other frame.
#pragma once

#include <cstdint>
#include <span>

namespace tarvo {

// Repairs `a` and `b` in place, pixel by pixel, over the shorter of the two.
// With ratio = (sum of a) / (sum of b), pixel i compares a[i] with
// s = b[i] x ratio (truncated toward zero). Its noise base is a[i] when s is
// above a[i], else b[i]; it is a spike when |a[i] - s| exceeds the square root
// of |base + 25|. Then the spike was in a when s < a[i] (a[i] becomes s), else
// in b (b[i] becomes a[i] / ratio, truncated). When either sum is 0 there is
// no ratio, and both frames are left as they are.
void RejectSpikes(std::span<std::int32_t> a, std::span<std::int32_t> b);

}  // namespace tarvo
