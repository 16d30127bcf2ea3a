// The accumulation filter: compares successive frames of a kinetic series,
// scaled to the same total, and replaces a pixel that differs from the
// previous frame by more than its shot noise.
//
// For each frame B after the first, with A the frame before it (both as
// already corrected) and r = sum(A) / sum(B): the scaled value s = B r is
// compared with A; when they differ by more than sqrt(|g + 25|), g being the
// smaller of the two unscaled readings, the frame with the larger value had
// the spike: B becomes A / r, or A becomes s. A pair of frames whose sums do
// not give a positive finite ratio (a zero or empty frame) is left as it is.
// Sums are 64-bit.
#pragma once

#include <cstdint>
#include <span>

namespace tarvo {

// Filters `frames` frames of `pixelsPerFrame` values in place. With
// `sumIntoFirst` (an accumulation the filter turned into a series) the first
// frame then receives the sum of every corrected frame, saturated at the
// 32-bit range. Nothing happens when `data` is shorter than the frames.
void AccumulationSpikeFilter(std::span<std::int32_t> data, std::size_t pixelsPerFrame,
                             std::size_t frames, bool sumIntoFirst);

}  // namespace tarvo
