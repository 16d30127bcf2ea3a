// The dud columns of a head: sensor columns whose pixels are repaired from
// their neighbours. detector.ini lists them in the head's section as key "Dud":
// comma-separated entries, each a column n or a range n-m (either order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvo {

// The columns of `list`, in the order given, at most `limit` of them (the rest
// are dropped). An entry that reaches below column 1 or beyond `width`, or
// that is not a number or range, is ignored whole.
std::vector<std::int32_t> ParseDudColumns(std::string_view list, std::int32_t width,
                                          std::size_t limit);

}  // namespace tarvo
