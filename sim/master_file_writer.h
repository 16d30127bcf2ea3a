// Writing master files: sections, each a stack of loop blocks, each a list of
// named blocks of lines. A line names a pattern (in loop block 1) or a block of
// the loop block below, a repeat count (a number or a symbol the host fills in)
// and four columns of flag bits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::sim::master {

constexpr std::size_t kLoopBlocks = 6;

struct Line {
  std::string name;
  std::string count;
  std::uint32_t column1 = 0;
  std::uint32_t column2 = 0;
  std::uint32_t column3 = 0;
  std::uint32_t column4 = 0;
};

struct Block {
  std::string name;
  std::vector<Line> lines;
};

struct Section {
  std::string code;  // the six letters the host selects it by
  std::string description;
  std::array<std::vector<Block>, kLoopBlocks> loop_blocks;  // loop block 1 first
};

// The file: the version and sensor lines, the comment, then the sections, each
// after a comment line of its description. Comments and descriptions must hold
// neither "<" nor "-1" (which would end the file where a section may start).
std::string MasterFileText(std::string_view sensor, std::string_view comment,
                           const std::vector<Section>& sections);

}  // namespace tarvo::sim::master
