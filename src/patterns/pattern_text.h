// Text helpers shared by the pattern-file readers and the compiler: names,
// numbers and lines as the clock-pattern files write them.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

// Names of sections, blocks and patterns are compared without regard to case
// (ASCII letters).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
std::string ToUpperCase(std::string_view text);

bool Contains(std::string_view text, std::string_view part);

// Blank, TAB, carriage return, newline, vertical tab and form feed.
bool IsPatternWhitespace(char c);

// The decimal integer that `text` begins with, as a C library's text-to-integer
// conversion reads it: leading whitespace, an optional sign, then digits up to
// the first other character; 0 when there are no digits. Values beyond 32 bits
// saturate.
std::int32_t LeadingInteger(std::string_view text);

// Every line of `stream`, each without its newline; a last line without a
// newline counts. With `dropCarriageReturn` a carriage return that ends a line
// is dropped too (text-mode reading, alike on every system). Nothing when a line
// holds more than `capacity` characters or the stream fails.
std::optional<std::vector<std::string>> ReadTextLines(std::istream& stream, std::size_t capacity,
                                                      bool dropCarriageReturn);

}  // namespace tarvo
