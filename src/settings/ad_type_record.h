// The A/D type record kept inside the settings of a camera: a type code with a
// text and two groups of words around it. Nothing in the acquisition path
// reads it; it keeps the values that the head description starts from.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tarvo {

struct AdTypeRecord {
  static constexpr std::size_t kTextCapacity = 50;

  std::array<std::uint32_t, 4> LeadingWords{};
  std::uint32_t TypeCode = '1';
  std::string Text;
  std::array<std::uint32_t, 5> TrailingWords{0, 1, 1, 0, 1};
};

}  // namespace tarvo
