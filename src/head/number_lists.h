// The number lists of detector.ini values.
//
// Pair and list form: numbers separated by a run of one or more characters
// other than digits, '.' and '-' (blanks allowed around the run): "26 x 26" and
// "26,26" both give two numbers, "26 26" gives only the first.
// Comma form: numbers separated by one comma each, blanks allowed before a
// number; reading stops at the first number that does not follow.
//
// Numbers are read as the C library's scanf reads them (optional sign; reals
// with fraction and exponent), but never through the locale. Single integers
// are read with LeadingInteger (platform/text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace tarvo {

// At most `count` reals (or integers) of the list form; fewer when the text ends.
std::vector<double> ReadRealList(std::string_view text, std::size_t count);
std::vector<std::int64_t> ReadIntegerList(std::string_view text, std::size_t count);

// At most `count` reals of the comma form.
std::vector<double> ReadCommaRealList(std::string_view text, std::size_t count);
std::vector<std::int64_t> ReadCommaIntegerList(std::string_view text, std::size_t count);

}  // namespace tarvo
