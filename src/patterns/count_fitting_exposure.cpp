// The exposure fits: the exposure lines of the section are pairs of lines in
// nested loop blocks that together run the exposure unit T times.
#include <algorithm>
#include <cstdint>

#include "patterns/count_fitting.h"
#include "patterns/count_fitting_lines.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

using namespace fitting;

namespace {

// Steps and smallest totals of each fit.
constexpr std::int64_t kExposureStep = 4;
constexpr std::int64_t kFrameTransferExposureStep = 8;
constexpr std::int64_t kSmallestExposure = 8;
constexpr std::int64_t kFastKineticsStep = 2;
constexpr std::int64_t kSmallestShortExposure = 2;
constexpr int kExposureDigits = 3;
// The first pair takes T / 4 passes at most; a larger T must split into
// factors that are not too small, or the later pairs can't take the rest.
constexpr std::int64_t kFirstPairShare = 4;
constexpr std::int64_t kSmallestUsefulFactor = 10;

bool FrameTransferCase(const CompilerSettings& s) {
  return s.PatternAcqMode == acq_mode::kFrameTransfer ||
         s.PatternAcqMode == acq_mode::kRunTillAbortFrameTransfer || s.VirtualChipOn;
}

bool IsExposureLine(const TLoopInst& line) {
  return (line.Column4 & column4::kExposureLine) != 0 ||
         (line.Column3 & column3::kExposureLine) != 0;
}

// Makes sure the first pair has a factor of T / 4 to take.
std::int64_t WithUsefulFactor(std::int64_t total, std::int64_t step, double passes) {
  if (total / kFirstPairShare <= kPairMax || passes >= kCoarsenAbove) return total;
  while (LargestDivisor(total / kFirstPairShare, kPairMax, 2) < kSmallestUsefulFactor) {
    total += step;
  }
  return total;
}

// Spreads `total` over the pairs of exposure lines. Each pair takes the
// largest factor of total / share that it can and leaves the rest to the
// pairs after it. In the frame-transfer case two pairs in a row share one
// factor before the total moves on.
void SpreadOverPairs(PatternStore& store, std::int64_t total, bool frameTransfer) {
  std::int64_t share = kFirstPairShare;
  std::int64_t passes = 1;
  bool firstOfPair = true;
  bool secondOfTwins = false;
  ForEachLine(store, [&](TLoopInst& line) {
    if (!IsExposureLine(line)) return;
    const bool moveOn = !(frameTransfer && !secondOfTwins);
    if (firstOfPair) {
      passes = LargestDivisor(total / share, kPairMax);
      // The share never drops below 1: a fourth pair divides by it.
      if (moveOn) share = std::max<std::int64_t>(share / 2, 1);
      SetCount(line, SplitPair(passes).First);
    } else {
      SetCount(line, SplitPair(passes).Second);
      if (moveOn) total /= passes;
      secondOfTwins = !secondOfTwins;
    }
    firstOfPair = !firstOfPair;
  });
}

// The exposure of a custom layout: one pair per block, at most 32768 passes.
void ShortExposureFit(PatternStore& store, double exposure) {
  const double unit = ExposureUnit(store);
  double time = exposure - FixedExposurePart(store);
  if (time < 0.0) time = 2.0 * unit;
  // An exposure shorter than one unit still makes one pair (the lines of a
  // pair can't count less than 1).
  std::int64_t total = RoundToStep(Passes(time, unit), 2);
  total = std::clamp<std::int64_t>(total, kSmallestShortExposure, kPairMax);

  std::int64_t further = 1;
  std::int64_t first = total - 1;
  if (first >= kFirstLineMax) {
    if ((total - 1) % 2 == 1) {
      further = 2;
      first = total - 2;
    }
    first /= 2;
    further += first;
  }
  for (TLoopBlock& loopBlock : store.LoopBlocks) {
    for (TBlock& block : loopBlock.Blocks) {
      bool firstInBlock = true;
      for (TLoopInst& line : block.Lines) {
        if ((line.Column3 & column3::kExposureLine) != 0) {
          SetCount(line, firstInBlock ? first : further);
          firstInBlock = false;
        }
        if ((line.Column4 & column4::kExposureLine) != 0) SetCount(line, 1);
      }
    }
  }
}

}  // namespace

void SetExposureCounts(PatternStore& store, double exposure) {
  if (!HasActivePatterns(store)) return;
  const CompilerSettings& s = store.Settings;
  if (s.CustomLayoutFlag) {
    ShortExposureFit(store, exposure);
    return;
  }
  // The exposure lines keep their counts under the external exposure, which
  // the trigger pulse times, and the external trigger of a camera whose
  // sequencer takes the trigger itself.
  if (s.TriggerSetting == trigger_mode::kExternalExposure ||
      s.TriggerSetting == trigger_mode::kSequencer) {
    return;
  }

  const bool frameTransfer = FrameTransferCase(s);
  if (frameTransfer && s.TriggerSetting != trigger_mode::kExternal)
    exposure -= FixedExposurePart(store);
  const double passes = Passes(std::max(exposure, 0.0), ExposureUnit(store));
  const std::int64_t step = CoarseStep(
      passes, frameTransfer ? kFrameTransferExposureStep : kExposureStep, kExposureDigits);
  std::int64_t total = RoundToStep(passes, step);
  if (total == 0) total = kSmallestExposure;
  total = WithUsefulFactor(total, step, passes);
  SpreadOverPairs(store, total, frameTransfer);
}

void SetFastKineticsExposureCounts(PatternStore& store, double exposure) {
  if (!HasActivePatterns(store)) return;
  const double passes = Passes(std::max(exposure, 0.0), ExposureUnit(store));
  std::int64_t total = RoundToStep(passes, CoarseStep(passes, kFastKineticsStep, kExposureDigits));
  if (total == 0) total = kFastKineticsStep;

  // One pair of exposure lines; a line marked in Column4 repeats what is left.
  std::int64_t share = 2;
  std::int64_t pairPasses = 1;
  bool first = true;
  ForEachLine(store, [&](TLoopInst& line) {
    if ((line.Column3 & column3::kExposureLine) != 0) {
      if (first) {
        pairPasses = LargestDivisor(total / share, kPairMax);
        share = std::max<std::int64_t>(share / 2, 1);
        SetCount(line, SplitPair(pairPasses).First);
        first = false;
      } else {
        SetCount(line, SplitPair(pairPasses).Second);
        total /= pairPasses;
      }
    }
    if ((line.Column4 & column4::kExposureLine) != 0) SetCount(line, total);
  });
}

}  // namespace tarvo
