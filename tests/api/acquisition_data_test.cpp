// Every read mode and every acquisition mode returns the ramp scene's pixels,
// as 32-bit, 16-bit and float data, checked against a hand calculation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/acquisition_fixture.h"
#include "api/ramp_cases.h"

namespace tarvo::test {
namespace {

// ---- Read modes ------------------------------------------------------------------

std::vector<ReadModeCase> ReadModeCases() {
  // Each case has a name, the calls that set the mode, and the areas expected back in the order of
  // the data. An area is given as first and last column, first and last row, then horizontal and
  // vertical binning. The calls run inside the test, once the camera is ready. The names become
  // part of the test names, so they must be unique and hold only letters, digits and underscores.
  return {
      {"FullVerticalBinningBy3",
       [] {
         // The 341 full bins cover columns 1 to 1023, and all rows add up to one value per bin.
         ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
         ASSERT_EQ(SetFVBHBin(3), ST_SUCCESS);
       },
       // 1024 columns in bins of 3: the last column is left out.
       {RampArea{1, 1023, 1, kHeight, 3, kHeight}}},
      {"ThreeTracksOfTenRowsBinnedBy2",
       [] {
         ASSERT_EQ(SetReadMode(1), ST_SUCCESS);
         int32_t bottom = 0;
         int32_t gap = 0;
         ASSERT_EQ(SetMultiTrack(3, 10, 0, &bottom, &gap), ST_SUCCESS);
         // 226 free rows: gap 75, rest 1, the first track 37 rows up.
         EXPECT_EQ(bottom, 38);
         // Ten rows of track and 75 of gap put the tracks 85 rows apart, so they start at rows 38,
         // 123 and 208.
         EXPECT_EQ(gap, 75);
         ASSERT_EQ(SetMultiTrackHBin(2), ST_SUCCESS);
       },
       {RampArea{1, kWidth, 38, 47, 2, 10}, RampArea{1, kWidth, 123, 132, 2, 10},
        RampArea{1, kWidth, 208, 217, 2, 10}}},
      {"TwoRandomTracksBinnedBy4",
       [] {
         ASSERT_EQ(SetReadMode(2), ST_SUCCESS);
         // Each pair names the first and last row, both included: 10 to 20 is 11 rows, hence the
         // vertical binning of 11 below.
         const int32_t pairs[] = {10, 20, 50, 60};
         ASSERT_EQ(SetRandomTracks(2, pairs), ST_SUCCESS);
         ASSERT_EQ(SetCustomTrackHBin(4), ST_SUCCESS);
       },
       {RampArea{1, kWidth, 10, 20, 4, 11}, RampArea{1, kWidth, 50, 60, 4, 11}}},
      {"SingleTrackOfTwentyRowsBinnedBy4",
       [] {
         ASSERT_EQ(SetReadMode(3), ST_SUCCESS);
         // An even height has no middle row: nine rows have lower numbers than the centre row and
         // ten have higher ones.
         ASSERT_EQ(SetSingleTrack(128, 20), ST_SUCCESS);
         ASSERT_EQ(SetSingleTrackHBin(4), ST_SUCCESS);
       },
       // Centre 128, 20 rows: rows 119 to 138.
       {RampArea{1, kWidth, 119, 138, 4, 20}}},
      {"ImageWindowBinned2By4",
       [] {
         ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
         // Binning comes first here, then columns, then rows. 300 columns by 2 and 100 rows by 4
         // give 150 x 25 = 3750 values.
         ASSERT_EQ(SetImage(2, 4, 101, 400, 21, 120), ST_SUCCESS);
       },
       {RampArea{101, 400, 21, 120, 2, 4}}},
      {"TwoComplexAreasBinned2By4",
       [] {
         // Each area: first row, first column, last row, last column, hbin, vbin.
         const int32_t areas[] = {1, 101, 40, 300, 2, 4, 60, 101, 99, 300, 2, 4};
         // The areas are set before the read mode here, the reverse of the cases above. Each gives
         // 100 x 10 values, so 2000 in all.
         ASSERT_EQ(SetComplexImage(2, areas), ST_SUCCESS);
         ASSERT_EQ(SetReadMode(5), ST_SUCCESS);
       },
       {RampArea{101, 300, 1, 40, 2, 4}, RampArea{101, 300, 60, 99, 2, 4}}},
  };
}

class EveryReadMode : public AcquiringCamera, public ::testing::WithParamInterface<ReadModeCase> {};

// One acquisition is read three times, so this also shows that a read leaves the data in place for
// the next.
TEST_P(EveryReadMode, ReturnsTheRampAs32And16BitAndFloatData) {
  const ReadModeCase& mode = GetParam();
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  mode.configure();
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));

  // The reads need the exact size, so it is added up over all areas of the case.
  const auto n = static_cast<std::uint32_t>(PixelsOf(mode.areas));
  std::vector<int32_t> data(n);
  ASSERT_EQ(GetAcquiredData(data.data(), n), ST_SUCCESS);
  ExpectRampFrames(data, mode.areas, 1, SingleExposure);

  std::vector<uint16_t> data16(n);
  ASSERT_EQ(GetAcquiredData16(data16.data(), n), ST_SUCCESS);
  // 0xFFFF is the largest value a 16-bit pixel can hold; the 32-bit and float checks need no such
  // bound.
  ExpectRampFrames(data16, mode.areas, 1, SingleExposure, 0xFFFF);

  std::vector<float> floats(n);
  ASSERT_EQ(GetAcquiredFloatData(floats.data(), n), ST_SUCCESS);
  ExpectRampFrames(floats, mode.areas, 1, SingleExposure);
}

INSTANTIATE_TEST_SUITE_P(ReadModes, EveryReadMode, ::testing::ValuesIn(ReadModeCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---- Acquisition modes -------------------------------------------------------------

// A small window, binned, so that a series stays small.
const RampArea kWindow{1, 64, 1, 32, 2, 2};

// Binned 2 by 2, the window gives 32 x 16 = 512 values a frame.
void UseWindow() { UseImage(kWindow); }

// Beside name, set-up and areas, a case gives the number of frames and a function from the frame
// index, counted from 0, to the first and last exposure summed in that frame, counted from 1.
std::vector<AcquisitionModeCase> AcquisitionModeCases() {
  return {
      {"SingleScan",
       [] { ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS); },
       {kWindow},
       1,
       [](std::int32_t) {
         return std::pair{1, 1};
       }},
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
      {"KineticSeriesOfFourWithTwoAccumulations",
       [] {
         ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
         ASSERT_EQ(SetNumberKinetics(4), ST_SUCCESS);
         ASSERT_EQ(SetNumberAccumulations(2), ST_SUCCESS);
       },
       {kWindow},
       4,
       [](std::int32_t f) {
         // Eight exposures in all: frame 0 sums 1 and 2, frame 3 sums 7 and 8.
         return std::pair{2 * f + 1, 2 * f + 2};
       }},
      {"FrameTransferSeriesOfThree",
       [] {
         ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
         ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
         // Frame transfer must not change which exposure ends up in which frame, so the
         // expectation is that of a plain series.
         ASSERT_EQ(SetFrameTransferMode(1), ST_SUCCESS);
       },
       {kWindow},
       3,
       [](std::int32_t f) {
         return std::pair{f + 1, f + 1};
       }},
      {"FrameTransferAccumulateOfTwo",
       [] {
         ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
         ASSERT_EQ(SetNumberAccumulations(2), ST_SUCCESS);
         ASSERT_EQ(SetFrameTransferMode(1), ST_SUCCESS);
       },
       {kWindow},
       1,
       [](std::int32_t) {
         return std::pair{1, 2};
       }},
      {"FastKineticsImagesOfTwentyRows",
       [] {
         ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
         // Twenty rows, four sub-images, read as an image without binning. These settings replace
         // the window, so the full width comes back: 1024 x 20 values a sub-image.
         ASSERT_EQ(SetFastKinetics(20, 4, 0.01f, 4, 1, 1), ST_SUCCESS);
       },
       // Only the exposed rows are lit, counted from row 1; sub-image s is exposure s.
       {RampArea{1, kWidth, 1, 20, 1, 1}},
       4,
       [](std::int32_t f) {
         return std::pair{f + 1, f + 1};
       }},
      {"FastKineticsBinnedToOneRow",
       [] {
         ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
         // The fourth argument is now 0, and the 20 rows of each sub-image are summed into one:
         // 1024 values each, 4096 in all.
         ASSERT_EQ(SetFastKinetics(20, 4, 0.01f, 0, 1, 1), ST_SUCCESS);
       },
       {RampArea{1, kWidth, 1, 20, 1, 20}},
       4,
       [](std::int32_t f) {
         return std::pair{f + 1, f + 1};
       }},
      {"SeriesDroppingItsFirstFrame",
       [] {
         ASSERT_EQ(SetAcquisitionMode(9), ST_SUCCESS);
         ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
       },
       // The head takes one frame more than asked for; the first is not returned.
       {kWindow},
       3,
       [](std::int32_t f) {
         // The three frames returned are exposures 2, 3 and 4.
         return std::pair{f + 2, f + 2};
       }},
  };
}

class EveryAcquisitionMode : public AcquiringCamera,
                             public ::testing::WithParamInterface<AcquisitionModeCase> {};

TEST_P(EveryAcquisitionMode, ReturnsEachFrameOfItsExposures) {
  const AcquisitionModeCase& mode = GetParam();
  // The window is set before the case's own calls, so that the fast kinetics cases can put their
  // own area in its place.
  UseWindow();
  mode.configure();
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));

  // All frames are read in one call, one after another: the kinetic series needs 4 x 512 = 2048
  // values.
  const auto size = static_cast<std::uint32_t>(PixelsOf(mode.areas) * mode.frames);
  std::vector<int32_t> data(size);
  ASSERT_EQ(GetAcquiredData(data.data(), size), ST_SUCCESS);
  ExpectRampFrames(data, mode.areas, mode.frames, mode.exposures);

  std::vector<uint16_t> data16(size);
  ASSERT_EQ(GetAcquiredData16(data16.data(), size), ST_SUCCESS);
  ExpectRampFrames(data16, mode.areas, mode.frames, mode.exposures, 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(AcquisitionModes, EveryAcquisitionMode,
                         ::testing::ValuesIn(AcquisitionModeCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---- Float data with background and reference -----------------------------------------

class FloatData : public AcquiringCamera {
 protected:
  void SetUp() override {
    AcquiringCamera::SetUp();
    UseWindow();
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  }
  static std::vector<std::int64_t> Ramp() { return RampImage({kWindow}, 1, 1); }
  // The values repeat 0 to 6 along the frame. Neighbouring pixels differ, so a background applied
  // at the wrong pixel would show, which a constant one would hide.
  static std::vector<int32_t> Background() {
    std::vector<int32_t> background(static_cast<std::size_t>(kWindow.Pixels()));
    for (std::size_t i = 0; i < background.size(); ++i) background[i] = static_cast<int32_t>(i % 7);
    return background;
  }
  // Uses EXPECT because the ASSERT macros work only in functions returning void. After a failure
  // the vector still has its full size, so the callers can index it.
  std::vector<float> AcquireFloats() {
    EXPECT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
    std::vector<float> floats(static_cast<std::size_t>(kWindow.Pixels()));
    EXPECT_EQ(GetAcquiredFloatData(floats.data(), static_cast<uint32_t>(floats.size())),
              ST_SUCCESS);
    return floats;
  }
};

TEST_F(FloatData, BackgroundCorrectedDataSubtractTheBackground) {
  std::vector<int32_t> background = Background();
  ASSERT_EQ(SetBackground(background.data(), static_cast<uint32_t>(background.size())), ST_SUCCESS);
  ASSERT_EQ(SetDataType(2), ST_SUCCESS);
  std::vector<float> floats = AcquireFloats();
  std::vector<std::int64_t> ramp = Ramp();
  for (std::size_t i = 0; i < floats.size(); ++i) {
    // Compared without a tolerance, as both terms are whole numbers. Pixel 8, for example, has
    // background 1 and must read one below the ramp.
    ASSERT_EQ(floats[i], static_cast<float>(ramp[i] - background[i])) << i;
  }
}

TEST_F(FloatData, BackgroundAcquisitionBecomesTheBackground) {
  ASSERT_EQ(SetAcquisitionType(1), ST_SUCCESS);
  // The returned floats are not needed; what counts is that this acquisition is stored as the
  // background without a call to SetBackground.
  AcquireFloats();
  std::vector<int32_t> stored(static_cast<std::size_t>(kWindow.Pixels()));
  ASSERT_EQ(GetBackground(stored.data(), static_cast<uint32_t>(stored.size())), ST_SUCCESS);
  std::vector<std::int64_t> ramp = Ramp();
  for (std::size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], ramp[i]) << i;
}

// The reference frame is the background-corrected reference acquisition; the
// same scene again then reflects 100 % wherever the reference is not 0.
TEST_F(FloatData, ReferenceAcquisitionIsWhatLaterDataAreMeasuredAgainst) {
  std::vector<int32_t> background = Background();
  ASSERT_EQ(SetBackground(background.data(), static_cast<uint32_t>(background.size())), ST_SUCCESS);
  ASSERT_EQ(SetAcquisitionType(2), ST_SUCCESS);
  std::vector<float> counts = AcquireFloats();
  std::vector<std::int64_t> ramp = Ramp();
  // The data of the reference acquisition itself come back uncorrected, although the background is
  // taken off the stored reference.
  for (std::size_t i = 0; i < counts.size(); ++i) ASSERT_EQ(counts[i], ramp[i]) << i;

  // Back to a plain acquisition, so that the next scan is measured against the reference.
  ASSERT_EQ(SetAcquisitionType(0), ST_SUCCESS);
  ASSERT_EQ(SetDataType(4), ST_SUCCESS);
  std::vector<float> reflectance = AcquireFloats();
  for (std::size_t i = 0; i < reflectance.size(); ++i) {
    // The reference is ramp less background. Where both are 5 it is 0, and the answer must be 0
    // instead of a division by zero; with 5 and 2 it is 3 against 3, so 100.
    const bool referenceIsZero = ramp[i] == background[i];
    ASSERT_EQ(reflectance[i], referenceIsZero ? 0.0f : 100.0f) << i;
  }
}

TEST_F(FloatData, DataTypeNeedingAFrameOfAnotherSizeIsRefused) {
  ASSERT_EQ(SetDataType(2), ST_SUCCESS);
  EXPECT_EQ(PrepareAcquisition(), ST_SIZE_MISMATCH);  // no background at all
  std::vector<int32_t> tooShort(10, 0);
  // A background of any length is accepted here; its size is compared with the frame only when the
  // acquisition is prepared.
  ASSERT_EQ(SetBackground(tooShort.data(), 10), ST_SUCCESS);
  EXPECT_EQ(PrepareAcquisition(), ST_SIZE_MISMATCH);
  std::vector<int32_t> background = Background();
  ASSERT_EQ(SetBackground(background.data(), static_cast<uint32_t>(background.size())), ST_SUCCESS);
  // With 512 values the sizes agree, and the refused preparations before it leave nothing behind
  // that stops this one.
  EXPECT_EQ(PrepareAcquisition(), ST_SUCCESS);
}

}  // namespace
}  // namespace tarvo::test
