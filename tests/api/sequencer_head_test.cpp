// A head with the I2C sequencer end to end: started from its head record, it
// is given its program and delivers the pixels of the ramp scene in every
// read mode it has and every acquisition mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/library.h"
#include "api/ramp_cases.h"
#include "api/sequencer_head_fixture.h"
#include "settings/acq_data.h"

namespace tarvo::test {
namespace {

using SequencerHead = SequencerHeadCamera;

TEST_F(SequencerHead, StartsFromItsRecordAndIsGivenItsProgram) {
  int32_t width = 0, height = 0;
  ASSERT_EQ(GetDetector(&width, &height), ST_SUCCESS);
  EXPECT_EQ(width, kEmWidth);
  EXPECT_EQ(height, kEmHeight);
  // Until the caller sets an image area the head reads the whole sensor.
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.01f), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  std::vector<std::int32_t> image(static_cast<std::size_t>(kEmWidth * kEmHeight));
  ASSERT_EQ(GetAcquiredData(image.data(), static_cast<std::uint32_t>(image.size())), ST_SUCCESS);
  ExpectRampFrames(image, {RampArea{1, kEmWidth, 1, kEmHeight}}, 1, SingleExposure);
  const TarvoSimHeadState head = HeadState();
  EXPECT_GT(head.word_commits + head.block_downloads, 0u);
}

TEST_F(SequencerHead, ASecondAcquisitionWithTheSameSettingsSendsNoProgram) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  UseImage(RampArea{1, 64, 1, 32, 2, 2});
  ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  const TarvoSimHeadState before = HeadState();
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);  // unchanged, but marks the settings
  ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  const TarvoSimHeadState after = HeadState();
  EXPECT_EQ(after.word_commits, before.word_commits);
  EXPECT_EQ(after.instruction_commits, before.instruction_commits);
  EXPECT_EQ(after.block_downloads, before.block_downloads);
}

// ---- Read modes ----------------------------------------------------------------------

std::vector<ReadModeCase> ReadModeCases() {
  return {
      {"ImageWindowBinned2By4",
       [] {
         UseImage(RampArea{101, 400, 21, 120, 2, 4});
       },
       {RampArea{101, 400, 21, 120, 2, 4}}},
      {"ThreeTracksOfTenRows",
       [] {
         ASSERT_EQ(SetReadMode(1), ST_SUCCESS);
         int32_t bottom = 0, gap = 0;
         // 482 free rows: gap 160, rest 2, the first track 81 rows up.
         ASSERT_EQ(SetMultiTrack(3, 10, 0, &bottom, &gap), ST_SUCCESS);
         EXPECT_EQ(bottom, 82);
         EXPECT_EQ(gap, 160);
       },
       {RampArea{1, kEmWidth, 82, 91, 1, 10}, RampArea{1, kEmWidth, 252, 261, 1, 10},
        RampArea{1, kEmWidth, 422, 431, 1, 10}}},
      {"TwoRandomTracks",
       [] {
         ASSERT_EQ(SetReadMode(2), ST_SUCCESS);
         const int32_t pairs[] = {10, 20, 50, 60};
         ASSERT_EQ(SetRandomTracks(2, pairs), ST_SUCCESS);
       },
       {RampArea{1, kEmWidth, 10, 20, 1, 11}, RampArea{1, kEmWidth, 50, 60, 1, 11}}},
      {"FullVerticalBinning",
       [] { ASSERT_EQ(SetReadMode(0), ST_SUCCESS); },
       {RampArea{1, kEmWidth, 1, kEmHeight, 1, kEmHeight}}},
      {"SingleTrackOfElevenRows",
       [] {
         ASSERT_EQ(SetReadMode(3), ST_SUCCESS);
         ASSERT_EQ(SetSingleTrack(200, 11), ST_SUCCESS);
       },
       // Centre 200, 11 rows: rows 195 to 205.
       {RampArea{1, kEmWidth, 195, 205, 1, 11}}},
  };
}

class SequencerReadMode : public SequencerHeadCamera,
                          public ::testing::WithParamInterface<ReadModeCase> {};

TEST_P(SequencerReadMode, ReturnsTheRamp) {
  const ReadModeCase& mode = GetParam();
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  mode.configure();
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const auto n = static_cast<std::uint32_t>(PixelsOf(mode.areas));
  std::vector<int32_t> data(n);
  ASSERT_EQ(GetAcquiredData(data.data(), n), ST_SUCCESS);
  ExpectRampFrames(data, mode.areas, 1, SingleExposure);
}

INSTANTIATE_TEST_SUITE_P(ReadModes, SequencerReadMode, ::testing::ValuesIn(ReadModeCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---- Acquisition modes -----------------------------------------------------------------

const RampArea kWindow{1, 64, 1, 32, 2, 2};

std::vector<AcquisitionModeCase> AcquisitionModeCases() {
  return {
      {"AccumulateOfThree",
       [] {
         ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
         ASSERT_EQ(SetNumberAccumulations(3), ST_SUCCESS);
       },
       {kWindow},
       1,
       [](std::int32_t) {
         return std::pair{1, 3};
       }},
      {"KineticSeriesOfThree",
       [] {
         ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
         ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
       },
       {kWindow},
       3,
       [](std::int32_t f) {
         return std::pair{f + 1, f + 1};
       }},
      {"FrameTransferSeriesOfThree",
       [] {
         ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
         ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
         ASSERT_EQ(SetFrameTransferMode(1), ST_SUCCESS);
       },
       {kWindow},
       3,
       [](std::int32_t f) {
         return std::pair{f + 1, f + 1};
       }},
      {"FastKineticsImagesOfTwentyRows",
       [] {
         ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
         ASSERT_EQ(SetFastKinetics(20, 4, 0.01f, 4, 1, 1), ST_SUCCESS);
       },
       {RampArea{1, kEmWidth, 1, 20, 1, 1}},
       4,
       [](std::int32_t f) {
         return std::pair{f + 1, f + 1};
       }},
      // The exposed rows start at the offset; the ramp counts them from 1.
      {"FastKineticsAtAnOffsetOfFiveRows",
       [] {
         ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
         ASSERT_EQ(SetFastKineticsEx(20, 4, 0.01f, 4, 1, 1, 5), ST_SUCCESS);
       },
       {RampArea{1, kEmWidth, 1, 20, 1, 1}},
       4,
       [](std::int32_t f) {
         return std::pair{f + 1, f + 1};
       }},
  };
}

class SequencerAcquisitionMode : public SequencerHeadCamera,
                                 public ::testing::WithParamInterface<AcquisitionModeCase> {};

TEST_P(SequencerAcquisitionMode, ReturnsEachFrameOfItsExposures) {
  const AcquisitionModeCase& mode = GetParam();
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  UseImage(kWindow);
  mode.configure();
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const auto size = static_cast<std::uint32_t>(PixelsOf(mode.areas) * mode.frames);
  std::vector<int32_t> data(size);
  ASSERT_EQ(GetAcquiredData(data.data(), size), ST_SUCCESS);
  ExpectRampFrames(data, mode.areas, mode.frames, mode.exposures);
}

INSTANTIATE_TEST_SUITE_P(AcquisitionModes, SequencerAcquisitionMode,
                         ::testing::ValuesIn(AcquisitionModeCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---- Run till abort, exposure and gain ------------------------------------------------

// Image n of a run till abort over `window`: exposure n of the acquisition.
bool IsImage(const std::vector<std::int32_t>& got, const RampArea& window, std::int32_t n) {
  const std::vector<std::int64_t> expected = RampImage({window}, n, n);
  if (got.size() != expected.size()) return false;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != expected[i]) return false;
  }
  return true;
}

TEST_F(SequencerHead, RunsTillAbortImageAfterImage) {
  UseImage(kWindow);
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.0f), ST_SUCCESS);
  const auto n = static_cast<std::uint32_t>(kWindow.Pixels());
  std::vector<std::int32_t> image(n);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  WaitWatchdog watchdog(std::chrono::seconds(60));
  for (std::int32_t expected = 1; expected <= 40 && !watchdog.Fired();) {
    const TarvoStatus status = GetOldestImage(image.data(), n);
    if (status == ST_NO_NEW_DATA) {
      WaitForAcquisition();
      continue;
    }
    ASSERT_EQ(status, ST_SUCCESS);
    ASSERT_TRUE(IsImage(image, kWindow, expected)) << "image " << expected;
    ++expected;
  }
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
}

TEST_F(SequencerHead, ANewExposureGoesToTheHeadAtOnceWithoutTheWholeProgram) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  UseImage(kWindow);
  ASSERT_EQ(SetExposureTime(0.01f), ST_SUCCESS);
  ASSERT_EQ(PrepareAcquisition(), ST_SUCCESS);
  const TarvoSimHeadState before = HeadState();
  ASSERT_EQ(SetExposureTime(0.05f), ST_SUCCESS);
  const TarvoSimHeadState after = HeadState();
  EXPECT_GT(after.instruction_commits, before.instruction_commits);
  EXPECT_EQ(after.word_commits, before.word_commits);
  float exposure = 0, accumulate = 0, kinetic = 0;
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  EXPECT_NEAR(exposure, 0.05f, 0.001f);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  std::vector<std::int32_t> data(static_cast<std::size_t>(kWindow.Pixels()));
  ASSERT_EQ(GetAcquiredData(data.data(), static_cast<std::uint32_t>(data.size())), ST_SUCCESS);
  EXPECT_TRUE(IsImage(data, kWindow, 1));
}

TEST_F(SequencerHead, TheEMGainIsWrittenToTheHeadAndAFailedWriteIsAnswered) {
  EXPECT_EQ(SetEMCCDGain(-1), ST_ARG1_INVALID);
  std::uint8_t value[2] = {};
  ASSERT_EQ(SetEMCCDGain(55), ST_SUCCESS);
  // The head's calibration turns the gain into a code, and its output is on.
  ASSERT_EQ(tarvo_sim_head_converter(0, 0x0C, 0x0C, value), 1);
  EXPECT_EQ(value[0], 0x2F);
  EXPECT_EQ(value[1], 0xFF);
  ASSERT_EQ(tarvo_sim_head_converter(0, 0x0C, 0x04, value), 1);
  // Gain 0 switches the output off.
  ASSERT_EQ(SetEMCCDGain(0), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_head_converter(0, 0x0C, 0x0C, value), 1);
  EXPECT_EQ(value[0], 0x20);
  EXPECT_EQ(value[1], 0x00);

  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 1), 1);
  EXPECT_EQ(SetEMCCDGain(60), ST_I2C_NO_ACK);
  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 0), 1);
}

// The exposed rows of fast kinetics are read from `offset` rows above the
// bottom of the sensor and must stay on it: 10 rows fit from offset 0 to 502
// (rows 503 to 512). A refused offset is not stored.
TEST_F(SequencerHead, AFastKineticsOffsetThatTakesTheRowsOffTheSensorIsRefused) {
  UseImage(kWindow);
  ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
  struct Case {
    std::int32_t offset;
    TarvoStatus expected;
  };
  for (const Case c :
       {Case{-1, ST_ARG7_INVALID}, Case{-50, ST_ARG7_INVALID}, Case{503, ST_ARG7_INVALID},
        Case{kEmHeight, ST_ARG7_INVALID}, Case{0, ST_SUCCESS}, Case{502, ST_SUCCESS}}) {
    EXPECT_EQ(SetFastKineticsEx(10, 2, 0.01f, 4, 1, 1, c.offset), c.expected) << c.offset;
  }
  EXPECT_EQ(TheLibrary().Slot(0).settings->FKOffset, 502);
  EXPECT_EQ(PrepareAcquisition(), ST_SUCCESS);
}

// The fast-kinetics exposure is that of the program the settings compile into,
// asked before anything is prepared: the same as once the head has it.
TEST_F(SequencerHead, TheFastKineticsExposureIsThatOfTheSettingsProgram) {
  UseImage(kWindow);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));  // the head runs an image program
  ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
  ASSERT_EQ(SetFastKineticsEx(20, 4, 1e-7f, 4, 1, 1, 0), ST_SUCCESS);
  float asked = 0.0f;
  ASSERT_EQ(GetFKExposureTime(&asked), ST_SUCCESS);
  ASSERT_EQ(PrepareAcquisition(), ST_SUCCESS);
  float prepared = 0.0f;
  ASSERT_EQ(GetFKExposureTime(&prepared), ST_SUCCESS);
  EXPECT_GT(prepared, 1e-7f);  // the program's shortest exposure
  EXPECT_FLOAT_EQ(asked, prepared);
}

// ---- Set-ups the head's program can't run ------------------------------------------

TEST_F(SequencerHead, FrameTransferWaitingForMoreFramesThanTheProgramMakesIsRefused) {
  UseImage(kWindow);
  // From a kinetic series the program makes one frame per image, so the
  // images can't be accumulations; from an accumulation, one image only.
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(2), ST_SUCCESS);
  ASSERT_EQ(SetNumberAccumulations(2), ST_SUCCESS);
  ASSERT_EQ(SetFrameTransferMode(1), ST_SUCCESS);
  EXPECT_EQ(PrepareAcquisition(), ST_INVALID_MODE);
  ASSERT_EQ(SetNumberAccumulations(1), ST_SUCCESS);
  EXPECT_EQ(PrepareAcquisition(), ST_SUCCESS);
}

TEST_F(SequencerHead, AProgramForOtherPixelsThanTheBuffersIsRefused) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(1), ST_SUCCESS);
  int32_t bottom = 0, gap = 0;
  ASSERT_EQ(SetMultiTrack(3, 10, 0, &bottom, &gap), ST_SUCCESS);
  ASSERT_EQ(PrepareAcquisition(), ST_SUCCESS);
  // A head whose program would read tracks narrower than the sensor.
  TheLibrary().Slot(0).settings->HeadWidth = kEmWidth / 2;
  ASSERT_EQ(SetMultiTrack(2, 10, 0, &bottom, &gap), ST_SUCCESS);
  EXPECT_EQ(PrepareAcquisition(), ST_INVALID_MODE);
}

}  // namespace
}  // namespace tarvo::test
