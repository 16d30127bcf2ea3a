// The clocks that the simulated sequencer counts while it runs a compiled
// program agree with the times that the library's timing model reports for the
// same settings, from exposures of microseconds to hours, one accumulation per
// image.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "patterns/acq_timings.h"
#include "patterns/sequencer_program_timing.h"
#include "sim/compiled_sequence.h"

namespace tarvo::simtest {
namespace {

constexpr double kExposureStep = 10e-6;     // HS-EXP of our P-files
constexpr double kDelayUnit = 100e-6;       // the delay unit of our master files
constexpr double kModelTick = 1.0 / 50000;  // the model's clock for a sequencer head
constexpr double kFitTick = 10e-6;          // the count fitting rounds to it

constexpr int kKineticSeries = 3;
constexpr int kFrameTransfer = 6;
constexpr int kFastKinetics = 4;

struct TimingCase {
  std::string name;
  int mode;
  float exposure;
  float kinetic_cycle = 0.0f;
  std::int32_t vs_speed_index = 0;
};

// How far the fitted exposure may lie from the requested one: the fit counts
// exposure steps in multiples of `multiple`, which it coarsens for long
// exposures, and it rounds twice to its clock; the model rounds once to its own.
double ExposureTolerance(double exposure, double multiple) {
  const double steps = exposure / kExposureStep;
  if (steps > 1e6) multiple = std::pow(10.0, std::floor(std::log10(steps)) - 3);
  return multiple * kExposureStep + 2 * kFitTick + kModelTick;
}

class CompiledTiming : public testing::TestWithParam<TimingCase> {};

TEST_P(CompiledTiming, ClockCountAgreesWithTheReportedTimes) {
  const TimingCase& c = GetParam();
  const SimulatedHead head = EmHead(40, 30);
  AcqData settings = HeadSettings(head);
  settings.AcqMode = static_cast<std::uint8_t>(c.mode);
  settings.NumberKinetics = 2;
  settings.ExposureTime = c.exposure;
  settings.KineticCycleTime = c.kinetic_cycle;
  settings.FKExposureTime = c.exposure;
  settings.FKExposedRows = 4;
  settings.FKNumberSeries = 2;
  settings.FKVBin = 4;
  settings.VSSpeedIndex = c.vs_speed_index;
  CompiledSequence compiled = Compile(head, settings);
  ASSERT_EQ(compiled.build, ProgramBuild::kBuilt);
  const SequenceRun run = RunSequence(head, compiled.image, Ramp, sim::RunLimits::kNoLimit);
  ASSERT_EQ(run.state, sim::SequencerState::kFinished);

  // Asking the model refits the store's counts; the head already has its program.
  SequencerProgramTiming program(*compiled.store);
  AcqTimings model(settings, &program);
  const TimingResults reported = model.ComputeTimes();

  // The frame-transfer series exposes once before its cycles; the cycles are
  // what the model describes.
  const std::size_t first = c.mode == kFrameTransfer ? 1 : 0;
  ASSERT_GE(run.exposures.size(), first + 2);
  const Exposure& exposure = run.exposures[first];
  const double exposed = Seconds(exposure.end - exposure.start);
  const double cycle = Seconds(run.exposures[first + 1].start - exposure.start);

  if (c.mode == kFastKinetics) {
    EXPECT_NEAR(exposed, reported[kFastKineticsExposureResult], ExposureTolerance(c.exposure, 2));
    EXPECT_NEAR(exposed, c.exposure, ExposureTolerance(c.exposure, 2));
    return;
  }
  const double multiple = c.mode == kFrameTransfer ? 8 : 4;
  EXPECT_NEAR(exposed, reported[kExposureResult], ExposureTolerance(c.exposure, multiple));
  // The model stretches a cycle in whole delay units.
  EXPECT_NEAR(cycle, reported[kKineticCycleResult], kDelayUnit + 2 * kModelTick);
  if (c.mode == kFrameTransfer) {
    // The first exposure waits as long as a read-out instead.
    const double first_exposure = Seconds(run.exposures[0].end - run.exposures[0].start);
    EXPECT_NEAR(first_exposure, exposed, 8 * kExposureStep + 2 * kFitTick);
  }
  if (c.exposure > reported[kExposureResult] / 2) {
    EXPECT_NEAR(exposed, c.exposure, ExposureTolerance(c.exposure, multiple));
  }
  if (c.kinetic_cycle > 0) {
    EXPECT_NEAR(cycle, c.kinetic_cycle, kDelayUnit + 2 * kModelTick);
  }
}

INSTANTIATE_TEST_SUITE_P(
    OurPatternFiles, CompiledTiming,
    testing::Values(TimingCase{"TwoMicroseconds", kKineticSeries, 2e-6f},
                    TimingCase{"AThirdOfAMillisecond", kKineticSeries, 3.3e-4f},
                    TimingCase{"TwelveMilliseconds", kKineticSeries, 0.0123f},
                    TimingCase{"OneSecond", kKineticSeries, 1.0f},
                    TimingCase{"TwoHours", kKineticSeries, 7200.0f},
                    TimingCase{"LongerCycle", kKineticSeries, 0.0123f, 0.5f},
                    TimingCase{"CycleOfHours", kKineticSeries, 60.0f, 9000.0f},
                    TimingCase{"SlowVerticalShifts", kKineticSeries, 0.05f, 0.0f, 5},
                    TimingCase{"FrameTransferShort", kFrameTransfer, 1e-4f},
                    TimingCase{"FrameTransfer", kFrameTransfer, 0.05f},
                    TimingCase{"FrameTransferHours", kFrameTransfer, 5400.0f},
                    TimingCase{"FastKinetics", kFastKinetics, 2.5e-4f},
                    TimingCase{"FastKineticsLong", kFastKinetics, 30.0f}),
    [](const testing::TestParamInfo<TimingCase>& param) { return param.param.name; });

}  // namespace
}  // namespace tarvo::simtest
