// The pattern memory of a head's sequencer: the 48-bit words of every clock
// pattern that loop block 1 of the selected section plays, and the text in
// which they are sent to the head.
//
// Each distinct combination of a pattern and the placement flags of the block
// line that plays it gets its own copy, in the order the lines first use them;
// a copy's address is the number of words placed before it. The words are
// written as TPattern::GetWord gives them, so the placement flags and, for the
// vertical-shift patterns, the VS value are in them.
//
// Text format, one line per word, then the end line "-1":
//   the word's bits 47..0 as six groups of eight binary digits, each followed
//   by one blank, then eight blanks and the address in lower-case hexadecimal
//   (at least two digits).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/p_file_pattern.h"
#include "patterns/pattern_store.h"

namespace tarvo {

// Words the head's pattern memory holds (addresses 0..511).
inline constexpr std::int32_t kPatternMemoryWords = 512;

// Whether `name` is a vertical-shift pattern's, which takes the selected
// vertical speed into its dwell codes: it begins "VS" or "vs" (not "Vs").
bool IsVerticalShiftPattern(std::string_view name);

// One pattern as loop block 1 places it: a copy carrying the placement flags of
// the line and its VS value.
struct PlacedPattern {
  TPattern Pattern;
  std::int32_t Address = 0;
};

// Where loop block 1 of a store's loop-block list puts its patterns.
struct PatternPlacement {
  std::vector<PlacedPattern> Placed;  // in order of first use
  std::int32_t NextAddress = 0;       // the words placed in all
  bool MissingPattern = false;        // a line names a pattern the active list lacks

  // The placed copy of the pattern `name` (without regard to case) with
  // `flags`, or null.
  const PlacedPattern* Find(std::string_view name, const PlacementFlags& flags) const;
};

// Places the patterns of loop block 1 of store.LoopBlocks, taking each from the
// active pattern list (the last of its name). A vertical-shift pattern (name
// beginning "VS" or "vs") carries store.Settings.VSSetting as its VS value.
PatternPlacement PlacePatterns(const PatternStore& store);

// One line of the pattern-memory text.
std::string FormatPatternWord(std::uint64_t word, std::int32_t address);

// Compiles the pattern memory of the store's loop-block list into
// store.PatternMemoryText. When a line names a missing pattern (kMissingPattern)
// or the words overflow the head's memory (kTooLarge), the store is left
// without a pattern-memory text; otherwise the answer is kBuilt.
ProgramBuild CompilePatternRam(PatternStore& store);

}  // namespace tarvo
