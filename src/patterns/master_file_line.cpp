// One block line of a master file: NAME COUNT COLUMN1 COLUMN2 COLUMN3 COLUMN4.
#include <cstddef>

#include "patterns/master_file.h"

namespace tarvo {
namespace {

std::size_t SkipWhitespace(std::string_view line, std::size_t i) {
  while (i < line.size() && IsAsciiBlank(line[i])) ++i;
  return i;
}

std::size_t TokenEnd(std::string_view line, std::size_t i) {
  while (i < line.size() && !IsAsciiBlank(line[i])) ++i;
  return i;
}

// A column's binary digits, most significant first: "1" is a one bit and any
// other character a zero bit.
std::uint32_t ColumnValue(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) value = value * 2 + (c == '1' ? 1u : 0u);
  return value;
}

bool FitsName(std::string_view text) { return text.size() <= TLoopInst::kTextCapacity; }

}  // namespace

std::optional<TLoopInst> ParseBlockLine(std::string_view line) {
  TLoopInst inst;
  const std::size_t nameStart = SkipWhitespace(line, 0);
  if (nameStart == line.size()) return std::nullopt;  // a blank line
  if (line[nameStart] == '\\') return inst;           // an empty block line
  const std::size_t nameEnd = TokenEnd(line, nameStart);
  inst.Name = line.substr(nameStart, nameEnd - nameStart);

  const std::size_t countStart = SkipWhitespace(line, nameEnd);
  const std::size_t countEnd = TokenEnd(line, countStart);
  inst.CountText = line.substr(countStart, countEnd - countStart);
  if (inst.CountText.empty() || !FitsName(inst.Name) || !FitsName(inst.CountText)) {
    return std::nullopt;
  }

  // Column 1 starts right after the one separator that follows the count. With
  // a second separator there, column 1 reads as 0 and the written columns
  // shift: the first becomes column 2 and the last is not read.
  std::size_t next = countEnd + 1;
  if (next >= line.size()) return std::nullopt;
  if (!IsAsciiBlank(line[next])) {
    const std::size_t end = TokenEnd(line, next);
    inst.Column1 = ColumnValue(line.substr(next, end - next));
    next = end;
  }
  for (std::uint32_t* column : {&inst.Column2, &inst.Column3, &inst.Column4}) {
    const std::size_t start = SkipWhitespace(line, next);
    if (start == line.size()) return std::nullopt;  // fewer than four columns
    next = TokenEnd(line, start);
    *column = ColumnValue(line.substr(start, next - start));
  }
  return inst;
}

}  // namespace tarvo
