// What the count fits share: the walk over the section's lines, the unit
// patterns, the arithmetic of totals and the counts written back.
#pragma once

#include <cstdint>
#include <string_view>

#include "patterns/master_file_sections.h"
#include "patterns/pattern_store.h"

namespace tarvo::fitting {

// A line of a pair takes at most this many passes before the rest goes to the
// other line; a pair at most twice as many.
inline constexpr std::int64_t kFirstLineMax = 16384;
inline constexpr std::int64_t kPairMax = 32768;
// Each factor of the delay, and of the frame-transfer multiplier.
inline constexpr std::int64_t kFactorMax = 16384;
// The most a count text is given: what one instruction repeats.
inline constexpr std::int64_t kLineCountMax = 65536;
// Totals above this are rounded to fewer significant digits.
inline constexpr double kCoarsenAbove = 1000000.0;
// No fit reaches more passes than this; larger totals are taken as this.
inline constexpr double kPassTotalMax = 1125899906842624.0;  // 2^50

// Whether the store has an active pattern list that holds patterns.
bool HasActivePatterns(const PatternStore& store);

// Calls visit(line) for every line of the section: loop block 1 first, then
// block by block and line by line.
template <class Visit>
void ForEachLine(PatternStore& store, Visit&& visit) {
  for (TLoopBlock& loopBlock : store.LoopBlocks) {
    for (TBlock& block : loopBlock.Blocks) {
      for (TLoopInst& line : block.Lines) visit(line);
    }
  }
}

// Writes `count` as the line's count text (within 0..kLineCountMax).
void SetCount(TLoopInst& line, std::int64_t count);

// Seconds of one pass of the unit patterns: the exposure unit "HS-EXP" and the
// shutter unit "HS", both with the name suffixes of the selected A/D type and
// speed, and "VS-dump" at the selected vertical speed. 0 when missing.
double ExposureUnit(const PatternStore& store);
double ShutterUnit(const PatternStore& store);
double DumpUnit(const PatternStore& store);

// Duration of the last pattern named `name` in the active list with VS value
// `vsValue`; 0 when there is none.
double UnitDuration(const PatternStore& store, std::string_view name, std::int32_t vsValue);

// How many passes of `unit` make `time` (0 when the unit is not above 0),
// at most kPassTotalMax.
double Passes(double time, double unit);

// The step of a total of `passes`: `step`, or for totals above 1 000 000 the
// power of ten that keeps `digits` + 1 significant digits.
std::int64_t CoarseStep(double passes, std::int64_t step, int digits);
// `passes` rounded to a whole number of `step`s.
std::int64_t RoundToStep(double passes, std::int64_t step);

// The largest divisor of `x` that is at most `limit`, searched down to
// `lowest`; 1 when there is none.
std::int64_t LargestDivisor(std::int64_t x, std::int64_t limit, std::int64_t lowest = 1);

// The lines of a pair that makes `passes` passes: the first line takes 1 (or
// kFirstLineMax once that is not enough), the second the rest.
struct PairCounts {
  std::int64_t First = 0;
  std::int64_t Second = 0;
};
PairCounts SplitPair(std::int64_t passes);

}  // namespace tarvo::fitting
