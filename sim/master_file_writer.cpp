/*
 * Builds the text of a master file in memory, from the whole down to the single line:
 * MasterFileText writes the head of the file and calls AppendSection for each section, which
 * passes its lines to AppendLine. The helpers append to one shared string, so the order of calls
 * is the order in the file.
 */
#include "master_file_writer.h"

#include <fmt/format.h>

namespace tarvo::sim::master {
namespace {

// Columns as the host's files write them: 9, 8, 9 and 8 binary digits.
constexpr std::array<int, 4> kColumnDigits = {9, 8, 9, 8};

// Writes the highest bit first and pads with zeros: 5 in 4 digits gives "0101". Bits beyond the
// given digits are dropped.
std::string Binary(std::uint32_t value, int digits) {
  std::string text;
  for (int bit = digits - 1; bit >= 0; --bit) text += ((value >> bit) & 1) != 0 ? '1' : '0';
  return text;
}

void AppendLine(const Line& line, std::string& text) {
  text +=
      fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", line.name, line.count,
                  Binary(line.column1, kColumnDigits[0]), Binary(line.column2, kColumnDigits[1]),
                  Binary(line.column3, kColumnDigits[2]), Binary(line.column4, kColumnDigits[3]));
}

void AppendSection(const Section& section, std::string& text) {
  text +=
      fmt::format("\n// {}\n<{}><{}>\n", section.description, section.code, section.description);
  // Every level gets its pair of tags, even when it holds no blocks.
  for (std::size_t level = 0; level < kLoopBlocks; ++level) {
    text += fmt::format("<LB{}>\n", level + 1);
    for (const Block& block : section.loop_blocks[level]) {
      text += fmt::format("<{}>\n", block.name);
      for (const Line& line : block.lines) AppendLine(line, text);
      text += fmt::format("<\\{}>\n", block.name);
    }
    text += fmt::format("<\\LB{}>\n", level + 1);
  }
  text += fmt::format("<\\{}>\n", section.code);
}

}  // namespace

std::string MasterFileText(std::string_view sensor, std::string_view comment,
                           const std::vector<Section>& sections) {
  std::string text = fmt::format("Version = 1\nCCD = {}\n{}", sensor, comment);
  for (const Section& section : sections) AppendSection(section, text);
  return text;
}

}  // namespace tarvo::sim::master
