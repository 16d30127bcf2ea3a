#include "patterns/p_file.h"

#include <utility>
#include <vector>

#include "patterns/pattern_text.h"
#include "settings/config_file_source.h"

namespace tarvo {
namespace {

constexpr std::string_view kTagOpen = "<";
constexpr std::string_view kClosingTag = "<\\";
constexpr char kCommentMark = '/';
constexpr int kFirstBit = 47;
constexpr int kWordBits = 48;
// Position of the last-row mark (bit 44) in a row written as the P-files do.
constexpr std::size_t kLastRowCharacter = 3;

// The first run of characters that are neither "<" nor ">"; empty when the
// line holds no other characters.
std::string PatternName(std::string_view line) {
  const std::size_t start = line.find_first_not_of("<>");
  if (start == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of("<>", start);
  return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// A row's word: each character but TAB takes the next bit from bit 47 down,
// and "1" sets it; characters past the 48th position have no effect.
std::uint64_t RowWord(std::string_view row) {
  std::uint64_t word = 0;
  int position = 0;
  for (char c : row) {
    if (c == '\t') continue;
    if (position >= kWordBits) break;
    if (c == '1') word |= std::uint64_t{1} << (kFirstBit - position);
    ++position;
  }
  return word;
}

bool EndsPattern(std::string_view line) {
  return Contains(line, kClosingTag) || LeadingInteger(line) < 0;
}

// The rows of one pattern, from line `next` on; answers the line after them.
std::size_t ReadRows(const std::vector<std::string>& lines, std::size_t next, TPattern& pattern) {
  while (next < lines.size()) {
    const std::string& line = lines[next++];
    if (!line.empty() && line.front() == kCommentMark) continue;
    if (EndsPattern(line)) break;
    pattern.Words.Append(RowWord(line));  // rows past the 65th are counted only
    ++pattern.WordCount;
    if (line.size() > kLastRowCharacter && line[kLastRowCharacter] == '1') break;
  }
  return next;
}

}  // namespace

std::int32_t ReadPatternStream(std::istream& stream, BoundedList<TPattern>& patterns) {
  const std::optional<std::vector<std::string>> lines =
      ReadTextLines(stream, kPatternLineCapacity, /*dropCarriageReturn=*/true);
  if (!lines) return kPatternFileUnreadable;
  std::size_t next = 0;
  while (next < lines->size()) {
    const std::string& line = (*lines)[next++];
    // Lines outside a pattern that open none are comments.
    if (!Contains(line, kTagOpen) || Contains(line, kClosingTag)) continue;
    std::string name = PatternName(line);
    if (name.empty()) continue;
    TPattern pattern(std::move(name));
    next = ReadRows(*lines, next, pattern);
    patterns.Append(std::move(pattern));
  }
  return kPatternFileRead;
}

std::int32_t ReadPatternFile(PatternStore& store, int slot, std::string_view path,
                             const std::string& iniPath) {
  if (slot < 0 || slot >= PatternStore::kPatternSlots) return kPatternFileUnreadable;
  const std::unique_ptr<std::istream> stream =
      OpenConfigurationFile(path, iniPath, std::ios_base::in);
  if (!stream) return kPatternFileUnreadable;
  return ReadPatternStream(*stream, store.Patterns[static_cast<std::size_t>(slot)]);
}

}  // namespace tarvo
