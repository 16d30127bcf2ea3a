#include "patterns/count_fitting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns/section_builder.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

using test::Block;
using test::Counts;
using test::LoopBlock;
using test::Pattern;
using test::StoreWith;
using Strings = std::vector<std::string>;

// Column bits the fixtures use.
constexpr std::uint32_t kExposure = 1u
                                    << 0;  // column 2: exposure time; columns 3, 4: exposure line
constexpr std::uint32_t kCycle = 1u << 2;  // column 2: cycle time; column 4: delay second factor
constexpr std::uint32_t kFixed = 1u << 3;  // column 2: fixed exposure part
constexpr std::uint32_t kDelayUnit = 1u << 4;  // column 2: delay unit; column 3: delay first factor
constexpr std::uint32_t kShutterOpen = 1u << 6;
constexpr std::uint32_t kShutterClose = 1u << 7;
constexpr std::uint32_t kFrameTransfer = 1u << 8;      // column 3
constexpr std::uint32_t kFrameTransferMult = 1u << 3;  // column 4

// At the 25 ns clock: 400 clocks (10 us) from dwell codes 9, 8, 4, 3; 800
// clocks (20 us); 1200 clocks (30 us).
TPattern TenMicroseconds(const char* name) { return Pattern(name, {9, 8, 4, 3}); }
TPattern TwentyMicroseconds(const char* name) { return Pattern(name, {10, 9, 5, 4, 1, 1}); }
TPattern ThirtyMicroseconds(const char* name) { return Pattern(name, {12, 8, 6, 4, 1, 1}); }

// Three nested pairs of exposure lines, as a section holds them.
PatternStore ExposureStore(int pairs = 3) {
  PatternStore store =
      StoreWith({LoopBlock({Block("EXP", {{"HS-EXP", "ExpTime", 0, kExposure, kExposure},
                                          {"HS-EXP", "ExpTime", 0, kExposure, kExposure}})})},
                {TenMicroseconds("HS-EXP")});
  const char* below = "EXP";
  const char* names[] = {"EXPL2", "EXPL3", "EXPL4"};
  for (int level = 1; level < pairs; ++level) {
    const char* name = names[level - 1];
    store.LoopBlocks.Append(
        LoopBlock({Block(name, {{below, "ExpTime", 0, kExposure, 0, kExposure},
                                {below, "ExpTime", 0, kExposure, 0, kExposure}})}));
    below = name;
  }
  return store;
}

TEST(ExposureFit, SpreadsTheUnitPassesOverNestedPairs) {
  struct Case {
    double exposure;
    Strings counts;
    double actual;
  };
  const Case cases[] = {
      // 100000 passes: 25000 x 2 x 2.
      {1.0, {"16384", "8616", "1", "1", "1", "1"}, 1.0},
      // The smallest total, 8 passes: 2 x 2 x 2.
      {0.0, {"1", "1", "1", "1", "1", "1"}, 8e-5},
      {1e-3, {"1", "24", "1", "1", "1", "1"}, 1e-3},
      // An hour: 3.6e8 passes, 31250 x 5760 x 2.
      {3600.0, {"16384", "14866", "1", "5759", "1", "1"}, 3600.0},
      // 4 passes leave the first pair one: its second line counts 0, which a
      // head runs once all the same, and the exposure says so.
      {4e-5, {"1", "0", "1", "1", "1", "1"}, 8e-5},
  };
  for (const Case& c : cases) {
    PatternStore store = ExposureStore();
    EXPECT_DOUBLE_EQ(ActualExposureTime(store, c.exposure), c.actual) << c.exposure;
    EXPECT_EQ(Counts(store), c.counts) << c.exposure;
  }
}

TEST(ExposureFit, FrameTransferPairsShareTheirFactorTwoByTwo) {
  // The 10 us fixed part comes off first: 99999 passes round to 100000.
  PatternStore store = ExposureStore();
  store.Settings.PatternAcqMode = 6;
  SetExposureCounts(store, 1.0);
  EXPECT_EQ(Counts(store), (Strings{"16384", "8616", "16384", "8616", "1", "1"}));
}

TEST(ExposureFit, LeavesCountsAloneWhereTheSectionDoesNotExpose) {
  for (int trigger : {7, 8}) {
    PatternStore store = ExposureStore();
    store.Settings.TriggerSetting = trigger;
    SetExposureCounts(store, 1.0);
    EXPECT_EQ(Counts(store), Strings(6, "ExpTime")) << trigger;
  }
  PatternStore noPatterns = ExposureStore();
  noPatterns.Patterns[0].Flush();
  SetExposureCounts(noPatterns, 1.0);
  EXPECT_EQ(Counts(noPatterns), Strings(6, "ExpTime"));
}

TEST(ExposureFit, AFourthPairStillGetsCounts) {
  PatternStore store = ExposureStore(4);
  SetExposureCounts(store, 0.0);
  EXPECT_EQ(Counts(store), (Strings{"1", "1", "1", "1", "1", "1", "1", "0"}));
}

// One pair in loop block 1 and a repeat of it in loop block 2.
PatternStore PairAndRepeatStore() {
  return StoreWith({LoopBlock({Block("EXP", {{"HS-EXP", "ExpTime", 0, kExposure, kExposure},
                                             {"HS-EXP", "ExpTime", 0, kExposure, kExposure}})}),
                    LoopBlock({Block("MAIN", {{"EXP", "ExpTime", 0, 0, 0, kExposure}})})},
                   {TenMicroseconds("HS-EXP")});
}

TEST(ExposureFit, CustomLayoutsTakeTheShortFit) {
  struct Case {
    double exposure;
    Strings counts;
  };
  const Case cases[] = {
      // 1.01 ms less the 10 us fixed part: 100 passes.
      {1.01e-3, {"99", "1", "1"}},
      // At most 32768 passes, split so neither line passes 16385.
      {1.0, {"16383", "16385", "1"}},
      // Less than a unit after the fixed part still makes the smallest pair.
      {1.5e-5, {"1", "1", "1"}},
  };
  for (const Case& c : cases) {
    PatternStore store = PairAndRepeatStore();
    store.Settings.CustomLayoutFlag = true;
    SetExposureCounts(store, c.exposure);
    EXPECT_EQ(Counts(store), c.counts) << c.exposure;
  }
}

TEST(ExposureFit, FastKineticsRepeatsWhatThePairLeaves) {
  PatternStore store = PairAndRepeatStore();
  store.Settings.PatternAcqMode = 4;
  // 100000 passes: the pair 25000, the repeat 4; counted at 1 MHz.
  EXPECT_DOUBLE_EQ(ActualExposureTime(store, 1.0), 1.0);
  EXPECT_EQ(Counts(store), (Strings{"16384", "8616", "4"}));
}

PatternStore ShutterStore() {
  return StoreWith({LoopBlock({Block("SH", {{"HS", "Shutter", 0, 0, kShutterOpen},
                                            {"HS", "Shutter", 0, 0, kShutterOpen}}),
                               Block("CL", {{"HS", "Close", 0, 0, kShutterClose}})}),
                    LoopBlock({Block("SHL", {{"SH", "Shutter", 0, 0, 0, kShutterOpen},
                                             {"SH", "Shutter", 0, 0, 0, kShutterOpen}})}),
                    LoopBlock({Block("MAIN", {{"SHL", "Shutter", 0, 0, 0, kShutterOpen},
                                              {"SHL", "Shutter", 0, 0, 0, kShutterOpen}})})},
                   {TenMicroseconds("HS"), TwentyMicroseconds("VS-dump")});
}

TEST(ShutterFit, FitsTheMarkedLinesInUnitPasses) {
  // Just under 2500 passes of 10 us: 625 x 2 x 2.
  PatternStore store = ShutterStore();
  SetShutterCounts(store, 0.025 - 1e-9, 6);
  EXPECT_EQ(Counts(store), (Strings{"1", "624", "Close", "1", "1", "1", "1"}));

  // Bit 12 times the same lines in 20 us "VS-dump" passes: 1250 round to
  // 1252 = 313 x 2 x 2.
  PatternStore dumpTimed = ShutterStore();
  SetShutterCounts(dumpTimed, 0.025 - 1e-9, 12);
  EXPECT_EQ(Counts(dumpTimed), (Strings{"1", "312", "Close", "1", "1", "1", "1"}));

  // Frame transfer keeps the shutter open: the smallest total.
  PatternStore frameTransfer = ShutterStore();
  frameTransfer.Settings.PatternAcqMode = 6;
  SetShutterCounts(frameTransfer, 0.025, 6);
  EXPECT_EQ(Counts(frameTransfer), (Strings{"1", "1", "Close", "1", "1", "1", "1"}));
}

PatternStore DelayStore() {
  return StoreWith(
      {LoopBlock({Block("DLY", {{"DLY", "DelayA", 0, kDelayUnit | kCycle, kDelayUnit}})}),
       LoopBlock({Block("DLYL", {{"DLY", "DelayB", 0, 0, 0, kCycle}})})},
      {TenMicroseconds("DLY")});
}

TEST(DelayFit, SplitsTheDelayIntoTwoFactors) {
  struct Case {
    double delay;
    std::int32_t mode;
    bool loopOff;
    Strings counts;
  };
  const Case cases[] = {
      {0.0, 0, false, {"1", "1"}},
      {0.0, 0, true, {"0", "0"}},
      // 40009 passes is prime and too many for one factor: 40010 = 8002 x 5.
      {0.40008, 0, false, {"8002", "5"}},
      // Far beyond two factors of 16384: the longest delay.
      {1e6, 2, false, {"16384", "16384"}},
      // Modes without a cycle to stretch keep the single pass.
      {0.40008, 4, false, {"1", "1"}},
  };
  for (const Case& c : cases) {
    PatternStore store = DelayStore();
    store.Settings.PatternAcqMode = c.mode;
    store.Settings.DelayLoopOff = c.loopOff;
    SetCycleDelayCounts(store, c.delay);
    EXPECT_EQ(Counts(store), c.counts) << c.delay;
  }
}

PatternStore FrameTransferStore(int extraLines) {
  TBlock lines = Block("FT", {});
  for (int i = 0; i < extraLines; ++i)
    lines.Lines.Append(TLoopInst{"FT", 0, 0, kFrameTransfer, 0, "HS-EXP"});
  return StoreWith(
      {LoopBlock({lines}), LoopBlock({Block("FTL", {{"FT", "FTM", 0, 0, 0, kFrameTransferMult}})})},
      {TenMicroseconds("HS-EXP")});
}

TEST(FrameTransferFit, GivesEachLineOfThePairAnEighthOfTheFactor) {
  struct Case {
    double time;
    Strings counts;
  };
  const Case cases[] = {
      // 800 passes: 100 on each line, nothing left to multiply.
      {8e-3, {"100", "100", "1"}},
      // The smallest total still runs every line once.
      {0.0, {"1", "1", "1"}},
      // A total beyond what the factors reach takes the largest they do.
      {1e5, {"4096", "4096", "16384"}},
  };
  for (const Case& c : cases) {
    PatternStore store = FrameTransferStore(2);
    SetFrameTransferCounts(store, c.time);
    EXPECT_EQ(Counts(store), c.counts) << c.time;
  }
}

TEST(FrameTransferFit, EachStoreKeepsItsOwnAlternation) {
  // Three lines leave the alternation at a second line for the next fit.
  PatternStore odd = FrameTransferStore(3);
  SetFrameTransferCounts(odd, 8e-3);
  EXPECT_EQ(Counts(odd), (Strings{"100", "100", "1", "1"}));
  SetFrameTransferCounts(odd, 8e-3);
  EXPECT_EQ(Counts(odd), (Strings{"100", "1", "1", "1"}));

  PatternStore other = FrameTransferStore(2);
  SetFrameTransferCounts(other, 8e-3);
  EXPECT_EQ(Counts(other), (Strings{"100", "100", "1"}));
}

TEST(SectionTimes, SumEachCategoryThroughTheLoopBlocks) {
  // VS-all at VS setting 3 lasts dwell 4 + 1 = 5 clocks, 125 ns.
  PatternStore store = StoreWith({LoopBlock({Block("EXP", {{"HS-EXP", "3", 0, kExposure}}),
                                             Block("FIX", {{"VS-all", "2", 0, kFixed}}),
                                             Block("READ", {{"VS-all", "5", 0, kCycle}})}),
                                  LoopBlock({Block("MAIN", {{"EXP", "4", 0, 0, 0, kExposure},
                                                            {"FIX", "1"},
                                                            {"READ", "10", 0, 0, 0, kCycle}})})},
                                 {TenMicroseconds("HS-EXP"), Pattern("VS-all", {0})});
  store.Settings.VSSetting = 3;

  const SectionTimes whole = SumSectionTimes(store, kOutermostLevel, "");
  EXPECT_DOUBLE_EQ(whole.Exposure, 4 * 3 * 10e-6);
  EXPECT_DOUBLE_EQ(whole.Summed, 0.0);
  EXPECT_DOUBLE_EQ(whole.Cycle, 2 * 125e-9 + 10 * 5 * 125e-9);
  EXPECT_DOUBLE_EQ(whole.FixedExposure, 2 * 125e-9);
  EXPECT_DOUBLE_EQ(SumSectionTimes(store, 0, "read").Cycle, 5 * 125e-9);
  EXPECT_DOUBLE_EQ(SumSectionTimes(store, -1, "").Cycle, 0.0);
  EXPECT_DOUBLE_EQ(FixedExposurePart(store), 1e-5);

  // A pattern read twice is timed as the later one, which the head plays.
  store.Patterns[0].Append(Pattern("VS-ALL", {0, 0}));
  EXPECT_DOUBLE_EQ(SumSectionTimes(store, 0, "READ").Cycle, 5 * 2 * 125e-9);
}

TEST(SectionTimes, TimeLinesAsOftenAsTheHeadRunsThem) {
  PatternStore store =
      StoreWith({LoopBlock({Block("A", {{"P", "0", 0, kCycle}, {"P", "2", 0, kCycle}})})},
                {TenMicroseconds("P")});
  // A count of 0 goes out as the count field of 1.
  EXPECT_DOUBLE_EQ(SumSectionTimes(store, 0, "").Cycle, 3 * 10e-6);
  // A USB head leaves that line out.
  store.Settings.UsbHead = true;
  EXPECT_DOUBLE_EQ(SumSectionTimes(store, 0, "").Cycle, 2 * 10e-6);
}

TEST(SectionTimes, RoundUpToWholeTicksOfTheTimingClock) {
  EXPECT_DOUBLE_EQ(RoundUpToPatternClock(0.0000123, 100000), 0.00002);
  EXPECT_DOUBLE_EQ(RoundUpToPatternClock(0.0, 100000), 0.00001);
  EXPECT_DOUBLE_EQ(RoundUpToPatternClock(0.0000105, 100000), 0.00001);
  EXPECT_DOUBLE_EQ(RoundUpToPatternClock(1.0, 100000), 1.0);
  EXPECT_DOUBLE_EQ(RoundUpToPatternClock(0.0000025, 1000000), 0.000003);
}

// Exposure pairs, a delay and a read-out, each timed in the cycle.
PatternStore CycleStore() {
  constexpr std::uint32_t kExposed = kExposure | kCycle;
  return StoreWith(
      {LoopBlock({Block("EXP", {{"HS-EXP", "ExpTime", 0, kExposed, kExposure},
                                {"HS-EXP", "ExpTime", 0, kExposed, kExposure}}),
                  Block("DLY", {{"DLY", "DelayA", 0, kDelayUnit | kCycle, kDelayUnit}}),
                  Block("READ", {{"VS-all", "100", 0, kCycle}})}),
       LoopBlock({Block("EXPL", {{"EXP", "ExpTime", 0, kExposed, 0, kExposure},
                                 {"EXP", "ExpTime", 0, kExposed, 0, kExposure}}),
                  Block("DLYL", {{"DLY", "DelayB", 0, 0, 0, kCycle}}),
                  Block("READL", {{"READ", "1"}})}),
       LoopBlock({Block("MAIN", {{"EXPL", "ExpTime", 0, kExposed, 0, kExposure},
                                 {"EXPL", "ExpTime", 0, kExposed, 0, kExposure},
                                 {"DLYL", "1"},
                                 {"READL", "1"}})})},
      {TenMicroseconds("HS-EXP"), ThirtyMicroseconds("DLY"), Pattern("VS-all", {0})});
}

Strings CycleCounts(const char* delayA, const char* delayB) {
  return {"1", "24", delayA, "100", "1", "1", delayB, "1", "1", "1", "1", "1"};
}

TEST(SectionFit, StretchesTheCycleToTheOneAsked) {
  // 1 ms of exposure, one 30 us delay pass and 2.5 us of read-out: 1.04 ms
  // at the shortest; the rest of 62.5 ms is 2049 delay passes more.
  AcqData settings;
  settings.ExposureTime = 1e-3f;
  settings.AccumulationCycleTime = 0.0625f;
  PatternStore store = CycleStore();
  store.Settings.PatternAcqMode = 2;
  FitSectionCounts(store, settings);
  EXPECT_EQ(Counts(store), CycleCounts("2050", "1"));
  EXPECT_FALSE(store.Settings.DelayLoopOff);
}

TEST(SectionFit, ACycleShorterThanTheShortestTriesWithoutTheDelayLoop) {
  struct Case {
    float cycle;
    bool usb;
    Strings counts;
    bool loopOff;
  };
  const Case cases[] = {
      // Without the delay pass a USB head makes 1.01 ms: 1.03 ms is reached.
      {1.03e-3f, true, CycleCounts("1", "1"), false},
      {1.0e-3f, true, CycleCounts("0", "0"), true},
      // Any other head runs a delay line counted 0 once, so leaving the
      // delay out gains nothing.
      {1.03e-3f, false, CycleCounts("0", "0"), true},
  };
  for (const Case& c : cases) {
    AcqData settings;
    settings.ExposureTime = 1e-3f;
    settings.AccumulationCycleTime = c.cycle;
    PatternStore store = CycleStore();
    store.Settings.PatternAcqMode = 2;
    store.Settings.UsbHead = c.usb;
    FitSectionCounts(store, settings);
    EXPECT_EQ(Counts(store), c.counts) << c.cycle;
    EXPECT_EQ(store.Settings.DelayLoopOff, c.loopOff) << c.cycle;
  }
}

}  // namespace
}  // namespace tarvo
