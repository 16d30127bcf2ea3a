/*
 * Measures how far a stretch of data departs from the straight chord between its two ends, and how
 * wide that departure is at half height. PeakHalfWidth takes the largest signed deviation from
 * LineDeviation, then walks in from both ends to the half-height crossings. Both test the range
 * with IsSpan before they build a Chord, which checks nothing itself.
 */
#include "imagefile/peak_width.h"

#include <cmath>
#include <utility>

namespace tarvo {

namespace {

// The chord through data[i] and data[j]: value = k * slope + intercept.
struct Chord {
  // Must stay declared before intercept, whose initialiser uses it: members are initialised in
  // declaration order.
  float slope;
  float intercept;

  Chord(std::span<const std::int32_t> data, std::int64_t i, std::int64_t j)
      : slope((static_cast<float>(data[static_cast<std::size_t>(j)]) -
               static_cast<float>(data[static_cast<std::size_t>(i)])) /
              static_cast<float>(j - i)),
        intercept(static_cast<float>(data[static_cast<std::size_t>(i)]) -
                  static_cast<float>(i) * slope) {}

  float Deviation(std::span<const std::int32_t> data, std::int64_t k) const {
    return static_cast<float>(data[static_cast<std::size_t>(k)]) - static_cast<float>(k) * slope -
           intercept;
  }
};

// Asks for at least one point between the ends, which also keeps j - i in Chord's division from
// being 0.
bool IsSpan(std::span<const std::int32_t> data, std::int64_t i, std::int64_t j) {
  return i >= 0 && j < static_cast<std::int64_t>(data.size()) && j >= i + 2;
}

}  // namespace

float LineDeviation(std::span<const std::int32_t> data, std::int64_t i, std::int64_t j) {
  if (!IsSpan(data, i, j)) return 0.0f;
  const Chord chord(data, i, j);
  float largest = 0.0f;
  for (std::int64_t k = i; k <= j; ++k) {
    const float deviation = chord.Deviation(data, k);
    if (std::fabs(deviation) > std::fabs(largest)) largest = deviation;
  }
  return largest;
}

float PeakHalfWidth(std::span<const std::int32_t> data, float a, float b) {
  auto i = static_cast<std::int64_t>(a);
  auto j = static_cast<std::int64_t>(b);
  if (i > j) std::swap(i, j);
  if (!IsSpan(data, i, j)) return 0.0f;
  const float signedHalf = 0.5f * LineDeviation(data, i, j);
  const float half = std::fabs(signedHalf);
  const Chord chord(data, i, j);

  // Walking in from the left: the first point above half height.
  float previous = 0.0f;
  // For the data 0 0 10 0 0 with i = 0 and j = 4, half is 5 and the walk stops at k = 2 with
  // previous 0, so left = 2 - 5 / 10 = 1.5. The right walk gives 2.5, hence a width of 1.
  std::int64_t k = i;
  while (k <= j && std::fabs(chord.Deviation(data, k)) <= half)
    previous = chord.Deviation(data, k++);
  float left = 0.0f;
  if (k <= j) {
    const float deviation = chord.Deviation(data, k);
    const float step = std::fabs(deviation - previous);
    if (step != 0.0f) left = static_cast<float>(k) - std::fabs(signedHalf - deviation) / step;
  }

  // Walking in from the right; the previous deviation starts as the left
  // walk's last one.
  k = j;
  while (k >= i && std::fabs(chord.Deviation(data, k)) <= half)
    previous = chord.Deviation(data, k--);
  float right = 0.0f;
  if (k >= i) {
    const float deviation = chord.Deviation(data, k);
    const float step = std::fabs(deviation - previous);
    if (step != 0.0f) right = static_cast<float>(k) + std::fabs(signedHalf - deviation) / step;
  }
  return std::fabs(right - left);
}

}  // namespace tarvo
