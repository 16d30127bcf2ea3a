// The acquisition setting exports on a started pci-classic camera: what they
// refuse, what they store, and that every change reaches the next start.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "api/settings_fixture.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

// Command codes, compared by CommandsWithCode with the first word of each command that the
// simulated card recorded.
constexpr std::uint32_t kShutterCommand = 22;
constexpr std::uint32_t kAcquisitionBlockCommand = 7;

// A call that must fail and the exact status it must give. std::function is used so that a row can
// capture the locals of the test, such as the NaN.
struct Refusal {
  std::string name;
  std::function<TarvoStatus()> call;
  TarvoStatus expected;
};

class SettingExports : public StartedCamera {};

TEST_F(SettingExports, InvalidArgumentsAnswerTheirPositionAndStoreNothing) {
  // NaN compares false with every bound, so a check written only as "less than zero" would let it
  // through; the cycle and exposure rows ask for a refusal.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  float f = 0.0f;
  const std::vector<Refusal> refusals = {
      {"mode 0", [] { return SetAcquisitionMode(0); }, ST_ARG1_INVALID},
      {"mode 10", [] { return SetAcquisitionMode(10); }, ST_ARG1_INVALID},
      {"frame transfer 2", [] { return SetFrameTransferMode(2); }, ST_ARG1_INVALID},
      {"no accumulations", [] { return SetNumberAccumulations(0); }, ST_ARG1_INVALID},
      {"negative cycle", [] { return SetAccumulationCycleTime(-0.5f); }, ST_ARG1_INVALID},
      {"cycle NaN", [&] { return SetKineticCycleTime(nan); }, ST_ARG1_INVALID},
      {"no kinetics", [] { return SetNumberKinetics(0); }, ST_ARG1_INVALID},
      {"negative exposure", [] { return SetExposureTime(-1.0f); }, ST_ARG1_INVALID},
      {"exposure NaN", [&] { return SetExposureTime(nan); }, ST_ARG1_INVALID},
      {"trigger 2", [] { return SetTriggerMode(2); }, ST_ARG1_INVALID},
      {"acquisition type 4", [] { return SetAcquisitionType(4); }, ST_ARG1_INVALID},
      {"data type 19", [] { return SetDataType(19); }, ST_ARG1_INVALID},
      {"custom width 0", [] { return SetKestrelab(0, 10); }, ST_ARG1_INVALID},
      {"custom height 257", [] { return SetKestrelab(10, 257); }, ST_ARG2_INVALID},
      // A head without the sequencer: binning and offset are checked first.
      {"fk hbin 2", [] { return SetFastKineticsEx(0, 2, 0.1f, 0, 2, 1, 0); }, ST_ARG5_INVALID},
      {"fk vbin 2", [] { return SetFastKineticsEx(10, 2, 0.1f, 0, 1, 2, 0); }, ST_ARG6_INVALID},
      {"fk offset", [] { return SetFastKineticsEx(10, 2, 0.1f, 0, 1, 1, 5); }, ST_ARG7_INVALID},
      {"fk no rows", [] { return SetFastKinetics(0, 2, 0.1f, 0, 1, 1); }, ST_ARG1_INVALID},
      {"fk no series", [] { return SetFastKinetics(10, 0, 0.1f, 0, 1, 1); }, ST_ARG2_INVALID},
      {"fk time 0", [] { return SetFastKinetics(10, 2, 0.0f, 0, 1, 1); }, ST_ARG3_INVALID},
      {"fk read mode 1", [] { return SetFastKinetics(10, 2, 0.1f, 1, 1, 1); }, ST_ARG4_INVALID},
      // 25 frames of 10 rows and one more do not fit 256 rows.
      {"fk too long", [] { return SetFastKinetics(10, 25, 0.1f, 0, 1, 1); }, ST_ARG2_INVALID},
      // pci-classic has no fast-kinetics shift speeds.
      {"fk speed index", [] { return SetFKVShiftSpeed(0); }, ST_ARG1_INVALID},
      {"fk speed out", [&] { return GetFKVShiftSpeedF(0, &f); }, ST_ARG1_INVALID},
      {"fk count null", [] { return GetNumberFKVShiftSpeeds(nullptr); }, ST_ARG1_INVALID},
      {"timings null", [&] { return GetAcquisitionTimings(&f, nullptr, &f); }, ST_ARG2_INVALID},
      {"fk time in mode 0", [&] { return GetFKExposureTime(&f); }, ST_INVALID_MODE},
  };
  // A copy, not a reference: Settings() returns the live object, which would otherwise be compared
  // with itself.
  const AcqData before = Settings();
  // All rows run before the comparison, so a value stored by any one of them shows up below unless
  // a later row puts it back.
  for (const Refusal& r : refusals) EXPECT_EQ(r.call(), r.expected) << r.name;
  EXPECT_EQ(Settings().AcqMode, before.AcqMode);
  EXPECT_EQ(Settings().NumberAccumulations, before.NumberAccumulations);
  EXPECT_EQ(Settings().ExposureTime, before.ExposureTime);
  EXPECT_EQ(Settings().KineticCycleTime, before.KineticCycleTime);
  EXPECT_EQ(Settings().CustomSizeMode, before.CustomSizeMode);
  // The row "fk too long" passes 10 exposed rows, which are valid, with a series count that is
  // not. The rows must stay as they were, so nothing may be stored until the whole set has been
  // accepted.
  EXPECT_EQ(Settings().FKExposedRows, before.FKExposedRows);
  EXPECT_EQ(Settings().FKNumberSeries, before.FKNumberSeries);
}

// Whatever a preparation sent before, a changed setting is sent again and the
// buffers are prepared again.
TEST_F(SettingExports, EveryChangeInvalidatesThePreparation) {
  const int32_t tracks[] = {1, 10};
  // The rows run in order on one camera, each on top of the settings before it, and each must be
  // accepted there. A ring mode such as 5 ahead of the accumulations, for example, would make the
  // count of 4 a refusal. The values also have to differ from the ones in force, since some
  // setters mark nothing when the value stays the same.
  const std::vector<std::pair<std::string, std::function<TarvoStatus()>>> changes = {
      {"mode", [] { return SetAcquisitionMode(3); }},
      {"frame transfer", [] { return SetFrameTransferMode(1); }},
      {"accumulations", [] { return SetNumberAccumulations(4); }},
      {"accumulation cycle", [] { return SetAccumulationCycleTime(0.5f); }},
      {"kinetics", [] { return SetNumberKinetics(7); }},
      {"kinetic cycle", [] { return SetKineticCycleTime(0.7f); }},
      {"exposure", [] { return SetExposureTime(0.25f); }},
      {"trigger", [] { return SetTriggerMode(1); }},
      {"fast kinetics", [] { return SetFastKinetics(10, 4, 0.1f, 4, 1, 1); }},
      {"acquisition type", [] { return SetAcquisitionType(1); }},
      {"data type", [] { return SetDataType(2); }},
      {"custom size", [] { return SetKestrelab(100, 35); }},
      {"virtual chip", [] { return SetVirtualChip(1); }},
      {"row buffer", [] { return SetVerticalRowBuffer(3); }},
      {"fast trigger", [] { return SetFastExtTrigger(1); }},
      {"read mode", [] { return SetReadMode(4); }},
      {"multi-track",
       [&] {
         int32_t bottom = 0, gap = 0;
         return SetMultiTrack(3, 10, 0, &bottom, &gap);
       }},
      {"single track", [] { return SetSingleTrack(100, 5); }},
      {"track binning", [] { return SetMultiTrackHBin(2); }},
      {"full vertical binning", [] { return SetFVBHBin(4); }},
      {"full image", [] { return SetFullImage(2, 2); }},
      {"image", [] { return SetImage(1, 1, 1, 100, 1, 100); }},
      {"random tracks", [&] { return SetRandomTracks(1, tracks); }},
      {"horizontal speed", [] { return SetHSSpeed(0, 1); }},
      {"older horizontal speed", [] { return SetHorizontalSpeed(3); }},
      {"vertical speed", [] { return SetVSSpeed(1); }},
      {"baseline clamp", [] { return SetBaselineClamp(1); }},
      {"high capacity", [] { return SetHighCapacity(1); }},
  };
  for (const auto& [name, change] : changes) {
    // Cleared for each row, so that the mark of an earlier change can't stand in for a missing
    // one. Changed() wants both the settings flag and the lost preparation.
    ClearChanged();
    ASSERT_EQ(change(), ST_SUCCESS) << name;
    EXPECT_TRUE(Changed()) << name;
  }
}

// The first two calls put known values in force, so the test doesn't depend on the defaults. The
// same values are then given again, and for the speed the index that is selected at the moment.
TEST_F(SettingExports, UnchangedValuesLeaveThePreparationAlone) {
  ASSERT_EQ(SetExposureTime(0.2f), ST_SUCCESS);
  ASSERT_EQ(SetNumberAccumulations(3), ST_SUCCESS);
  ClearChanged();
  EXPECT_EQ(SetExposureTime(0.2f), ST_SUCCESS);
  EXPECT_EQ(SetNumberAccumulations(3), ST_SUCCESS);
  EXPECT_EQ(SetHSSpeed(0, Settings().HSSpeedIndex), ST_SUCCESS);
  EXPECT_FALSE(Changed());
}

// The refused 8 leaves mode 2 in force, yet the mark is set, so a refusal here does not mean that
// the preparation still stands.
TEST_F(SettingExports, AnUnknownModeIsRefusedButStillMarksTheSettings) {
  ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
  ClearChanged();
  EXPECT_EQ(SetAcquisitionMode(8), ST_ARG1_INVALID);
  EXPECT_EQ(Settings().AcqMode, 2);
  EXPECT_TRUE(Changed());
}

// Five accumulations and a 0.3 s cycle are set in mode 2 first, so that the change to mode 5
// visibly puts them back to 1 and 0.
TEST_F(SettingExports, RingModesTakeSingleFramesAsManyAsTheRingHolds) {
  ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
  ASSERT_EQ(SetNumberAccumulations(5), ST_SUCCESS);
  ASSERT_EQ(SetAccumulationCycleTime(0.3f), ST_SUCCESS);
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
  // Asked from the controller instead of written as a number, because the count follows from the
  // memory it has for images.
  const auto ring = static_cast<int32_t>(Controller().ImagesInDmaMemory());
  EXPECT_EQ(Settings().NumberKinetics, ring);
  EXPECT_EQ(Settings().NumberAccumulations, 1);
  EXPECT_EQ(Settings().AccumulationCycleTime, 0.0f);

  // Written past the export, to show that the refused call below still has an effect: it answers
  // an invalid argument but sets the count back to what the ring holds.
  Settings().NumberKinetics = 3;
  EXPECT_EQ(SetNumberKinetics(10), ST_ARG1_INVALID);
  EXPECT_EQ(Settings().NumberKinetics, ring);
  // One accumulation is the only count checked here that a ring mode accepts. The accumulation
  // cycle time is refused even for 0, the value already stored.
  EXPECT_EQ(SetNumberAccumulations(1), ST_SUCCESS);
  EXPECT_EQ(SetNumberAccumulations(2), ST_ARG1_INVALID);
  EXPECT_EQ(SetAccumulationCycleTime(0.0f), ST_ARG1_INVALID);
}

// Mode 6 is reached from 3 as well as from 2, so the number 6 alone can't tell where to return to;
// the camera has to remember it. Mode 5 pairs with 7, and mode 1 has no partner: the call succeeds
// and the mode stays 1.
TEST_F(SettingExports, FrameTransferReturnsToTheModeItCameFrom) {
  struct Step {
    int32_t from, on, to;
  };
  // Kinetic series and accumulation come back as what they were.
  for (Step s : {Step{3, 1, 6}, Step{6, 0, 3}, Step{2, 1, 6}, Step{6, 0, 2}, Step{5, 1, 7},
                 Step{7, 0, 5}, Step{1, 1, 1}}) {
    // The second step of a pair starts where the first one ended, for example in 6 after 3, and
    // must not select that mode afresh, because the return is to be tested from a mode entered by
    // frame transfer.
    if (Settings().AcqMode != s.from) {
      ASSERT_EQ(SetAcquisitionMode(s.from), ST_SUCCESS);
    }
    EXPECT_EQ(SetFrameTransferMode(s.on), ST_SUCCESS);
    EXPECT_EQ(Settings().AcqMode, s.to) << "from " << s.from;
  }
}

// The store holds the count with the extra frame, 11 for 10, while the slot keeps the 10 that were
// asked for. The largest int32_t is refused because one more would overflow.
TEST_F(SettingExports, ModeNineTakesOneFrameMoreOnThisHead) {
  ASSERT_EQ(SetAcquisitionMode(9), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(10), ST_SUCCESS);
  EXPECT_EQ(Settings().NumberKinetics, 11);
  EXPECT_EQ(Slot().kineticSeriesLength, 10);
  EXPECT_EQ(SetNumberKinetics(std::numeric_limits<int32_t>::max()), ST_ARG1_INVALID);
}

// Too long an exposure is not an error: 40000 is accepted and stored as 32678. A negative one is
// refused and leaves that stored value alone.
TEST_F(SettingExports, ExposureAboveTheControllersLimitIsHeldThere) {
  ASSERT_EQ(SetExposureTime(40000.0f), ST_SUCCESS);
  EXPECT_EQ(Settings().ExposureTime, 32678.0f);
  EXPECT_EQ(SetExposureTime(-1.0f), ST_ARG1_INVALID);
  EXPECT_EQ(Settings().ExposureTime, 32678.0f);
}

// Setting the same trigger mode twice sends two commands, unlike the exposure, where an unchanged
// value is passed over. A refused mode sends none. The count is taken relative to the start, since
// initialising may have sent such commands already.
TEST_F(SettingExports, TriggerModeSendsTheShutterWordEveryTime) {
  const int before = CommandsWithCode(kShutterCommand);
  EXPECT_EQ(SetTriggerMode(1), ST_SUCCESS);
  EXPECT_EQ(SetTriggerMode(1), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kShutterCommand), before + 2);
  EXPECT_EQ(Settings().TriggerMode, 1);
  EXPECT_EQ(SetTriggerMode(3), ST_ARG1_INVALID);
  EXPECT_EQ(CommandsWithCode(kShutterCommand), before + 2);
}

TEST_F(SettingExports, FastKineticsStoresItsGeometry) {
  ASSERT_EQ(SetFastKinetics(20, 5, 0.05f, 4, 1, 1), ST_SUCCESS);
  EXPECT_EQ(Settings().FKExposedRows, 20);
  EXPECT_EQ(Settings().FKNumberSeries, 5);
  EXPECT_EQ(Settings().FKExposureTime, 0.05f);
  EXPECT_EQ(Settings().FKReadMode, 4);
  // (5 + 1) x 42 = 252 rows fit; 43 rows would not.
  EXPECT_EQ(SetFastKinetics(42, 5, 0.05f, 0, 1, 1), ST_SUCCESS);
  // Only the rows grew, but the answer names the second argument: the total of 6 x 43 = 258 rows
  // is over 256, and that is charged to the number of series.
  EXPECT_EQ(SetFastKinetics(43, 5, 0.05f, 0, 1, 1), ST_ARG2_INVALID);
}

// A refused size leaves the mode at 1; an accepted one sets it to 255 together with the width and
// height.
TEST_F(SettingExports, CustomSizeIsKeptOnlyWhenValid) {
  ASSERT_EQ(SetKestrelab(0, 10), ST_ARG1_INVALID);
  EXPECT_EQ(Settings().CustomSizeMode, 1);
  ASSERT_EQ(SetKestrelab(100, 35), ST_SUCCESS);
  EXPECT_EQ(Settings().CustomSizeMode, 255);
  EXPECT_EQ(Settings().CustomWidth, 100);
  EXPECT_EQ(Settings().CustomHeight, 35);
}

// Full vertical binning of pci-classic, worked by hand: the frame is read in
// 20.752 ms (256 rows shifted at 16 us, a row overhead of 16 us, 8 + 1024 + 8
// columns at 16 us), so the 0.1 s exposure stands. The kinetic cycle starts at
// 100 ms plus that read-out (21 ticks of 1 ms) and grows by wait units of a
// vertical clear (4.096 ms) and a line (16.656 ms), 21 ticks each, until it
// reaches the 0.5 s asked for: 121 + 19 x 21 = 520 ms.
TEST_F(SettingExports, AcquisitionTimingsAreThoseOfTheTimingModel) {
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.1f), ST_SUCCESS);
  ASSERT_EQ(SetKineticCycleTime(0.5f), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(4), ST_SUCCESS);
  float exposure = 0.0f, accumulate = 0.0f, kinetic = 0.0f;
  // Counted after the setters, so the difference below belongs to GetAcquisitionTimings alone.
  const int blocks = CommandsWithCode(kAcquisitionBlockCommand);
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  EXPECT_NEAR(exposure, 0.1f, 1e-6);
  EXPECT_NEAR(accumulate, 0.1f, 1e-6);
  // 19 wait units are needed because 18 give 121 + 18 x 21 = 499 ms, 1 ms short of the 500 asked
  // for. The cycle is therefore rounded up to 520 ms and never below the request.
  EXPECT_NEAR(kinetic, 0.52f, 1e-6);
  // The changed settings went to the controller on the way.
  EXPECT_EQ(CommandsWithCode(kAcquisitionBlockCommand), blocks + 1);

  // Mode 4 is fast kinetics, whose exposure is asked with GetFKExposureTime; the general timings
  // are refused there.
  ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
  EXPECT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_INVALID_MODE);
}

// Fast kinetics with internal trigger: an exposure below the shift of the
// exposed rows (20 rows x 16 us = 320 us) is that shift.
TEST_F(SettingExports, FastKineticsExposureIsAtLeastTheShiftOfItsRows) {
  // The mode has to be 4 before the time is asked: in another mode GetFKExposureTime answers
  // ST_INVALID_MODE.
  ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
  // 1e-4 s is 100 us, below the 320 us of the shift, so the setter accepts a time that the camera
  // then lengthens.
  ASSERT_EQ(SetFastKinetics(20, 5, 1e-4f, 0, 1, 1), ST_SUCCESS);
  float time = 0.0f;
  ASSERT_EQ(GetFKExposureTime(&time), ST_SUCCESS);
  EXPECT_NEAR(time, 320e-6f, 1e-9);
}

}  // namespace
}  // namespace tarvo::test
