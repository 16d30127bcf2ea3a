// The read-out area builders. Expected areas are worked out by hand from the
// layout rules; an area is written {left, top, right, bottom, vbin, hbin}.
#include "settings/readout_areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

using Areas = std::vector<ReadoutArea>;

// Written left, top, right, bottom, in the order of an area. Rows count from 1 at the bottom, so
// top is the larger number.
const SensorRect kSensor{1, 256, 1024, 1};

struct LayoutCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  std::string name;
  TrackLayout layout;
  Areas expected;
};

class MakeReadoutAreasTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MakeReadoutAreasTest, GivesTheAreasOfTheLayout) {
  EXPECT_EQ(MakeReadoutAreas(GetParam().layout, kSensor), GetParam().expected);
}

// Tracks of 10 rows with a gap of 75 repeat every 85 rows: 38, 123, 208. An offset of -5 moves
// them all down by five. Four tracks of 64 fill the 256 rows, so one area with bins of 64 does for
// all. A single track of 20 on row 128 covers 119 to 138. In the image window, 32 bins of 3 from
// column 3 end at 98, and 11 bins of 4 from row 5 end at 48.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MakeReadoutAreasTest,
    ::testing::Values(
        // 256 - 30 = 226 free rows: gap 75, rest 1; the first track starts 37 rows up.
        LayoutCase{
            "ThreeTracksSpreadEvenly",
            {.ReadMode = read_mode::kMultiTrack, .Height = 10, .Count = 3},
            {{1, 47, 1024, 38, 10, 1}, {1, 132, 1024, 123, 10, 1}, {1, 217, 1024, 208, 10, 1}}},
        LayoutCase{
            "TracksMovedByTheOffset",
            {.ReadMode = read_mode::kMultiTrack, .Height = 10, .Count = 3, .Offset = -5},
            {{1, 42, 1024, 33, 10, 1}, {1, 127, 1024, 118, 10, 1}, {1, 212, 1024, 203, 10, 1}}},
        LayoutCase{"TouchingTracksAreOneAreaOfTrackBins",
                   {.ReadMode = read_mode::kMultiTrack, .Height = 64, .Count = 4},
                   {{1, 256, 1024, 1, 64, 1}}},
        LayoutCase{"TracksThatDoNotFitGiveNothing",
                   {.ReadMode = read_mode::kMultiTrack, .Height = 100, .Count = 3},
                   {}},
        LayoutCase{"NoTracksGiveNothing",
                   {.ReadMode = read_mode::kMultiTrack, .Height = 10, .Count = 0},
                   {}},
        LayoutCase{"SingleTrackCentredOnItsRow",
                   {.ReadMode = read_mode::kSingleTrack, .Height = 20, .Offset = 128},
                   {{1, 138, 1024, 119, 20, 1}}},
        // 1024 columns hold 341 bins of 3: the last column read is 1023.
        LayoutCase{"FullVerticalBinningRoundsTheRightColumn",
                   {.ReadMode = read_mode::kFullVerticalBinning, .HBin = 3},
                   {{1, 256, 1023, 1, 256, 3}}},
        // Columns 3..100 hold 32 bins of 3, rows 5..50 eleven bins of 4.
        LayoutCase{
            "ImageWindowRoundedToWholeBins",
            {.ReadMode = read_mode::kImage, .Height = 4, .HBin = 3, .Window = {3, 100, 5, 50}},
            {{3, 48, 98, 5, 4, 3}}},
        LayoutCase{"ReversedImageWindowIsTheWholeSensor",
                   {.ReadMode = read_mode::kImage, .Height = 1, .Window = {10, 5, 1, 256}},
                   {{1, 256, 1024, 1, 1, 1}}},
        LayoutCase{"ImageBinTallerThanTheWindowGivesNothing",
                   {.ReadMode = read_mode::kImage, .Height = 8, .Window = {1, 10, 1, 4}},
                   {}},
        LayoutCase{"RandomTrackModeIsNotALayout", {.ReadMode = read_mode::kRandomTrack}, {}}),
    [](const auto& param) { return param.param.name; });

TEST(BuildTrackLayoutTest, RoundsTheRightColumnFromTheLeftOne) {
  // The left column is 11 here; with a left column of 1 the two ways of rounding would agree.
  const SensorRect part{11, 100, 110, 1};
  const TrackLayout fvb{.ReadMode = read_mode::kFullVerticalBinning, .HBin = 3};
  // Over columns 11..110: 33 bins end at 109; counted from column 1 they end at 108.
  EXPECT_EQ(BuildTrackLayout(fvb, part), (Areas{{11, 100, 109, 1, 100, 3}}));
  // 110 / 3 gives 36 whole bins, so the right column is 108. The two builders cannot stand in for
  // each other on a part of the sensor.
  EXPECT_EQ(MakeReadoutAreas(fvb, part), (Areas{{11, 100, 108, 1, 100, 3}}));
}

TEST(BuildTrackAreasTest, OneSectionOfRowsInFullBinningAndImageModes) {
  const SensorRect part{1, 100, 50, 1};
  // Height 5 and offset 10 give rows 11 to 15. Full binning takes the height as its vertical bin
  // and ignores the last argument; image mode below uses that argument.
  EXPECT_EQ(BuildTrackAreas(read_mode::kFullVerticalBinning, 5, 1, 10, part, 2, 1),
            (Areas{{1, 15, 50, 11, 5, 2}}));
  EXPECT_EQ(BuildTrackAreas(read_mode::kImage, 5, 1, 10, part, 1, 1),
            (Areas{{1, 15, 50, 11, 1, 1}}));
  // For several tracks the result must equal that of the general layout, so the rules for gaps are
  // the same.
  EXPECT_EQ(BuildTrackAreas(read_mode::kMultiTrack, 10, 2, 0, part, 1, 1),
            BuildTrackLayout({.ReadMode = read_mode::kMultiTrack, .Height = 10, .Count = 2}, part));
  EXPECT_TRUE(BuildTrackAreas(read_mode::kSingleTrack, 5, 1, 0, part, 1, 1).empty());
}

TEST(TrackAreaCountTest, CountsTracksOnlyWhenRowsLieBetweenThem) {
  // 3 x 10 rows leave gaps, so there are three areas. 4 x 64 = 256 fills the rows and makes one
  // area; 3 x 100 = 300 does not fit and gives 0.
  EXPECT_EQ(TrackAreaCount(10, 3, 256, 1), 3);
  EXPECT_EQ(TrackAreaCount(64, 4, 256, 1), 1);
  EXPECT_EQ(TrackAreaCount(100, 3, 256, 1), 0);
}

TEST(MakeFastKineticsAreaTest, TheExposedBottomRows) {
  // Full binning makes one bin of the 10 exposed rows and ignores the vertical bin of 2, which the
  // image mode uses.
  EXPECT_EQ(MakeFastKineticsArea(read_mode::kFullVerticalBinning, 10, kSensor, 1, 2),
            (Areas{{1, 10, 1024, 1, 10, 1}}));
  EXPECT_EQ(MakeFastKineticsArea(read_mode::kImage, 10, kSensor, 1, 2),
            (Areas{{1, 10, 1024, 1, 2, 1}}));
  EXPECT_TRUE(MakeFastKineticsArea(read_mode::kMultiTrack, 10, kSensor, 1, 1).empty());
}

TEST(MakeRandomTrackAreasTest, AdjacentTracksJoinOnlyWhenAsked) {
  // Pairs of first and last row. Rows 1 to 10 and 11 to 20 touch; 40 to 49 stands alone.
  const std::vector<std::int32_t> pairs{1, 10, 11, 20, 40, 49};
  // The joined area spans rows 1 to 20 but keeps bins of 10, so it still yields two tracks.
  EXPECT_EQ(MakeRandomTrackAreas(pairs, 1, 1024, 3, true),
            (Areas{{1, 20, 1023, 1, 10, 3}, {1, 49, 1023, 40, 10, 3}}));
  EXPECT_EQ(MakeRandomTrackAreas(pairs, 1, 1024, 1, false),
            (Areas{{1, 10, 1024, 1, 10, 1}, {1, 20, 1024, 11, 10, 1}, {1, 49, 1024, 40, 10, 1}}));
}

TEST(PixelCountTest, WidthTimesHeightOverTheBinning) {
  // Four touching tracks of 64 rows give 4 x 1024 pixels; 341 bins of 3 over 256 rows, one row.
  EXPECT_EQ(PixelCount(Areas{{1, 256, 1024, 1, 64, 1}}), 4096);
  // The second area is 96 columns / 3 = 32 by 44 rows / 4 = 11, which makes 352 and a total of
  // 693.
  EXPECT_EQ(PixelCount(Areas{{1, 256, 1023, 1, 256, 3}, {3, 48, 98, 5, 4, 3}}), 341 + 32 * 11);
  // A vertical bin of 0 counts as no pixels instead of dividing by zero.
  EXPECT_EQ(PixelCount(ReadoutArea{1, 10, 10, 1, 0, 1}), 0);
}

class BuildReadoutAreasTest : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so every test starts from the defaults.
  AcqData settings;  // a 1024 x 256 sensor
};

TEST_F(BuildReadoutAreasTest, FastKineticsTakesItsOwnGeometryWhateverTheReadMode) {
  settings.AcqMode = acq_mode::kFastKinetics;
  // Set to another mode on purpose: FKReadMode must decide, not this.
  settings.ReadMode = read_mode::kSingleTrack;
  settings.FKReadMode = read_mode::kImage;
  settings.FKExposedRows = 16;
  settings.FKVBin = 4;
  ASSERT_TRUE(BuildReadoutAreas(settings));
  EXPECT_EQ(settings.ReadoutAreas, (Areas{{1, 16, 1024, 1, 4, 1}}));
  EXPECT_EQ(settings.NumberReadoutAreas, 1);
}

TEST_F(BuildReadoutAreasTest, MultiTrackOverTheCustomSize) {
  settings.ReadMode = read_mode::kMultiTrack;
  settings.CustomSizeMode = 255;
  settings.CustomWidth = 100;
  settings.CustomHeight = 35;
  settings.MultiTrackNumber = 3;
  settings.MultiTrackHeight = 5;
  // 20 free rows of 35: gap 6, rest 2, the first track 3 + 1 rows up.
  ASSERT_TRUE(BuildReadoutAreas(settings));
  // The first track starts at row 5, and 5 rows plus a gap of 6 put the next ones at 16 and 27.
  EXPECT_EQ(settings.ReadoutAreas,
            (Areas{{1, 9, 100, 5, 5, 1}, {1, 20, 100, 16, 5, 1}, {1, 31, 100, 27, 5, 1}}));
}

TEST_F(BuildReadoutAreasTest, ListsOfRandomTracksAndComplexImagesAreCopied) {
  settings.RandomTracks = {{1, 10, 1024, 1, 10, 1}, {1, 30, 1024, 21, 10, 1}};
  // The count decides, not the length of the list: the second track is left out.
  settings.NumberRandomTracks = 1;
  settings.ReadMode = read_mode::kRandomTrack;
  ASSERT_TRUE(BuildReadoutAreas(settings));
  EXPECT_EQ(settings.ReadoutAreas, (Areas{{1, 10, 1024, 1, 10, 1}}));

  const Areas complex{{5, 20, 100, 11, 2, 2}, {5, 60, 100, 41, 4, 2}};
  settings.ReadMode = read_mode::kComplexImage;
  settings.ComplexImageAreas = complex;
  ASSERT_TRUE(BuildReadoutAreas(settings));
  EXPECT_EQ(settings.ReadoutAreas, complex);
}

TEST_F(BuildReadoutAreasTest, AListOffTheSensorIsLeftEmpty) {
  // A track centred where the sensor has no rows any more.
  settings.ReadMode = read_mode::kSingleTrack;
  settings.SingleTrackCentre = 250;
  // 20 rows around row 250 would be 241 to 260, past the top row 256.
  settings.SingleTrackHeight = 20;
  // The call still succeeds, so a caller has to look at the number of areas as well as at the
  // result.
  ASSERT_TRUE(BuildReadoutAreas(settings));
  EXPECT_TRUE(settings.ReadoutAreas.empty());
  EXPECT_EQ(settings.NumberReadoutAreas, 0);
}

TEST_F(BuildReadoutAreasTest, UnknownReadModeGivesNoList) {
  // A list left from an earlier call, which must be gone even though the build fails.
  settings.ReadoutAreas = {{1, 1, 1, 1, 1, 1}};
  settings.ReadMode = 6;
  EXPECT_FALSE(BuildReadoutAreas(settings));
  EXPECT_TRUE(settings.ReadoutAreas.empty());
}

}  // namespace
}  // namespace tarvo
