// Count fitting: the repeat counts that the master file leaves open (exposure,
// shutter, frame-transfer and delay lines), computed from the requested times
// so that the compiled sequence lasts as long as asked, and the times that the
// loop blocks take as they stand.
//
// Everything works on the store's loop-block list (the selected section as the
// last build copied it) and its active pattern list, and writes the fitted
// counts as decimal text into the lines' CountText; CompileLoopBlocks must run
// again for the head to see a fit. Lines are visited loop block 1 first, then
// block by block and line by line. A fit measures its lines in passes of one
// unit pattern (the "HS-EXP" or "HS" pattern of the selected A/D type and
// speed, or "VS-dump"); without it the fit uses its smallest totals.
//
// Every count is at least 0 and at most what one instruction repeats: a pair
// of lines takes at most 32768 passes, a delay factor at most 16384. A total that the lines can't
// reach gives the most they make; every fit ends. A head runs a line counted 0 once (a USB head
// leaves it out), and the times below count it so. Times are seconds.
#pragma once

#include <cstdint>
#include <string_view>

#include "patterns/pattern_store.h"

namespace tarvo {

struct AcqData;

// The time of a section (or of a block) in its four time categories.
struct SectionTimes {
  double Exposure = 0.0;       // category 0
  double Summed = 0.0;         // category 1 (reported by nothing)
  double Cycle = 0.0;          // category 2
  double FixedExposure = 0.0;  // category 3: the part of the exposure that is not fitted
};

// Levels are loop-block indexes from 0; any level at or above the number of
// loop blocks means the outermost one.
inline constexpr int kOutermostLevel = 1 << 30;

// --- Fits
void SetExposureCounts(PatternStore& store, double exposure);
void SetFastKineticsExposureCounts(PatternStore& store, double exposure);
void SetFrameTransferCounts(PatternStore& store, double time);
// The shutter lines marked by bit `bit` of Column3 or Column4 (6 or 7); a bit
// above 8 stands for bit / 2 measured in "VS-dump" passes.
void SetShutterCounts(PatternStore& store, double time, int bit);
void SetCycleDelayCounts(PatternStore& store, double delay);

// Fits every open count of a freshly built section to `settings`: the end of
// BuildSequencerProgram.
void FitSectionCounts(PatternStore& store, const AcqData& settings);

// --- Times
// Time of the blocks named `name` (all blocks when empty) of loop block
// `level`, with the blocks they call.
SectionTimes SumSectionTimes(const PatternStore& store, int level, std::string_view name);
// One pass of the delay unit below `level` (the lines marked as its part).
double DelayUnitTime(const PatternStore& store, int level, std::string_view name);
// The fixed part of the exposure of the whole section, rounded up to 10 us.
double FixedExposurePart(const PatternStore& store);
// Fits the exposure counts to `exposure` and answers the exposure the section
// then makes, rounded up to its timing clock.
double ActualExposureTime(PatternStore& store, double exposure);
// Fits the exposure counts to `exposure` and the delay to its minimum, and
// answers the cycle the section then makes, rounded up to its timing clock.
double ActualCycleTime(PatternStore& store, double exposure);
// `time` rounded up to whole ticks of a clock of `rate` per second; never less
// than one tick.
double RoundUpToPatternClock(double time, double rate);

}  // namespace tarvo
