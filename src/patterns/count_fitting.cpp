// The frame-transfer, shutter and delay fits.
#include "patterns/count_fitting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "patterns/count_fitting_lines.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

using namespace fitting;

namespace {

constexpr std::int64_t kFrameTransferStep = 8;
constexpr std::int64_t kSmallestFrameTransfer = 2;
constexpr int kFrameTransferDigits = 4;
// Each frame-transfer line of a pair runs an eighth of the pair's factor.
constexpr std::int64_t kFrameTransferLineShare = 8;

constexpr std::int64_t kShutterStep = 4;
constexpr std::int64_t kSmallestShutter = 8;
constexpr int kShutterDigits = 4;
// Bits above this stand for half the bit, timed in "VS-dump" passes.
constexpr int kHighestHsShutterBit = 8;

bool IsFrameTransferMode(std::int32_t mode) {
  return mode == acq_mode::kFrameTransfer || mode == acq_mode::kRunTillAbortFrameTransfer;
}

// Modes whose cycle the delay lines lengthen.
bool DelaysCycle(std::int32_t mode) {
  return mode == 0 || mode == 2 || mode == 3 || mode == 5 || mode == 9;
}

// The factor of a frame-transfer pair: the largest even divisor of the total
// (odd when the total is) up to 32768 whose 16384-fold reaches the total. The
// total grows until there is one.
std::int64_t FrameTransferFactor(std::int64_t& total) {
  while (true) {
    std::int64_t factor = std::min(total, kPairMax);
    while (factor > 1 && total % factor != 0) factor -= 2;
    if (factor * kFactorMax >= total) return factor;
    ++total;
  }
}

}  // namespace

void SetFrameTransferCounts(PatternStore& store, double time) {
  // A custom layout has no frame-transfer lines: its short exposure fit takes
  // the time instead.
  if (store.Settings.CustomLayoutFlag) {
    SetExposureCounts(store, time);
    return;
  }
  if (!HasActivePatterns(store)) return;
  const double passes = Passes(time, ExposureUnit(store));
  std::int64_t total =
      RoundToStep(passes, CoarseStep(passes, kFrameTransferStep, kFrameTransferDigits));
  if (total == 0) total = kSmallestFrameTransfer;
  // Beyond this no factor reaches the total: it saturates.
  total = std::min(total, kPairMax * kFactorMax);

  // The pair's two lines alternate across fits; a second line met first in a
  // fit takes the factor that a first line would.
  bool& secondLine = store.Settings.FrameTransferSecondLine;
  std::int64_t perLine = 0;
  ForEachLine(store, [&](TLoopInst& line) {
    if ((line.Column3 & column3::kFrameTransferExtraLine) != 0) {
      if (!secondLine || perLine == 0) {
        // Small totals still run each line once.
        perLine = std::max<std::int64_t>(FrameTransferFactor(total) / kFrameTransferLineShare, 1);
      }
      SetCount(line, perLine);
      if (secondLine) total /= kFrameTransferLineShare * perLine;
      secondLine = !secondLine;
    } else if ((line.Column4 & column4::kFrameTransferMultiplier) != 0) {
      const std::int64_t factor =
          total > kFactorMax ? LargestDivisor(total, kFactorMax) : std::max<std::int64_t>(total, 1);
      SetCount(line, factor);
      total /= factor;
    }
  });
}

void SetShutterCounts(PatternStore& store, double time, int bit) {
  if (!HasActivePatterns(store)) return;
  if (IsFrameTransferMode(store.Settings.PatternAcqMode)) time = 0.0;
  double unit = 0.0;
  if (bit <= kHighestHsShutterBit) {
    unit = ShutterUnit(store);
  } else {
    bit /= 2;
    unit = DumpUnit(store);
    if (!(unit > 0.0)) unit = ShutterUnit(store);
  }
  if (bit < 0 || bit > kHighestHsShutterBit) return;
  const std::uint32_t mask = 1u << bit;

  const double passes = std::ceil(Passes(std::max(time, 0.0), unit));
  std::int64_t total = RoundToStep(passes, CoarseStep(passes, kShutterStep, kShutterDigits));
  if (total == 0) total = kSmallestShutter;

  std::int64_t share = 4;
  std::int64_t pairPasses = 1;
  bool firstOfPair = true;
  ForEachLine(store, [&](TLoopInst& line) {
    if (((line.Column3 | line.Column4) & mask) == 0) return;
    if (firstOfPair) {
      pairPasses = LargestDivisor(total / share, kPairMax);
      share = std::max<std::int64_t>(share / 2, 1);
      SetCount(line, SplitPair(pairPasses).First);
    } else {
      SetCount(line, SplitPair(pairPasses).Second);
      total /= pairPasses;
    }
    firstOfPair = !firstOfPair;
  });
}

void SetCycleDelayCounts(PatternStore& store, double delay) {
  if (!store.HasLists) return;
  const double unit = DelayUnitTime(store, 0, "");
  // Two factors of at most 16384 each; a longer delay takes the longest.
  constexpr std::int64_t kLongest = kFactorMax * kFactorMax;
  double units = 0.0;
  if (DelaysCycle(store.Settings.PatternAcqMode) && unit > 0.0 && delay > 0.0) {
    units = std::ceil(delay / unit);
  }
  std::int64_t passes = static_cast<std::int64_t>(std::min(units + 1.0, double{kLongest}));
  std::int64_t first = 1;
  std::int64_t second = 1;
  while (true) {
    first = LargestDivisor(passes, kFactorMax);
    second = passes / first;
    if (second <= kFactorMax) break;
    ++passes;
  }

  const bool off = store.Settings.DelayLoopOff;
  ForEachLine(store, [&](TLoopInst& line) {
    if ((line.Column3 & column3::kDelayFirstFactor) != 0) {
      SetCount(line, off ? 0 : first);
    } else if ((line.Column4 & column4::kDelaySecondFactor) != 0) {
      SetCount(line, off ? 0 : second);
    }
  });
}

}  // namespace tarvo
