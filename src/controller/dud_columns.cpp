/*
 * Turns the text of a dud-column setting into a list of column numbers. ParseDudColumns cuts the
 * text at its commas, Range reads each piece as one column or an ordered pair, and WholeNumber
 * takes a piece only if the number fills it after trimming. A bad entry yields nothing and the
 * scan goes on with the next one.
 */
#include "controller/dud_columns.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace tarvo {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text after the number fails the entry: "12a" stops at the 'a', before the end.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "n" or "n-m" as the smaller and the larger column.
std::optional<std::pair<std::int64_t, std::int64_t>> Range(std::string_view entry) {
  entry = Trimmed(entry);
  // The separator is a '-' after the first character (a leading one is a sign).
  const auto dash = entry.size() > 1 ? entry.find('-', 1) : std::string_view::npos;
  // "7-3" comes out as 3 and 7; "5-" fails because no number follows the dash.
  const auto from = WholeNumber(entry.substr(0, dash));
  if (!from) return std::nullopt;
  if (dash == std::string_view::npos) return std::pair{*from, *from};
  const auto to = WholeNumber(entry.substr(dash + 1));
  if (!to) return std::nullopt;
  return std::pair{std::min(*from, *to), std::max(*from, *to)};
}

}  // namespace

std::vector<std::int32_t> ParseDudColumns(std::string_view list, std::int32_t width,
                                          std::size_t limit) {
  std::vector<std::int32_t> columns;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const auto range = Range(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    if (!range || range->first < 1 || range->second > width) continue;
    // The 64-bit counter can step past a `width` of the largest 32-bit value without overflow. A
    // column named twice is listed twice.
    for (std::int64_t column = range->first; column <= range->second; ++column) {
      if (columns.size() >= limit) return columns;
      columns.push_back(static_cast<std::int32_t>(column));
    }
  }
  return columns;
}

}  // namespace tarvo
