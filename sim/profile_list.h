// The list of profile names that TARVO_SIM_PROFILES and the attach calls take:
// names separated by commas, blanks around a name ignored, empty names skipped.
#pragma once

#include <string_view>
#include <vector>

namespace tarvo::sim {

inline std::vector<std::string_view> SplitProfileList(std::string_view list) {
  std::vector<std::string_view> names;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) names.push_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

}  // namespace tarvo::sim
