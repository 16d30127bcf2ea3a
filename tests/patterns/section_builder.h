// Small sections and patterns written out in the test, for the compiler and
// the count fits: a store whose selected loop blocks and active pattern list
// are exactly what the test lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "patterns/master_file_sections.h"
#include "patterns/p_file_pattern.h"
#include "patterns/pattern_store.h"

namespace tarvo::test {

struct BlockLine {
  std::string Name;
  std::string Count;
  std::uint32_t Column1 = 0;
  std::uint32_t Column2 = 0;
  std::uint32_t Column3 = 0;
  std::uint32_t Column4 = 0;
};

inline TBlock Block(std::string name, std::initializer_list<BlockLine> lines) {
  TBlock block;
  block.Name = std::move(name);
  for (const BlockLine& line : lines) {
    block.Lines.Append(
        TLoopInst{line.Count, line.Column1, line.Column2, line.Column3, line.Column4, line.Name});
  }
  return block;
}

inline TLoopBlock LoopBlock(std::initializer_list<TBlock> blocks) {
  TLoopBlock loopBlock;
  for (const TBlock& block : blocks) loopBlock.Blocks.Append(block);
  return loopBlock;
}

// A pattern of one word per dwell code, the last carrying the last-row mark;
// `lines` fills the clock-line bits of every word.
inline TPattern Pattern(std::string name, std::initializer_list<std::uint64_t> dwellCodes,
                        std::uint64_t lines = 0) {
  TPattern pattern(std::move(name));
  std::size_t i = 0;
  for (std::uint64_t code : dwellCodes) {
    std::uint64_t word = lines | (code << kDwellCodeShift);
    if (++i == dwellCodes.size()) word |= kLastRowMark;
    pattern.Words.Append(word);
    ++pattern.WordCount;
  }
  return pattern;
}

// A store with lists, the loop blocks given (loop block 1 first) and the
// patterns in slot 0, which is active.
inline PatternStore StoreWith(std::initializer_list<TLoopBlock> loopBlocks,
                              std::initializer_list<TPattern> patterns) {
  PatternStore store;
  store.CreateLists();
  for (const TLoopBlock& loopBlock : loopBlocks) store.LoopBlocks.Append(loopBlock);
  for (const TPattern& pattern : patterns) store.Patterns[0].Append(pattern);
  store.Settings.ActiveSlot = 0;
  store.LastBuild = ProgramBuild::kBuilt;
  return store;
}

// The count texts of the section's lines, in visiting order.
inline std::vector<std::string> Counts(const PatternStore& store) {
  std::vector<std::string> counts;
  for (const TLoopBlock& loopBlock : store.LoopBlocks) {
    for (const TBlock& block : loopBlock.Blocks) {
      for (const TLoopInst& line : block.Lines) counts.push_back(line.CountText);
    }
  }
  return counts;
}

// The lines of a text, without their newlines.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace tarvo::test
