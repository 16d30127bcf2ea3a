// Small checks that every export makes of its arguments, in their order.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "tarvo.h"

namespace tarvo {

// The status that names the argument at `position` (from 1) as invalid.
constexpr TarvoStatus InvalidArgument(int position) {
  constexpr TarvoStatus kByPosition[] = {ST_ARG1_INVALID, ST_ARG2_INVALID, ST_ARG3_INVALID,
                                         ST_ARG4_INVALID, ST_ARG5_INVALID, ST_ARG6_INVALID,
                                         ST_ARG7_INVALID};
  return kByPosition[position - 1];
}

// The status of the first null pointer among an export's pointer arguments,
// given with their positions; ST_SUCCESS when none is null.
//
//   if (TarvoStatus s = FirstNull({{2, speed}}); s != ST_SUCCESS) return s;
struct PointerArgument {
  int position;
  const void* pointer;
};
template <std::size_t N>
TarvoStatus FirstNull(const PointerArgument (&arguments)[N]) {
  for (const PointerArgument& argument : arguments) {
    if (argument.pointer == nullptr) return InvalidArgument(argument.position);
  }
  return ST_SUCCESS;
}

// Whether `value` lies in [low, high]; false for NaN.
template <class T>
constexpr bool InRange(T value, T low, T high) {
  return value >= low && value <= high;
}

// Whether `index` reaches an entry of a table of `count` entries that has room
// for `capacity`.
constexpr bool IsIndexOf(std::int32_t index, std::int32_t count, std::int32_t capacity) {
  return index >= 0 && index < count && index < capacity;
}

// A time that a setting may take: not below 0, and a number.
inline bool IsTimeSetting(float seconds) { return !std::isnan(seconds) && seconds >= 0.0f; }

// `value` truncated towards zero to a 32-bit integer, held at the ends of its
// range (NaN gives 0), for the integer forms of values handed out.
inline std::int32_t TruncatedToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace tarvo
