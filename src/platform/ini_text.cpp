#include "platform/ini_text.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace tarvo::platform::ini {
namespace {

// One line of the file: its text and the line break that followed it ("" on
// a last line without one).
struct Line {
  std::string_view content;
  std::string_view ending;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view whole = text.substr(0, length);
    std::size_t breakLength = 0;
    if (!whole.empty() && whole.back() == '\n') {
      breakLength = (whole.size() >= 2 && whole[whole.size() - 2] == '\r') ? 2 : 1;
    }
    lines.push_back(
        {whole.substr(0, whole.size() - breakLength), whole.substr(whole.size() - breakLength)});
    text.remove_prefix(length);
  }
  return lines;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
  std::string_view trimmed = TrimBlanks(content);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  trimmed.remove_prefix(1);
  return TrimBlanks(trimmed.substr(0, trimmed.find(']')));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// The key and the raw value of a "key=value" line, or nothing for a comment,
// a section line or a line without '='.
std::optional<KeyLine> ParseKeyLine(std::string_view content) {
  std::string_view trimmed = TrimBlanks(content);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{TrimBlanks(trimmed.substr(0, equals)), TrimBlanks(trimmed.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Where a section's lines are: its header line and the first line after it
// that belongs to the next section (or the end).
struct SectionRange {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view name) {
  std::string_view wanted = TrimBlanks(name);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::optional<std::string_view> found = SectionName(lines[i].content);
    if (!found || !EqualsIgnoringCase(*found, wanted)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].content)) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionRange section,
                                   std::string_view key) {
  std::string_view wanted = TrimBlanks(key);
  for (std::size_t i = section.header + 1; i < section.end; ++i) {
    std::optional<KeyLine> line = ParseKeyLine(lines[i].content);
    if (line && EqualsIgnoringCase(line->key, wanted)) return i;
  }
  return std::nullopt;
}

std::string_view LineBreakOf(const std::vector<Line>& lines) {
  if (!lines.empty() && !lines.front().ending.empty()) return lines.front().ending;
  return "\r\n";
}

std::string Join(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) {
    text += line.content;
    text += line.ending;
  }
  return text;
}

std::string KeyLineText(std::string_view key, std::string_view value) {
  std::string line(key);
  line += '=';
  line += value;
  return line;
}

// The key keeps its spelling in the file; blanks around it and around the
// old value go.
std::string WithKeyReplaced(std::vector<Line> lines, std::size_t index, std::string_view value) {
  std::string replaced = KeyLineText(ParseKeyLine(lines[index].content)->key, value);
  lines[index].content = replaced;
  return Join(lines);
}

// The new key goes after the section's last non-blank line, so that blank
// lines before the next section stay where they are.
std::string WithKeyAdded(std::vector<Line> lines, SectionRange section, std::string_view key,
                         std::string_view value) {
  const std::string_view lineBreak = LineBreakOf(lines);
  std::size_t last = section.end - 1;
  while (last > section.header && TrimBlanks(lines[last].content).empty()) --last;
  if (lines[last].ending.empty()) lines[last].ending = lineBreak;
  std::string added = KeyLineText(TrimBlanks(key), value);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1), Line{added, lineBreak});
  return Join(lines);
}

std::string WithSectionAdded(std::string_view text, std::string_view lineBreak,
                             std::string_view section, std::string_view key,
                             std::string_view value) {
  std::string result(text);
  if (!result.empty() && result.back() != '\n') result += lineBreak;
  result += '[';
  result += TrimBlanks(section);
  result += ']';
  result += lineBreak;
  result += KeyLineText(TrimBlanks(key), value);
  result += lineBreak;
  return result;
}

}  // namespace

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  std::vector<Line> lines = SplitLines(text);
  std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return std::nullopt;
  std::optional<std::size_t> index = FindKey(lines, *range, key);
  if (!index) return std::nullopt;
  return std::string(Unquote(ParseKeyLine(lines[*index].content)->value));
}

std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
  std::vector<Line> lines = SplitLines(text);
  std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return WithSectionAdded(text, LineBreakOf(lines), section, key, value);
  if (std::optional<std::size_t> index = FindKey(lines, *range, key)) {
    return WithKeyReplaced(std::move(lines), *index, value);
  }
  return WithKeyAdded(std::move(lines), *range, key, value);
}

std::vector<std::string> SectionNames(std::string_view text) {
  std::vector<std::string> names;
  for (const Line& line : SplitLines(text)) {
    if (std::optional<std::string_view> name = SectionName(line.content)) names.emplace_back(*name);
  }
  return names;
}

std::int32_t ParseInt(std::string_view value) {
  value = TrimLeadingBlanks(value);
  bool negative = false;
  if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }

  std::uint32_t base = 10;
  if (value.size() >= 2 && value[0] == '0') {
    if (value[1] == 'x') base = 16;
    if (value[1] == 'o') base = 8;
    if (value[1] == 'b') base = 2;
    if (base != 10) value.remove_prefix(2);
  }

  // Unsigned arithmetic wraps as the system's reader does, without overflow.
  std::uint32_t magnitude = 0;
  for (char c : value) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    magnitude = magnitude * base + digit;
  }
  if (negative) magnitude = 0u - magnitude;
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace tarvo::platform::ini
