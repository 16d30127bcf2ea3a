// TPattern: one named clock pattern of a P-file, a list of 48-bit words that
// the head's sequencer plays one after the other.
//
// Word layout (bit 47 is the first binary digit of a row in the file):
//   bit 44       last-row mark, set on the pattern's last row;
//   bits 43..40  dwell code: the word lasts kDwellTable[code] + 1 clock periods;
//   other bits   the head's clock lines (what each means is the P-file's own
//                business; the compiler does not look at them).
// When the compiler places a pattern it ORs the placement flags of the block
// line and, for vertical-shift patterns, the VS value into the words; GetWord
// gives the words as placed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "patterns/bounded_list.h"

namespace tarvo {

inline constexpr std::uint64_t kLastRowMark = std::uint64_t{1} << 44;
inline constexpr int kDwellCodeShift = 40;
inline constexpr std::uint64_t kDwellCodeMask = 0xF;
inline constexpr std::array<std::int32_t, 16> kDwellTable{
    0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 768, 1024, 1280, 1536, 1792};

// Clock periods that `word` lasts: its dwell table entry + 1.
std::int64_t WordClocks(std::uint64_t word);

// The placement flags of a placed pattern: bits 0, 1, 2, 6, 7 and 8 of Column1
// of the block line that places it, each 0 or 1.
struct PlacementFlags {
  std::int32_t PlaceBit0 = 0;
  std::int32_t PlaceBit1 = 0;
  std::int32_t PlaceBit2 = 0;
  std::int32_t PlaceBit6 = 0;
  std::int32_t PlaceBit7 = 0;
  std::int32_t PlaceBit8 = 0;

  static PlacementFlags FromColumn1(std::uint32_t bits);
  // The flags as they are ORed into each word.
  std::uint64_t WordBits() const;

  friend bool operator==(const PlacementFlags&, const PlacementFlags&) = default;
};

struct TPattern {
  explicit TPattern(std::string name) : Name(std::move(name)) {}

  PlacementFlags Placement;
  // Carried into bits 40 and up (the dwell code) of a vertical-shift pattern's
  // words; 0 for every other pattern.
  std::int32_t VSValue = 0;
  std::string Name;
  // Rows read from the file. Every row counts, also those past the 65th, which
  // have no stored word.
  std::int32_t WordCount = 0;
  BoundedList<std::uint64_t> Words;

  // Word `index` (1-based, up to WordCount) with the placement flags and the VS
  // value ORed in; a row without a stored word reads as 0 before the OR.
  // Nothing for an index outside 1..WordCount.
  std::optional<std::uint64_t> GetWord(std::int32_t index) const;

  // Removes the words; name, flags and WordCount stay.
  void Clear() { Words.Flush(); }
};

// Seconds that one pass of `pattern` takes at `clockPeriodNs`: the clock
// periods of its words as GetWord gives them (so a VS value changes the dwell),
// times the period.
double PatternDurationClocks(const TPattern& pattern, float clockPeriodNs);

}  // namespace tarvo
