/*
 * Reads a stream into lines, all or nothing: an overlong line or a read error discards those
 * already read.
 */
#include "patterns/pattern_text.h"

namespace tarvo {

std::optional<std::vector<std::string>> ReadTextLines(std::istream& stream, std::size_t capacity,
                                                      bool dropCarriageReturn) {
  if (!stream) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(stream, line)) {
    // Dropped before the length check, so it does not count towards the capacity.
    if (dropCarriageReturn && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > capacity) return std::nullopt;
    lines.push_back(line);
  }
  if (stream.bad()) return std::nullopt;
  return lines;
}

}  // namespace tarvo
