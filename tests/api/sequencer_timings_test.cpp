// The timing exports on a head with the I2C sequencer: the times come from the
// clock patterns that the settings compile into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/settings_fixture.h"
#include "patterns/pattern_store.h"
#include "patterns/section_builder.h"

namespace tarvo::test {
namespace {

using Strings = std::vector<std::string>;

constexpr std::uint32_t kExposure = 1u << 0;
constexpr std::uint32_t kCycle = 1u << 2;
constexpr std::uint32_t kDelayUnit = 1u << 4;
constexpr std::uint32_t kExposed = kExposure | kCycle;

// The settings of the started camera, taken as a sequencer head's, and a
// master-file section for them ("SINSIN": single scan, internal trigger, no
// binning): three pairs of exposure lines of a 10 us unit, a 30 us delay and
// 100 rows of 25 ns.
class SequencerHeadTimings : public StartedCamera {
 protected:
  void SetUp() override {
    StartedCamera::SetUp();
    AcqData& s = Settings();
    s.Vexa = 1;
    // The exposure unit is named for the A/D type and speed of the channel.
    s.HSSpeedIndex = 0;
    s.HSSpeedChannel[0] = 0;
    s.HSSpeeds[0] = 2.5f;
    s.ADChannels[0].ADType = "2E";

    PatternStore& store = TheLibrary().PatternData().SelectPatternCamera(0);
    TTrigger section;
    section.Name = "SINSIN";
    section.LoopBlocks.Append(
        LoopBlock({Block("EXP", {{"HS-EXP", "ExpTime", 0, kExposed, kExposure},
                                 {"HS-EXP", "ExpTime", 0, kExposed, kExposure}}),
                   Block("DLY", {{"DLY", "DelayA", 0, kDelayUnit | kCycle, kDelayUnit}}),
                   Block("ROWS", {{"ROW", "100", 0, kCycle}})}));
    section.LoopBlocks.Append(LoopBlock(
        {Block("EXPL", {{"EXP", "ExpTime", 0, kExposed, 0, kExposure},
                        {"EXP", "ExpTime", 0, kExposed, 0, kExposure}}),
         Block("DLYL", {{"DLY", "DelayB", 0, 0, 0, kCycle}}), Block("ROWSL", {{"ROWS", "1"}})}));
    section.LoopBlocks.Append(
        LoopBlock({Block("MAIN", {{"EXPL", "ExpTime", 0, kExposed, 0, kExposure},
                                  {"EXPL", "ExpTime", 0, kExposed, 0, kExposure},
                                  {"DLYL", "1"},
                                  {"ROWSL", "SeriesLength"}})}));
    store.Sections.Append(section);
    store.Patterns[0].Append(Pattern("HS-EXP2E2.5", {9, 8, 4, 3}));
    store.Patterns[0].Append(Pattern("DLY", {12, 8, 6, 4, 1, 1}));
    store.Patterns[0].Append(Pattern("ROW", {0}));

    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
    ASSERT_EQ(SetAccumulationCycleTime(0.0f), ST_SUCCESS);
    ASSERT_EQ(SetKineticCycleTime(0.0f), ST_SUCCESS);
  }

  void TearDown() override {
    FreePatternData(TheLibrary().PatternData().Store(0));
    Settings().Vexa = 0;  // the shut-down of this camera knows it as it was opened
    StartedCamera::TearDown();
  }
};

TEST_F(SequencerHeadTimings, ComeFromTheCompiledProgram) {
  ASSERT_EQ(SetExposureTime(0.0f), ST_SUCCESS);
  float exposure = 0, accumulate = 0, kinetic = 0;
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  // The shortest exposure is 8 unit passes (80 us); a cycle adds one delay
  // pass and the rows: 112.5 us, 120 us in whole 10 us ticks.
  EXPECT_FLOAT_EQ(exposure, 80e-6f);
  EXPECT_FLOAT_EQ(accumulate, 120e-6f);
  EXPECT_FLOAT_EQ(kinetic, 120e-6f);
  EXPECT_EQ(TheLibrary().PatternData().Store(0).ProgramTexts.size(), 3u);
}

// The counts of loop block 1 as the store holds them: the exposure pair, the
// delay, the rows.
Strings LoopBlockOneCounts() {
  Strings counts;
  for (const TBlock& block : TheLibrary().PatternData().Store(0).LoopBlocks.At(1)->Blocks) {
    for (const TLoopInst& line : block.Lines) counts.push_back(line.CountText);
  }
  return counts;
}

TEST_F(SequencerHeadTimings, AnExposureRefitKeepsTheCycleAsAsked) {
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);  // a kinetic series: its cycle is stretched
  ASSERT_EQ(SetKineticCycleTime(1e-3f), ST_SUCCESS);
  float exposure = 0, accumulate = 0, kinetic = 0;
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  ClearChanged();

  // 200 us: 20 passes, 5 x 2 x 2. The cycle is then 232.5 us, 240 us in
  // ticks, and 1 ms asks 760 us more: 26 delay passes on top of the one.
  ASSERT_EQ(SetExposureTime(2e-4f), ST_SUCCESS);
  EXPECT_EQ(LoopBlockOneCounts(), (Strings{"1", "4", "27", "100"}));
  EXPECT_EQ(TheLibrary().PatternData().Store(0).LastBuild, ProgramBuild::kBuilt);
  // The head has no program loader yet: the exposure goes with the next
  // preparation.
  EXPECT_TRUE(Changed());
}

// A head whose pattern files carry no channel names is timed by the patterns
// its set-up sends, named without the speed's and the amplifier's suffixes.
TEST_F(SequencerHeadTimings, AHeadWithoutChannelNamesIsTimedByItsUnsuffixedPatterns) {
  Settings().KolmMode = 1;
  Settings().OutputAmplifier = 1;
  TheLibrary().PatternData().Store(0).Patterns[0].Append(Pattern("HS-EXP", {9, 8, 4, 3}));
  ASSERT_EQ(SetExposureTime(0.0f), ST_SUCCESS);
  float exposure = 0, accumulate = 0, kinetic = 0;
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  EXPECT_FLOAT_EQ(exposure, 80e-6f);  // as with the suffixed unit above
  EXPECT_FLOAT_EQ(kinetic, 120e-6f);
}

TEST_F(SequencerHeadTimings, SettingsThatThePatternsCantRunHaveNone) {
  TheLibrary().PatternData().Store(0).Sections.Flush();
  ASSERT_EQ(SetExposureTime(0.5f), ST_SUCCESS);
  float exposure = 0, accumulate = 0, kinetic = 0;
  EXPECT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_INVALID_MODE);
}

}  // namespace
}  // namespace tarvo::test
