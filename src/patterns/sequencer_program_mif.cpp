#include "patterns/sequencer_program_mif.h"

#include <cstddef>

#include <fmt/printf.h>

namespace tarvo {

namespace {

struct MifLayout {
  int Width;    // bits of a word in the memory
  int Depth;    // words of the memory
  int Groups;   // 8-digit groups of a line of the text
  int Dropped;  // leading digits of a reordered line that the memory has no bits for
};

MifLayout LayoutOf(MifFormat format) {
  switch (format) {
    case MifFormat::kPatternMemory:
      return {48, 512, 6, 0};
    case MifFormat::kPatternProgram:
      return {29, 128, 4, 3};
    case MifFormat::kCallingProgram:
      break;
  }
  return {27, 128, 4, 5};
}

constexpr std::size_t kLongestLine = 512;
constexpr std::size_t kGroupDigits = 8;
constexpr std::string_view kEndLine = "-1";
constexpr std::string_view kHeader =
    "WIDTH=%d;\nDEPTH=%d;\n\nADDRESS_RADIX=HEX;\nDATA_RADIX=BIN;\nCONTENT BEGIN\n";
constexpr std::string_view kOutOfRange = "Line with more than 512 characters: OUT OF RANGE!";

// The binary digits of a line's groups (the comment after them is not
// read); a line short of digits is taken as ending in zeros.
std::string GroupDigits(std::string_view line, std::size_t groups) {
  std::string digits;
  for (char c : line) {
    if (digits.size() == groups * kGroupDigits) break;
    if (c >= '0' && c <= '9') digits += c;
  }
  digits.resize(groups * kGroupDigits, '0');
  return digits;
}

std::string Group(const std::string& digits, std::size_t group) {
  return digits.substr(group * kGroupDigits, kGroupDigits);
}

// A pattern word goes into the memory low byte first; an instruction with the
// bytes of each of its two halves swapped, cut to the memory's width.
std::string MemoryWord(std::string_view line, MifFormat format, const MifLayout& layout) {
  const auto groups = static_cast<std::size_t>(layout.Groups);
  const std::string digits = GroupDigits(line, groups);
  std::string word;
  if (format == MifFormat::kPatternMemory) {
    for (std::size_t g = groups; g-- > 0;) word += Group(digits, g);
    return word;
  }
  for (std::size_t g = 0; g + 1 < groups; g += 2) word += Group(digits, g + 1) + Group(digits, g);
  return word.substr(static_cast<std::size_t>(layout.Dropped),
                     static_cast<std::size_t>(layout.Width));
}

}  // namespace

std::string TMIF::ConvertToMif(std::string_view text, MifFormat format) {
  const MifLayout layout = LayoutOf(format);
  const bool wideAddresses = format == MifFormat::kPatternMemory;
  std::string content;
  int address = 0;
  std::size_t start = 0;
  while (start < text.size() && address < layout.Depth) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() > kLongestLine) return std::string(kOutOfRange);
    if (line.find(kEndLine) != std::string_view::npos) break;
    content += fmt::sprintf(wideAddresses ? "%0.3x : %s;\n" : "%0.2x : %s;\n", address,
                            MemoryWord(line, format, layout));
    ++address;
  }
  if (layout.Depth - address >= 2) {
    content +=
        fmt::sprintf(wideAddresses ? "[%0.3x..%0.3x] : %s;\n" : "[%0.2x..%0.2x] : %s;\n", address,
                     layout.Depth - 1, std::string(static_cast<std::size_t>(layout.Width), '0'));
  }
  return fmt::sprintf(kHeader, layout.Width, layout.Depth) + content + "END;";
}

}  // namespace tarvo
