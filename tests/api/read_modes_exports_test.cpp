// The read-mode exports on a started pci-classic camera (1024 x 256): the
// geometry they accept and the read-out areas that follow from it. Areas are
// written {left, top, right, bottom, vbin, hbin}; the expected ones are worked
// out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "api/camera_settings.h"
#include "api/settings_fixture.h"
#include "settings/readout_areas.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

using Areas = std::vector<ReadoutArea>;

constexpr std::uint32_t kShutterCommand = 22;

// One call that must be refused. The call is held as a function so that building the table runs
// nothing; the test first copies the settings and then makes the calls one by one. The name only
// labels a failure.
struct Refusal {
  std::string name;
  std::function<TarvoStatus()> call;
  TarvoStatus expected;
};

// Adds one step to the started camera: turning the stored geometry into areas for a given read
// mode.
class ReadModeExports : public StartedCamera {
 protected:
  // Selects the mode through the export, builds the areas from the current settings and returns a
  // copy, so a later call cannot change an earlier result. The checks are EXPECT because the fatal
  // ASSERT forms need a function that returns void; after a failure the areas are still returned
  // and compared.
  Areas AreasOfReadMode(int32_t mode) {
    EXPECT_EQ(SetReadMode(mode), ST_SUCCESS);
    EXPECT_TRUE(BuildReadoutAreas(Settings()));
    return Settings().ReadoutAreas;
  }
};

// The status names the argument at fault, so each row breaks one rule and keeps the arguments
// before it valid. Single track 250 of height 20 would cover rows 241 to 260, above row 256, and
// centre 5 would start at row -4; both are blamed on the height, argument 2.
TEST_F(ReadModeExports, InvalidGeometryAnswersItsPositionAndStoresNothing) {
  int32_t bottom = 0, gap = 0;
  // Both tracks claim row 10.
  const int32_t overlapping[] = {1, 10, 10, 20};
  // The tracks touch at rows 10 and 11 but are 10 and 5 rows high, so they cannot be joined into
  // one area with a single vertical binning.
  const int32_t touchingUnequal[] = {1, 10, 11, 15};
  const int32_t descending[] = {20, 30, 1, 10};
  const int32_t offSensor[] = {250, 260};
  const int32_t oneTrack[] = {1, 10};
  // Complex images: first row, first column, last row, last column, hbin, vbin.
  const int32_t columnsDiffer[] = {1, 1, 10, 100, 1, 1, 20, 2, 30, 100, 1, 1};
  // Rows 1 to 10 are followed directly by row 11, with no unread row between the areas.
  const int32_t noFreeRow[] = {1, 1, 10, 100, 1, 1, 11, 1, 20, 100, 1, 1};
  // Also serves the rows with 0 and 31 areas. Those expect the first argument to be blamed, so the
  // count has to be checked before the values; 31 areas would need 186 values and this array has
  // six.
  const int32_t zeroBinning[] = {1, 1, 10, 100, 0, 1};
  // 99 columns do not divide into bins of 2.
  const int32_t oddWidth[] = {1, 1, 10, 99, 2, 1};
  const int32_t reversedColumns[] = {1, 100, 10, 1, 1, 1};
  const std::vector<Refusal> refusals = {
      {"read mode 6", [] { return SetReadMode(6); }, ST_ARG1_INVALID},
      {"read mode -1", [] { return SetReadMode(-1); }, ST_ARG1_INVALID},
      {"no tracks", [&] { return SetMultiTrack(0, 10, 0, &bottom, &gap); }, ST_ARG1_INVALID},
      {"tracks too tall", [&] { return SetMultiTrack(3, 90, 0, &bottom, &gap); }, ST_ARG2_INVALID},
      // 3 tracks of 10 leave a gap of 75 and a rest of 1: offsets up to 38.
      {"offset", [&] { return SetMultiTrack(3, 10, 39, &bottom, &gap); }, ST_ARG3_INVALID},
      {"bottom null", [&] { return SetMultiTrack(3, 10, 0, nullptr, &gap); }, ST_ARG4_INVALID},
      {"gap null", [&] { return SetMultiTrack(3, 10, 0, &bottom, nullptr); }, ST_ARG5_INVALID},
      {"centre 0", [] { return SetSingleTrack(0, 10); }, ST_ARG1_INVALID},
      {"track over the top", [] { return SetSingleTrack(250, 20); }, ST_ARG2_INVALID},
      {"track below row 1", [] { return SetSingleTrack(5, 20); }, ST_ARG2_INVALID},
      {"binning 65", [] { return SetFVBHBin(65); }, ST_ARG1_INVALID},
      {"binning 0", [] { return SetCustomTrackHBin(0); }, ST_ARG1_INVALID},
      {"image hbin 17", [] { return SetFullImage(17, 1); }, ST_ARG1_INVALID},
      {"image vbin 257", [] { return SetFullImage(1, 257); }, ST_ARG2_INVALID},
      {"last column before first", [] { return SetImage(1, 1, 10, 9, 1, 256); }, ST_ARG4_INVALID},
      {"last row beyond", [] { return SetImage(1, 1, 1, 1024, 1, 257); }, ST_ARG6_INVALID},
      // 1023 columns are no whole number of bins of 2.
      {"odd columns", [] { return SetImage(2, 2, 1, 1023, 1, 256); }, ST_ARG1_INVALID},
      {"odd rows", [] { return SetImage(1, 3, 1, 1024, 1, 256); }, ST_ARG2_INVALID},
      {"no random tracks", [&] { return SetRandomTracks(0, oneTrack); }, ST_ARG1_INVALID},
      {"random tracks null", [] { return SetRandomTracks(1, nullptr); }, ST_ARG2_INVALID},
      {"overlapping", [&] { return SetRandomTracks(2, overlapping); }, ST_ARG2_INVALID},
      {"touching unequal", [&] { return SetRandomTracks(2, touchingUnequal); }, ST_ARG2_INVALID},
      {"descending", [&] { return SetRandomTracks(2, descending); }, ST_ARG2_INVALID},
      {"off the sensor", [&] { return SetRandomTracks(1, offSensor); }, ST_ARG2_INVALID},
      {"no areas", [&] { return SetComplexImage(0, zeroBinning); }, ST_ARG1_INVALID},
      {"31 areas", [&] { return SetComplexImage(31, zeroBinning); }, ST_ARG1_INVALID},
      {"columns differ", [&] { return SetComplexImage(2, columnsDiffer); }, ST_ARG2_INVALID},
      {"no free row", [&] { return SetComplexImage(2, noFreeRow); }, ST_ARG2_INVALID},
      {"zero binning", [&] { return SetComplexImage(1, zeroBinning); }, ST_ARG2_INVALID},
      {"odd width", [&] { return SetComplexImage(1, oddWidth); }, ST_ARG2_INVALID},
      {"reversed columns", [&] { return SetComplexImage(1, reversedColumns); }, ST_ARG2_INVALID},
      {"threshold 0", [] { return SetPhotonCountingThreshold(0, 10); }, ST_ARG1_INVALID},
      // 65356, not 65536, is the first threshold refused.
      {"threshold 65356", [] { return SetPhotonCountingThreshold(100, 65356); }, ST_ARG2_INVALID},
      {"threshold order", [] { return SetPhotonCountingThreshold(100, 99); }, ST_ARG2_INVALID},
  };
  // A copy, not a reference: the calls below work on the live settings, and a reference would
  // compare them with themselves.
  const AcqData before = Settings();
  for (const Refusal& r : refusals) EXPECT_EQ(r.call(), r.expected) << r.name;
  // One field is compared for several of the setters. ImageAreaDefault is left out on purpose,
  // because a refused SetImage does change it, as AFailedImageAreaStillEndsTheDefaultArea shows.
  EXPECT_EQ(Settings().ReadMode, before.ReadMode);
  EXPECT_EQ(Settings().MultiTrackNumber, before.MultiTrackNumber);
  EXPECT_EQ(Settings().SingleTrackCentre, before.SingleTrackCentre);
  EXPECT_EQ(Settings().FVBHBin, before.FVBHBin);
  EXPECT_EQ(Settings().ImageHEnd, before.ImageHEnd);
  EXPECT_EQ(Settings().ImageVBin, before.ImageVBin);
  EXPECT_EQ(Settings().NumberRandomTracks, before.NumberRandomTracks);
  EXPECT_TRUE(Settings().ComplexImageAreas.empty());
}

TEST_F(ReadModeExports, ARefusedReadModeStillMarksTheSettings) {
  // Cleared first, so that the mark can only come from the refused call.
  ClearChanged();
  EXPECT_EQ(SetReadMode(7), ST_ARG1_INVALID);
  EXPECT_TRUE(Changed());
}

TEST_F(ReadModeExports, ReadModeSendsTheShutterWord) {
  // Compared as a difference, because starting the camera may already have sent this command.
  const int before = CommandsWithCode(kShutterCommand);
  EXPECT_EQ(SetReadMode(4), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kShutterCommand), before + 1);
}

// 3 tracks of 10 leave 226 of 256 rows free: a gap of 75 each, and half a gap, 37, below the first
// track, which therefore starts at row 38. The next ones start 85 rows higher each, at 123 and
// 208.
TEST_F(ReadModeExports, MultiTrackGivesTheFirstBottomRowAndTheGap) {
  int32_t bottom = 0, gap = 0;
  ASSERT_EQ(SetMultiTrack(3, 10, 0, &bottom, &gap), ST_SUCCESS);
  EXPECT_EQ(bottom, 38);
  EXPECT_EQ(gap, 75);
  EXPECT_EQ(
      AreasOfReadMode(1),
      (Areas{{1, 47, 1024, 38, 10, 1}, {1, 132, 1024, 123, 10, 1}, {1, 217, 1024, 208, 10, 1}}));

  // Four tracks of 64 rows fill the sensor and are read as one area.
  ASSERT_EQ(SetMultiTrack(4, 64, 0, &bottom, &gap), ST_SUCCESS);
  EXPECT_EQ(bottom, 1);
  EXPECT_EQ(gap, 0);
  // The vertical binning stays 64, so the joined area of 256 rows still gives four binned rows.
  EXPECT_EQ(AreasOfReadMode(1), (Areas{{1, 256, 1024, 1, 64, 1}}));
}

// With an even height the centre is the lower of the two middle rows: 128 with 20 rows covers 119
// to 138. Binning by 3 fits 341 whole bins into 1024 columns, so the area ends at column 1023.
TEST_F(ReadModeExports, SingleTrackAndFullVerticalBinningAreas) {
  ASSERT_EQ(SetSingleTrack(128, 20), ST_SUCCESS);
  ASSERT_EQ(SetSingleTrackHBin(2), ST_SUCCESS);
  EXPECT_EQ(AreasOfReadMode(3), (Areas{{1, 138, 1024, 119, 20, 2}}));
  ASSERT_EQ(SetFVBHBin(3), ST_SUCCESS);
  EXPECT_EQ(AreasOfReadMode(0), (Areas{{1, 256, 1023, 1, 256, 3}}));
}

TEST_F(ReadModeExports, ImageAreas) {
  ASSERT_EQ(SetFullImage(3, 2), ST_SUCCESS);
  EXPECT_EQ(Settings().ImageAreaDefault, 0);
  EXPECT_EQ(AreasOfReadMode(4), (Areas{{1, 256, 1023, 1, 2, 3}}));
  // SetImage takes hbin before vbin and columns before rows, whereas an area lists vbin before
  // hbin. Unequal binnings of 2 and 4 would expose a swap.
  ASSERT_EQ(SetImage(2, 4, 101, 300, 21, 60), ST_SUCCESS);
  EXPECT_EQ(AreasOfReadMode(4), (Areas{{101, 60, 300, 21, 4, 2}}));
}

TEST_F(ReadModeExports, AFailedImageAreaStillEndsTheDefaultArea) {
  // The default must still be in force here, or the check after the refused call would prove
  // nothing.
  ASSERT_EQ(Settings().ImageAreaDefault, 1);
  EXPECT_EQ(SetImage(0, 1, 1, 10, 1, 10), ST_ARG1_INVALID);
  EXPECT_EQ(Settings().ImageAreaDefault, 0);
}

TEST_F(ReadModeExports, TouchingRandomTracksOfOneHeightAreReadAsOneArea) {
  const int32_t pairs[] = {1, 10, 11, 20, 41, 45};
  ASSERT_EQ(SetRandomTracks(3, pairs), ST_SUCCESS);
  // The count is of tracks after joining: 1 to 10 and 11 to 20 became one area of 20 rows, still
  // binned by 10, and 41 to 45 stays alone.
  EXPECT_EQ(Settings().NumberRandomTracks, 2);
  EXPECT_EQ(AreasOfReadMode(2), (Areas{{1, 20, 1024, 1, 10, 1}, {1, 45, 1024, 41, 5, 1}}));
  // A new binning reaches the stored tracks.
  ASSERT_EQ(SetCustomTrackHBin(3), ST_SUCCESS);
  EXPECT_EQ(AreasOfReadMode(2), (Areas{{1, 20, 1023, 1, 10, 3}, {1, 45, 1023, 41, 5, 3}}));
}

TEST_F(ReadModeExports, ComplexImageAreasAreStoredAsRectangles) {
  // The input gives row before column for each corner, and the stored area gives left, top, right,
  // bottom. The first six values, rows 11 to 20 and columns 5 to 100, become {5, 20, 100, 11}.
  const int32_t areas[] = {11, 5, 20, 100, 2, 2, 41, 5, 60, 100, 4, 4};
  ASSERT_EQ(SetComplexImage(2, areas), ST_SUCCESS);
  EXPECT_EQ(AreasOfReadMode(5), (Areas{{5, 20, 100, 11, 2, 2}, {5, 60, 100, 41, 4, 4}}));
}

// A head with the I2C sequencer takes random tracks also as areas of six
// values, behind the pair (0, 0), and its complex images the same way.
TEST_F(ReadModeExports, SequencerHeadTakesTracksAsAreasAndLeavesTheCallersArrayAlone) {
  // Set directly in the settings to switch this camera to the sequencer's rules; the exports below
  // read it on each call.
  Settings().Vexa = 1;
  const int32_t given[] = {0, 0, 1, 10, 5, 100, 2, 0, 21, 30, 5, 100, 2, 0};
  int32_t tracks[std::size(given)];
  // The call gets a copy, so that the original remains to compare with afterwards.
  std::copy(std::begin(given), std::end(given), tracks);
  ASSERT_EQ(SetRandomTracks(2, tracks), ST_SUCCESS);
  EXPECT_TRUE(std::equal(std::begin(given), std::end(given), tracks));
  // The horizontal binning comes from the fifth value of the areas, without a call to
  // SetCustomTrackHBin. The vertical binning is the track's height, 10 rows.
  EXPECT_EQ(Settings().CustomTrackHBin, 2);
  EXPECT_EQ(Settings().RandomTracks, (Areas{{5, 10, 100, 1, 10, 2}, {5, 30, 100, 21, 10, 2}}));

  // Through SetComplexImage: first row, last row, columns, binning, and a 0.
  const int32_t areas[] = {1, 10, 5, 100, 2, 0};
  EXPECT_EQ(SetComplexImage(1, areas), ST_SUCCESS);
  const int32_t notZero[] = {1, 10, 5, 100, 2, 1};
  EXPECT_EQ(SetComplexImage(1, notZero), ST_ARG2_INVALID);
  // Touching tracks are not joined on such a head.
  const int32_t touching[] = {1, 10, 11, 20};
  // The same two pairs are accepted and joined in TouchingRandomTracksOfOneHeightAreReadAsOneArea.
  EXPECT_EQ(SetRandomTracks(2, touching), ST_ARG2_INVALID);
  Settings().Vexa = 0;  // the shut-down of this camera knows it as it was opened
}

TEST_F(ReadModeExports, PhotonCountingIsStoredOnlyOnTheHeadClassThatCounts) {
  // The first half needs a head of another class than 5. There both calls answer success yet store
  // nothing: the low threshold stays at 1000 and counting stays off, so the return value alone
  // does not tell a caller that counting is on.
  ASSERT_NE(Settings().Operation, 5);
  EXPECT_EQ(SetPhotonCountingThreshold(100, 200), ST_SUCCESS);
  EXPECT_EQ(SetPhotonCounting(1), ST_SUCCESS);
  EXPECT_EQ(Settings().PhotonCountingThresholdLow, 1000);
  EXPECT_EQ(Settings().PhotonCounting, 0);
  Settings().Operation = 5;
  EXPECT_EQ(SetPhotonCountingThreshold(100, 200), ST_SUCCESS);
  EXPECT_EQ(SetPhotonCounting(1), ST_SUCCESS);
  EXPECT_EQ(Settings().PhotonCountingThresholdLow, 100);
  EXPECT_EQ(Settings().PhotonCountingThresholdHigh, 200);
  EXPECT_EQ(Settings().PhotonCounting, 1);
}

}  // namespace
}  // namespace tarvo::test
