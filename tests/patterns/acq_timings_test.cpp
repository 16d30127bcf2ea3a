// The timing model on hand-calculated cases.
//
// The fixture is the classic 1024 x 256 sensor with 8 dark columns on each
// side, given round shift times: 1 us per pixel (HSTime, DummyHSTime and the
// pixel step), 10 us per row (VSTime, DummyVSTime) and a row overhead of
// 20 us. The controller clock runs at 1000 ticks per second. Derived from these
// (us):
//   line read          1040 columns + overhead              = 1060
//   vertical clear     256 rows x 10                        = 2560
//   keep clean         256 x (10 + 1 + 20)                  = 7936
//   wait unit          vertical clear + line read           = 3620  (4 ticks)
//   full vertical binning read-out: 256 x 10 + 20 + 8 + 1024 + 8 = 3620
//   full image read-out: 256 x (10 + 20 + 8 + 1024 + 8)     = 273920
#include "patterns/acq_timings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tarvo {
namespace {

constexpr double kTol = 1e-7;  // a little more than a float's step at 1 s

AcqData Classic(int readMode, int acquisitionMode) {
  AcqData s;
  s.HSTime = s.DummyHSTime = 1e-6f;
  s.VSTime = s.DummyVSTime = 10e-6f;
  s.FKVSTimeCopy = 20e-6f;
  s.ReadMode = static_cast<std::uint8_t>(readMode);
  s.AcqMode = static_cast<std::uint8_t>(acquisitionMode);
  if (readMode == 0) {
    s.ReadoutAreas = {{1, 256, 1024, 1, 256, 1}};
  } else {
    s.ReadoutAreas = {{1, 256, 1024, 1, 1, 1}};
  }
  s.NumberReadoutAreas = 1;
  return s;
}

TEST(AcqTimingsTest, ClockConversionsRoundUpWithASmallMargin) {
  AcqData s = Classic(4, 1);
  const AcqTimings model(s);
  EXPECT_EQ(model.ClockBase(), 1000.0);
  EXPECT_EQ(model.TimeToTicks(0.0), 0);
  EXPECT_NEAR(model.RoundUpToClock(0.0), 0.001, kTol);  // never below one tick
  EXPECT_EQ(model.TimeToTicks(0.0105), 11);
  EXPECT_NEAR(model.RoundUpToClock(0.0105), 0.011, kTol);
  EXPECT_EQ(model.TimeToTicks(0.011f), 11);  // the float just below 0.011 stays 11
  EXPECT_EQ(model.TimeToTicks(-1.0), -1000);

  // The clock follows the head: class 2 at 10 kHz, the I2C sequencer at
  // 50 kHz, and a custom detector size at 1 MHz over both.
  s.Operation = 2;
  EXPECT_EQ(AcqTimings(s).ClockBase(), 10000.0);
  s.Operation = 4;
  s.Vexa = 1;
  EXPECT_EQ(AcqTimings(s).ClockBase(), 50000.0);
  s.Operation = 2;
  s.CustomSizeMode = 255;
  const AcqTimings custom(s);
  EXPECT_EQ(custom.ClockBase(), 1000000.0);
  EXPECT_EQ(custom.TimeToTicks(1e-6), 1);  // the margin is 1e-8 s above 100 kHz
}

TEST(AcqTimingsTest, FullVerticalBinningReadOutAndDerivedTimes) {
  AcqTimings model(Classic(0, 1));
  EXPECT_EQ(model.RowEventTable(),
            (std::vector<std::uint32_t>{0, 1, 256, 8, 1024, 1, 8 | 0x8000, 0xc000}));
  EXPECT_NEAR(model.ReadoutTime(), 3620e-6, kTol);
  EXPECT_NEAR(model.FirstSkipTime(), 0.0, kTol);
  EXPECT_NEAR(model.FirstGroupTime(), 2580e-6, kTol);  // 256 x 10 + 20
  EXPECT_NEAR(model.VerticalClearTime(), 2560e-6, kTol);
  EXPECT_NEAR(model.KeepCleanTime(), 7936e-6, kTol);
  EXPECT_NEAR(model.LineReadTime(), 1060e-6, kTol);
  EXPECT_NEAR(model.WaitUnitTime(), 3620e-6, kTol);
  // Internal trigger: the read-out is the shortest exposure; the shutter
  // needs its opening time and 1 ms.
  EXPECT_NEAR(model.MinExposureTime(), 3620e-6, kTol);
  EXPECT_NEAR(model.MinShutteredExposure(), 0.011, kTol);
}

TEST(AcqTimingsTest, FullVerticalBinningCyclesGrowInWaitUnitsAfterTheExposure) {
  AcqData s = Classic(0, 3);
  s.ExposureTime = 0.1f;
  s.KineticCycleTime = 0.5003f;
  AcqTimings model(s);
  const TimingResults r = model.ComputeTimes();
  EXPECT_NEAR(r[kExposureResult], 0.1, kTol);
  EXPECT_EQ(r[kExposureCopyResult], 0.0f);
  EXPECT_NEAR(r[kFrameResult], 0.1, kTol);
  EXPECT_NEAR(r[kAccumulateCycleResult], 0.1, kTol);
  // 100 ticks of frame + 4 of exposure, then 4-tick units up to 501: 504.
  EXPECT_NEAR(r[kKineticCycleResult], 0.504, kTol);
  EXPECT_EQ(r[kFastKineticsExposureResult], 0.0f);
  EXPECT_EQ(model.FrameWaitUnits(), 0u);
  EXPECT_EQ(model.AccumulateWaitUnits(), 0u);
  // (504 - 100 - 4) / 4 + 1.
  EXPECT_EQ(model.KineticWaitUnits(), 101u);
}

TEST(AcqTimingsTest, AccumulationsSpanTheKineticCycle) {
  AcqData s = Classic(0, 2);
  s.ExposureTime = 0.1f;
  s.NumberAccumulations = 3;
  s.AccumulationCycleTime = 0.25f;
  AcqTimings model(s);
  const TimingResults r = model.ComputeTimes();
  // 100 + 4, then 37 units of 4 ticks reach 250: 252.
  EXPECT_NEAR(r[kAccumulateCycleResult], 0.252, kTol);
  // The frame and two more accumulate cycles: 100 + 2 x 252.
  EXPECT_NEAR(r[kKineticCycleResult], 0.604, kTol);
  EXPECT_EQ(model.AccumulateWaitUnits(), 38u);  // (152 - 4) / 4 + 1
  EXPECT_EQ(model.KineticWaitUnits(), 0u);      // 604 - 2 x 252 - 100
}

TEST(AcqTimingsTest, ImageFrameIsExposureShutterReadOutAndClear) {
  AcqData s = Classic(4, 3);
  s.ExposureTime = 0.05f;
  s.KineticCycleTime = 2.0f;
  AcqTimings model(s);
  EXPECT_NEAR(model.ReadoutTime(), 0.27392, 1e-6);
  // 50 + 10 (shutter closing) + 273.92 + 2.56 ms.
  EXPECT_NEAR(model.MinFrameTime(), 0.33648, 1e-6);
  const TimingResults r = model.ComputeTimes();
  EXPECT_NEAR(r[kExposureResult], 0.05, kTol);
  EXPECT_NEAR(r[kExposureCopyResult], 0.05, kTol);
  EXPECT_NEAR(r[kFrameResult], 0.337, kTol);
  EXPECT_NEAR(r[kAccumulateCycleResult], 0.337, kTol);
  // 337 ticks, then 416 units of 4 to pass 2000.
  EXPECT_NEAR(r[kKineticCycleResult], 2.001, kTol);
  EXPECT_EQ(model.FrameWaitUnits(), 1u);  // outside read mode 0 one unit more
  EXPECT_EQ(model.KineticWaitUnits(), 417u);
}

TEST(AcqTimingsTest, ExternalTriggerAddsKeepCleanAndTakesTheLongerCycle) {
  AcqData s = Classic(4, 3);
  s.TriggerMode = 1;
  s.ExposureTime = 0.05f;
  s.NumberAccumulations = 2;
  s.AccumulationCycleTime = 0.2f;
  s.KineticCycleTime = 0.3f;
  TimingResults r = AcqTimings(s).ComputeTimes();
  EXPECT_NEAR(r[kExposureResult], 0.05, kTol);
  EXPECT_NEAR(r[kExposureCopyResult], 0.05, kTol);
  // 50 + 10 + 273.92 + 7.936 ms = 341.856 ms.
  EXPECT_NEAR(r[kFrameResult], 0.342, kTol);
  EXPECT_NEAR(r[kAccumulateCycleResult], 0.342, kTol);
  EXPECT_NEAR(r[kKineticCycleResult], 0.684, kTol);  // two accumulations

  s.FastExtTrigger = 1;  // no keep-clean cycles: 333.92 ms
  const AcqTimings fast(s);
  EXPECT_EQ(fast.KeepCleanTime(), 0.0);
  r = AcqTimings(s).ComputeTimes();
  EXPECT_NEAR(r[kFrameResult], 0.334, kTol);
}

TEST(AcqTimingsTest, FrameTransferExposesWhileTheFrameIsRead) {
  // Rows 101..200 of the image: 100 rows dumped first, 56 at the end.
  //   first dump  100 x 10 + 20 + 1032 (columns before and width) = 2052 us
  //   rows        100 x 1070                                      = 107 ms
  AcqData s = Classic(4, 6);
  s.ReadoutAreas = {{1, 200, 1024, 101, 1, 1}};
  s.ExposureTime = 0.2f;
  s.KineticCycleTime = 1.0f;
  AcqTimings model(s);
  EXPECT_EQ(model.RowEventTable(),
            (std::vector<std::uint32_t>{100, 100, 1, 8, 1024, 1, 8 | 0x8000, 56 | 0xc000}));
  EXPECT_NEAR(model.ReadoutTime(), 0.109052, 1e-6);
  EXPECT_NEAR(model.FirstSkipTime(), 2052e-6, kTol);
  EXPECT_NEAR(model.FirstGroupTime(), 2082e-6, kTol);
  EXPECT_NEAR(model.MinShutteredExposure(), 0.107, 1e-6);
  const TimingResults r = model.ComputeTimes();
  EXPECT_NEAR(r[kExposureResult], 0.2, kTol);
  EXPECT_NEAR(r[kFrameResult], 0.203, kTol);  // 200 + 2.052 ms, rounded up
  // Frame transfer adds no waiting: the longer cycle asked for is not made.
  EXPECT_NEAR(r[kKineticCycleResult], 0.203, kTol);
  EXPECT_EQ(model.ExposureTicks(), 93);           // 200 - 107
  EXPECT_EQ(model.ExposureTicksFirstRow(), 200);  // 200 - 2.082 + 2.052 ms
}

TEST(AcqTimingsTest, FastKineticsExposureCoversTheShiftOfTheExposedRows) {
  AcqData s = Classic(4, 4);
  s.FKExposedRows = 10;
  s.FKVSTime = 16e-6f;  // 160 us to shift the exposed rows
  struct Case {
    float asked;
    int trigger;
    double made;
  };
  const std::vector<Case> cases{
      {100e-6f, 0, 160e-6},       // within the shift: the shift
      {170e-6f, 0, 185e-6},       // shift + 20 us overhead + 5 us
      {0.0012345f, 0, 0.001235},  // longer: up to a whole microsecond
      {1e-6f, 1, 5e-6},           // external trigger: at least 5 us
  };
  for (const Case& c : cases) {
    s.FKExposureTime = c.asked;
    s.TriggerMode = static_cast<std::uint8_t>(c.trigger);
    const TimingResults r = AcqTimings(s).ComputeTimes();
    EXPECT_NEAR(r[kFastKineticsExposureResult], c.made, 1e-9) << c.asked;
    for (std::size_t i = 0; i < kFastKineticsExposureResult; ++i) EXPECT_EQ(r[i], 0.0f);
  }
}

TEST(AcqTimingsTest, IntensifiedCyclesLeaveTimeForTheGateReset) {
  AcqData s = Classic(4, 2);
  s.Pryzm = 1;
  s.ExposureTime = 0.05f;
  const float saved = IOCResetCompensationMs();
  SetIOCResetCompensation(5.0f);
  TimingResults r = AcqTimings(s).ComputeTimes();
  // 336.48 ms + 2 wait units of 3.62 ms reach 341.48: 343.72, rounded up.
  EXPECT_NEAR(r[kFrameResult], 0.337, kTol);
  EXPECT_NEAR(r[kAccumulateCycleResult], 0.344, kTol);
  EXPECT_NEAR(r[kKineticCycleResult], 0.344, kTol);
  SetIOCResetCompensation(0.0f);
  r = AcqTimings(s).ComputeTimes();
  EXPECT_NEAR(r[kAccumulateCycleResult], 0.337, kTol);
  SetIOCResetCompensation(saved);
}

TEST(AcqTimingsTest, ClassTwoHeadsCountEvenTicksAtTenKilohertz) {
  AcqData s = Classic(0, 1);
  s.Operation = 2;
  // 3.62 ms is 37 ticks, 38 when even.
  EXPECT_NEAR(AcqTimings(s).MinExposureTime(), 0.0038, kTol);
  EXPECT_NEAR(AcqTimings(s).WaitUnitTime(), 0.0038, kTol);
  s.TriggerMode = 1;
  EXPECT_NEAR(AcqTimings(s).MinExposureTime(), 0.0076, kTol);
}

TEST(AcqTimingsTest, SlowVerticalSpeedShiftsEveryRowTwice) {
  // An 8 x 6 sensor: 1 dark column right, 3 left, 1 dark row top, 2 bottom;
  // the area is columns 3..6, rows 2..5, binned 2 x 2. With every row shifted
  // twice: 4 rows before, 12 rows, area rows 3..10 binned 4, 2 rows after.
  AcqData s = Classic(4, 1);
  s.DetectorWidth = 8;
  s.DetectorHeight = 6;
  s.DummyPixels = s.SensorDummyPixels = {1, 3, 1, 2};
  s.SlowVerticalSpeedFactor = 2;
  s.ReadoutAreas = {{3, 5, 6, 2, 2, 2}};
  const AcqTimings model(s);
  EXPECT_EQ(model.RowEventTable(),
            (std::vector<std::uint32_t>{6, 2, 4, 5, 2, 2, 3 | 0x8000, 4 | 0xc000}));
  EXPECT_EQ(s.ReadoutAreas, (std::vector<ReadoutArea>{{3, 5, 6, 2, 2, 2}}));
  EXPECT_NEAR(model.VerticalClearTime(), 2 * (6 + 2) * 10e-6, kTol);
}

TEST(AcqTimingsTest, ModelWithoutAreasOrWithTooLargeATableHasNoReadOut) {
  AcqData s = Classic(4, 1);
  s.NumberReadoutAreas = 0;
  const AcqTimings none(s);
  EXPECT_TRUE(none.RowEventTableFits());
  EXPECT_TRUE(none.RowEventTable().empty());
  EXPECT_EQ(none.ReadoutTime(), 0.0);
  EXPECT_EQ(none.FirstSkipTime(), 0.0);

  // One-row tracks on every even row of 4683 rows need 16388 words.
  s.DetectorWidth = 16;
  s.DetectorHeight = 4683;
  s.DummyPixels = s.SensorDummyPixels = {0, 0, 0, 0};
  s.ReadoutAreas.clear();
  for (int k = 1; k <= 2341; ++k) s.ReadoutAreas.push_back({1, 2 * k, 16, 2 * k, 1, 1});
  s.NumberReadoutAreas = 2341;
  const AcqTimings tooLarge(s);
  EXPECT_FALSE(tooLarge.RowEventTableFits());
  EXPECT_TRUE(tooLarge.RowEventTable().empty());
  EXPECT_EQ(tooLarge.ReadoutTime(), 0.0);
}

TEST(AcqTimingsTest, LongestExposureAndCycleKeepTheirTickCounts) {
  // At the 1 MHz clock of a custom size, 32678 s is 3.3e10 ticks.
  AcqData s = Classic(4, 3);
  s.CustomSizeMode = 255;
  s.ExposureTime = 0.05f;
  s.KineticCycleTime = 32678.0f;
  AcqTimings model(s);
  const TimingResults r = model.ComputeTimes();
  // The frame is 336480 ticks and a wait unit 3620. The cycle passes
  // 32678e6 ticks after ceil((32678e6 - 336480) / 3620) = 9026979 units,
  // 460 ticks beyond, which the float result does not hold.
  EXPECT_NEAR(r[kKineticCycleResult], 32678.0, 0.004);
  // floor((32678e6 - 336480) / 3620) + 1.
  EXPECT_EQ(model.KineticWaitUnits(), 9026979u);
  EXPECT_EQ(model.TimeToTicks(32678.0), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(model.TimeToTicks(-32678.0), std::numeric_limits<std::int32_t>::min());

  s.AcqMode = 6;  // the exposure ticks of frame transfer do not fit 32 bits
  s.ExposureTime = 32678.0f;
  AcqTimings frameTransfer(s);
  EXPECT_EQ(frameTransfer.ExposureTicks(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(frameTransfer.ExposureTicksFirstRow(), std::numeric_limits<std::int32_t>::max());
}

TEST(AcqTimingsTest, AbsurdCycleEndsPromptlyAndSaturatesTheWaitCount) {
  AcqData s = Classic(4, 3);
  s.ExposureTime = 0.05f;
  s.KineticCycleTime = 1e30f;
  AcqTimings model(s);
  EXPECT_GT(model.ComputeTimes()[kKineticCycleResult], 1e14f);
  EXPECT_EQ(model.KineticWaitUnits(), std::numeric_limits<std::uint32_t>::max());
}

TEST(AcqTimingsTest, WaitCountsNeverFallBelowZero) {
  // At 1 MHz the frame is 336480 ticks, and so is the accumulate cycle. The
  // kinetic cycle of 10000 accumulations, 3364.8 s, is held as the float
  // 3364.7998046875: 3364799805 ticks, 195 short of 10000 x 336480, so the
  // ticks beyond the minimum come out negative.
  AcqData s = Classic(4, 2);
  s.CustomSizeMode = 255;
  s.ExposureTime = 0.05f;
  s.NumberAccumulations = 10000;
  AcqTimings model(s);
  EXPECT_EQ(model.ComputeTimes()[kKineticCycleResult], 3364.7998046875f);
  EXPECT_EQ(model.KineticWaitUnits(), 1u);  // none beyond the minimum
}

TEST(AcqTimingsTest, WaitUnitShorterThanATickLeavesCyclesAtTheirMinimum) {
  // A 4 x 4 sensor at 10 ns a pixel and a row: the wait unit is 90 ns, 0 ticks.
  AcqData s = Classic(4, 3);
  s.DetectorWidth = 4;
  s.DetectorHeight = 4;
  s.DummyPixels = s.SensorDummyPixels = {0, 0, 0, 0};
  s.HSTime = s.DummyHSTime = s.VSTime = s.DummyVSTime = s.FKVSTimeCopy = 1e-8f;
  s.ReadoutAreas = {{1, 4, 4, 1, 1, 1}};
  s.ExposureTime = 0.05f;
  s.KineticCycleTime = 1.0f;
  AcqTimings model(s);
  EXPECT_EQ(model.TimeToTicks(model.WaitUnitTime()), 0);
  const TimingResults r = model.ComputeTimes();
  // 50 + 10 ms and 0.36 us of read-out and clear: 60.00036 ticks, which the
  // margin of a thousandth of a tick takes to 60.
  EXPECT_NEAR(r[kFrameResult], 0.06, kTol);
  EXPECT_NEAR(r[kKineticCycleResult], 0.06, kTol);
  EXPECT_EQ(model.KineticWaitUnits(), 1u);
}

// The answers of a compiled program, and the refits asked of it.
class ScriptedProgram final : public SequencerTiming {
 public:
  double ActualExposureTime(double exposure) override {
    calls.push_back("exposure");
    return exposure < 0.002 ? 0.002 : exposure + 0.0001;
  }
  void SetExposureCounts(double exposure) override {
    calls.push_back("counts");
    fitted = exposure;
  }
  double ActualCycleTime(double exposure) override {
    calls.push_back("cycle");
    return exposure + 0.03;
  }
  double DelayUnitTime() override { return 0.0; }

  std::vector<std::string> calls;
  double fitted = 0.0;
};

TEST(AcqTimingsTest, SequencerHeadTakesItsTimesFromTheProgram) {
  AcqData s = Classic(4, 1);
  s.Vexa = 1;
  s.ExposureTime = 0.1f;
  ScriptedProgram program;
  AcqTimings model(s, &program);
  EXPECT_NEAR(model.MinFrameTime(), 0.1301, 1e-7);
  // The frame refits the counts to the exposure that the program makes.
  EXPECT_EQ(program.calls, (std::vector<std::string>{"exposure", "counts", "cycle"}));
  EXPECT_NEAR(program.fitted, 0.1001, 1e-7);
  const TimingResults r = model.ComputeTimes();
  EXPECT_NEAR(r[kExposureResult], 0.1, kTol);
  EXPECT_NEAR(r[kFrameResult], 0.1301, kTol);    // 6505 ticks at 50 kHz
  EXPECT_NEAR(model.WaitUnitTime(), 1.0, kTol);  // no delay unit: 1 s
  EXPECT_EQ(model.FrameWaitUnits(), 1u);
  EXPECT_EQ(model.KineticWaitUnits(), 1u);

  // Without its program the head has no frame time to build cycles on.
  const TimingResults bare = AcqTimings(s).ComputeTimes();
  EXPECT_NEAR(bare[kExposureResult], 0.1, kTol);
  EXPECT_EQ(bare[kFrameResult], 0.0f);
  EXPECT_EQ(bare[kKineticCycleResult], 0.0f);
}

TEST(AcqTimingsTest, ChangingTheModelInPlaceRecomputesWhatDependsOnIt) {
  AcqData s = Classic(1, 1);
  s.EMCCDRegisterSize = 16;
  s.ReadoutAreas = {{1, 200, 1024, 101, 1, 1}};
  AcqTimings model(s);
  EXPECT_EQ(model.ColumnsBefore(), 24);  // the register is read too
  model.SetReadMode(4);
  EXPECT_EQ(model.ColumnsBefore(), 8);

  // Image: the shortest exposure is the shutter's 11 ms; with 20 ms the
  // frame is 20 + 10 + read-out 109.052 + clear 2.56 ms = 141.612 ms.
  model.RebuildRowEventTable(s.ReadoutAreas);
  EXPECT_NEAR(model.ReadoutTime(), 0.109052, 1e-6);
  EXPECT_FALSE(model.SetExposureTime(0.005f));
  EXPECT_TRUE(model.SetExposureTime(0.02f));
  EXPECT_FALSE(model.SetAccumulationCycleTime(0.14f));
  EXPECT_TRUE(model.SetAccumulationCycleTime(0.142f));
  EXPECT_FALSE(model.SetKineticCycleTime(0.01f));
  EXPECT_TRUE(model.SetKineticCycleTime(0.011f));

  model.SetFastExtTrigger(1);
  EXPECT_EQ(model.KeepCleanTime(), 0.0);
  model.SetFastExtTrigger(3);  // out of range: kept
  EXPECT_EQ(model.KeepCleanTime(), 0.0);
  model.SetFastExtTrigger(0);
  EXPECT_NEAR(model.KeepCleanTime(), 7936e-6, kTol);

  // 100 rows of 20 + 20 + 1040 us and a first dump of 2000 + 20 + 1032 us.
  model.SetVerticalShiftTime(20e-6f);
  EXPECT_NEAR(model.ReadoutTime(), 0.111052, 1e-6);
  EXPECT_NEAR(model.VerticalClearTime(), 5120e-6, kTol);
  // At 2 us a pixel: 100 x (20 + 20 + 2080) + 2000 + 20 + 2064.
  model.SetHorizontalShiftTime(2e-6f);
  EXPECT_NEAR(model.ReadoutTime(), 0.216084, 1e-6);
}

}  // namespace
}  // namespace tarvo
