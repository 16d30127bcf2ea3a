// Measures of a peak in a row of data, used by the spike filter to tell a
// narrow spike from a spectral line.
#pragma once

#include <cstdint>
#include <span>

namespace tarvo {

// The signed deviation of largest magnitude of data[i..j] from the chord
// between data[i] and data[j] (an earlier one wins a tie); 0 when j < i + 2.
// i and j must index `data`.
float LineDeviation(std::span<const std::int32_t> data, std::int64_t i, std::int64_t j);

// The full width at half height of the peak above the chord between positions
// a and b (truncated, taken in either order): where the deviation from the
// chord first exceeds half the largest deviation, walking in from each end,
// interpolated between that point and the one before it. 0 when the positions
// are fewer than three apart.
float PeakHalfWidth(std::span<const std::int32_t> data, float a, float b);

}  // namespace tarvo
