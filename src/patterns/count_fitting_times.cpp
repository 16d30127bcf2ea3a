// The times a section takes as its counts stand, and the timing queries that
// refit it first.
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "patterns/count_fitting.h"
#include "patterns/count_fitting_lines.h"
#include "patterns/master_file_sections.h"
#include "patterns/p_file_pattern.h"
#include "patterns/pattern_memory.h"
#include "patterns/sequencer_program.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

using namespace fitting;

namespace {

// Ticks per second of the timing clocks.
constexpr double kTimingClock = 100000.0;
constexpr double kCustomLayoutClock = 1000000.0;

SectionTimes& operator+=(SectionTimes& sum, const SectionTimes& add) {
  sum.Exposure += add.Exposure;
  sum.Summed += add.Summed;
  sum.Cycle += add.Cycle;
  sum.FixedExposure += add.FixedExposure;
  return sum;
}

// Walks the loop blocks down from one level, each line standing for the time
// of what it runs. A block is measured once per walk however often it is
// called.
class SectionWalk {
 public:
  explicit SectionWalk(const PatternStore& store) : store_(store) {}

  SectionTimes Times(int level, std::string_view name) {
    const TLoopBlock* loopBlock = Resolve(level);
    if (loopBlock == nullptr) return {};
    auto key = std::make_pair(level, ToUpperCase(name));
    if (auto memo = times_.find(key); memo != times_.end()) return memo->second;
    SectionTimes sum;
    for (const TBlock& block : loopBlock->Blocks) {
      if (!name.empty() && !EqualsIgnoringCase(block.Name, name)) continue;
      for (const TLoopInst& line : block.Lines) sum += LineTimes(line, level);
    }
    times_.emplace(std::move(key), sum);
    return sum;
  }

  double DelayUnit(int level, std::string_view name) {
    const TLoopBlock* loopBlock = Resolve(level);
    if (loopBlock == nullptr) return 0.0;
    auto key = std::make_pair(level, ToUpperCase(name));
    if (auto memo = delays_.find(key); memo != delays_.end()) return memo->second;
    double sum = 0.0;
    for (const TBlock& block : loopBlock->Blocks) {
      if (!name.empty() && !EqualsIgnoringCase(block.Name, name)) continue;
      for (const TLoopInst& line : block.Lines) sum += LineDelay(line, level);
    }
    delays_.emplace(std::move(key), sum);
    return sum;
  }

 private:
  // The loop block a level stands for, `level` brought to it: the outermost
  // for any level above, the one below for a loop block without blocks, and
  // nothing below level 0.
  const TLoopBlock* Resolve(int& level) const {
    const int levels = store_.LoopBlocks.Count();
    if (level >= levels) level = levels - 1;
    while (level >= 0 && store_.LoopBlocks.At(level + 1)->Blocks.Empty()) --level;
    return level >= 0 ? store_.LoopBlocks.At(level + 1) : nullptr;
  }

  // One pass of the pattern a line of loop block 1 plays, as the pattern
  // memory holds it: the last of its name, vertical-shift patterns at the
  // selected speed.
  double PatternTime(const TLoopInst& line) const {
    const TPattern* pattern = store_.FindLastPattern(line.MakePatternName(store_.Settings));
    if (pattern == nullptr) return 0.0;
    TPattern placed = *pattern;
    placed.VSValue = IsVerticalShiftPattern(placed.Name) ? store_.Settings.VSSetting : 0;
    return PatternDurationClocks(placed, store_.Settings.ClockPeriodNs);
  }

  // A line counts as often as the head runs it.
  double Repeats(const TLoopInst& line) const {
    return static_cast<double>(TimedRepeats(line.CountText, store_.Settings.UsbHead));
  }

  SectionTimes LineTimes(const TLoopInst& line, int level) {
    const double count = Repeats(line);
    if (level == 0) {
      const double time = count * PatternTime(line);
      const std::uint32_t c = line.Column2;
      SectionTimes t;
      if ((c & column2::kExposureTime) != 0) t.Exposure = time;
      if ((c & column2::kSummedTime) != 0) t.Summed = time;
      if ((c & (column2::kCycleTime | column2::kFixedExposurePart)) != 0) t.Cycle = time;
      if ((c & column2::kFixedExposurePart) != 0) t.FixedExposure = time;
      return t;
    }
    // Column 2 and column 4 bits carry the same categories here: a marked
    // category counts what the line runs `count` times, others once.
    const SectionTimes below = Times(level - 1, line.MakePatternName(store_.Settings));
    const std::uint32_t c = line.Column2 | line.Column4;
    auto scaled = [&](std::uint32_t bits, double time) {
      return (c & bits) != 0 ? count * time : time;
    };
    return {scaled(column4::kExposureLine, below.Exposure),
            scaled(column4::kSummedMultiplier, below.Summed),
            scaled(column4::kDelaySecondFactor | column4::kFrameTransferMultiplier, below.Cycle),
            scaled(column4::kFrameTransferMultiplier, below.FixedExposure)};
  }

  double LineDelay(const TLoopInst& line, int level) {
    const bool part = (line.Column2 & column2::kDelayUnit) != 0;
    const double count = Repeats(line);
    if (level == 0) return part ? count * PatternTime(line) : 0.0;
    const double below = DelayUnit(level - 1, line.MakePatternName(store_.Settings));
    return part ? count * below : below;
  }

  const PatternStore& store_;
  std::map<std::pair<int, std::string>, SectionTimes> times_;
  std::map<std::pair<int, std::string>, double> delays_;
};

double TimingClock(const PatternStore& store) {
  return store.Settings.CustomLayoutFlag ? kCustomLayoutClock : kTimingClock;
}

}  // namespace

SectionTimes SumSectionTimes(const PatternStore& store, int level, std::string_view name) {
  return SectionWalk(store).Times(level, name);
}

double DelayUnitTime(const PatternStore& store, int level, std::string_view name) {
  return SectionWalk(store).DelayUnit(level, name);
}

double RoundUpToPatternClock(double time, double rate) {
  const double eps = rate <= kTimingClock ? 1e-6 : 1e-8;
  const double x = (time - eps) * rate;
  const double ticks = x <= 1.0 ? 1.0 : std::ceil(x);
  return ticks / rate;
}

double FixedExposurePart(const PatternStore& store) {
  return RoundUpToPatternClock(SumSectionTimes(store, kOutermostLevel, "").FixedExposure,
                               kTimingClock);
}

double ActualExposureTime(PatternStore& store, double exposure) {
  double rate = TimingClock(store);
  if (store.Settings.PatternAcqMode == acq_mode::kFastKinetics) {
    SetFastKineticsExposureCounts(store, exposure);
    rate = kCustomLayoutClock;
  } else {
    SetExposureCounts(store, exposure);
  }
  return RoundUpToPatternClock(SumSectionTimes(store, kOutermostLevel, "").Exposure, rate);
}

double ActualCycleTime(PatternStore& store, double exposure) {
  SetExposureCounts(store, exposure);
  SetCycleDelayCounts(store, 0.0);
  return RoundUpToPatternClock(SumSectionTimes(store, kOutermostLevel, "").Cycle,
                               TimingClock(store));
}

}  // namespace tarvo
