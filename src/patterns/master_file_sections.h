// The parsed form of a master file: sections (TTrigger) made of loop blocks
// (TLoopBlock) made of named blocks (TBlock) made of block lines (TLoopInst).
//
// A block line runs a clock pattern (in loop block 1) or a block of the loop
// block below (in loop blocks 2 and up) a number of times, and carries four
// columns of flag bits, named below. Copies are deep: copying a section copies
// every loop block, block and line. Lists hold at most 65 entries each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "patterns/bounded_list.h"
#include "patterns/pattern_text.h"

namespace tarvo {

struct CompilerSettings;

// The bits of the four columns of a block line. Bits not named have no effect.
namespace column1 {
// Placement flags, copied into the pattern that the line places (loop block 1):
// each distinct combination of pattern and flags gets its own copy in the
// pattern memory.
inline constexpr std::uint32_t kPlaceBit0 = 1u << 0;
inline constexpr std::uint32_t kPlaceBit1 = 1u << 1;
inline constexpr std::uint32_t kPlaceBit2 = 1u << 2;
inline constexpr std::uint32_t kPlaceBit6 = 1u << 6;
inline constexpr std::uint32_t kPlaceBit7 = 1u << 7;
inline constexpr std::uint32_t kPlaceBit8 = 1u << 8;
// Instruction control bits of the compiled line.
inline constexpr std::uint32_t kControlBit3 = 1u << 3;
inline constexpr std::uint32_t kControlBit4 = 1u << 4;
inline constexpr std::uint32_t kControlBit5 = 1u << 5;
}  // namespace column1

namespace column2 {
// Time categories that the line's time is summed into.
inline constexpr std::uint32_t kExposureTime = 1u << 0;       // category 0
inline constexpr std::uint32_t kSummedTime = 1u << 1;         // category 1
inline constexpr std::uint32_t kCycleTime = 1u << 2;          // category 2
inline constexpr std::uint32_t kFixedExposurePart = 1u << 3;  // category 3, and 2 as well
inline constexpr std::uint32_t kDelayUnit = 1u << 4;          // part of the delay unit
}  // namespace column2

namespace column3 {
inline constexpr std::uint32_t kExposureLine = 1u << 0;
inline constexpr std::uint32_t kDelayFirstFactor = 1u << 4;
inline constexpr std::uint32_t kShutterOpenLine = 1u << 6;
inline constexpr std::uint32_t kShutterCloseLine = 1u << 7;
inline constexpr std::uint32_t kFrameTransferExtraLine = 1u << 8;
}  // namespace column3

namespace column4 {
// In loop blocks 2 and up the first four also multiply the time categories
// below by the line's count: 0; 1; 2; 2 and 3.
inline constexpr std::uint32_t kExposureLine = 1u << 0;
inline constexpr std::uint32_t kSummedMultiplier = 1u << 1;
inline constexpr std::uint32_t kDelaySecondFactor = 1u << 2;
inline constexpr std::uint32_t kFrameTransferMultiplier = 1u << 3;
inline constexpr std::uint32_t kShutterOpenLine = 1u << 6;
inline constexpr std::uint32_t kShutterCloseLine = 1u << 7;
}  // namespace column4

// One block line.
struct TLoopInst {
  // Names and count texts hold at most this many characters.
  static constexpr std::size_t kTextCapacity = 29;

  std::string CountText;  // a decimal number or a count symbol, as written
  std::uint32_t Column1 = 0;
  std::uint32_t Column2 = 0;
  std::uint32_t Column3 = 0;
  std::uint32_t Column4 = 0;
  std::string Name;  // the pattern or block that the line runs

  // The name of the pattern or block that the line refers to: Name in upper
  // case, followed by the two name suffixes of `settings` when it contains
  // "HS", "HBIN" or "PIXCLK" (the patterns that exist per A/D type and speed).
  std::string MakePatternName(const CompilerSettings& settings) const;

  friend bool operator==(const TLoopInst&, const TLoopInst&) = default;
};

// One named block of a loop block.
struct TBlock {
  std::string Name;
  BoundedList<TLoopInst> Lines;

  std::int32_t LineCount() const { return Lines.Count(); }
  // Line `index` (1-based), or null.
  const TLoopInst* GetInst(std::int32_t index) const { return Lines.At(index); }

  friend bool operator==(const TBlock&, const TBlock&) = default;
};

// One loop block; its name is "LB" followed by its number.
struct TLoopBlock {
  std::string Name;
  BoundedList<TBlock> Blocks;

  std::int32_t BlockCount() const { return Blocks.Count(); }
  // Block `index` (1-based), or null.
  TBlock* BlockPtr(std::int32_t index) { return Blocks.At(index); }
  const TBlock* BlockPtr(std::int32_t index) const { return Blocks.At(index); }

  friend bool operator==(const TLoopBlock&, const TLoopBlock&) = default;
};

// One section of a master file; its name is the section code that selects it.
struct TTrigger {
  std::string Name;
  BoundedList<TLoopBlock> LoopBlocks;

  std::int32_t LoopBlockCount() const { return LoopBlocks.Count(); }
  // Loop block `index` (1-based), or null.
  const TLoopBlock* GetLoopBlock(std::int32_t index) const { return LoopBlocks.At(index); }

  friend bool operator==(const TTrigger&, const TTrigger&) = default;
};

}  // namespace tarvo
