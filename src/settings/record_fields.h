// Small helpers for the fields of the settings records: texts that keep the
// capacity of the fixed fields they stand for, and arrays filled with one value.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo {

// `text` cut to what a field of `capacity` bytes holds with its terminator
// (`capacity - 1` characters). Peers and stored files know these fields by
// their byte sizes, so a longer text is cut rather than passed on whole.
inline std::string CutText(std::string_view text, std::size_t capacity) {
  const std::size_t limit = capacity > 0 ? capacity - 1 : 0;
  return std::string(text.substr(0, limit));
}

template <class T, std::size_t N>
constexpr std::array<T, N> Filled(const T& value) {
  std::array<T, N> result{};
  result.fill(value);
  return result;
}

template <class T, std::size_t Rows, std::size_t Columns>
constexpr std::array<std::array<T, Columns>, Rows> Filled2D(const T& value) {
  return Filled<std::array<T, Columns>, Rows>(Filled<T, Columns>(value));
}

}  // namespace tarvo
