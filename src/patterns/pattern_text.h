// Text helpers shared by the pattern-file readers and the compiler: lines as
// the clock-pattern files write them. Names are compared with
// EqualsIgnoringCase and numbers read with LeadingInteger (platform/text.h).
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace tarvo {

// Every line of `stream`, each without its newline; a last line without a
// newline counts. With `dropCarriageReturn` a carriage return that ends a line
// is dropped too (text-mode reading, alike on every system). Nothing when a line
// holds more than `capacity` characters or the stream fails.
std::optional<std::vector<std::string>> ReadTextLines(std::istream& stream, std::size_t capacity,
                                                      bool dropCarriageReturn);

}  // namespace tarvo
