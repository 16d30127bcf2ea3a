// The timing model's answers: the six result times and the tick counts that the
// controller program takes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "patterns/acq_timings.h"
#include "patterns/timing_modes.h"

namespace tarvo {
namespace {

using namespace timing;

// The shortest exposure of fast kinetics beyond the shift of the exposed rows.
constexpr double kFKMinExposure = 5e-6;
// A sequencer head counts its fast-kinetics exposure in microseconds.
constexpr double kFKSequencerClock = 1000000.0;

// Up to a whole microsecond.
float RoundUpToMicrosecond(double seconds) {
  return static_cast<float>(std::ceil((seconds - 1e-8) * 1e6) * 1e-6);
}

std::uint32_t SaturateUnsigned(std::int64_t value) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::int32_t SaturateSigned(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// a x b, saturated like the tick counts.
std::int64_t MultiplyTicks(std::int64_t ticks, std::int64_t factor) {
  const double product = static_cast<double>(ticks) * static_cast<double>(factor);
  if (std::abs(product) < 1e18) return ticks * factor;
  return product < 0 ? static_cast<std::int64_t>(-1e18) : static_cast<std::int64_t>(1e18);
}

}  // namespace

TimingResults AcqTimings::ComputeTimes() {
  TimingResults r{};
  if (acquisitionMode_ == acq_mode::kFastKinetics) {
    r[kFastKineticsExposureResult] = FastKineticsExposure();
    return r;
  }
  const double m = MinExposureTime();
  const double f = MinFrameTime();
  if (!InternalTrigger()) {
    const bool shuttered = triggerMode_ == trigger_mode::kExternal && FrameTransfer();
    r[kExposureResult] =
        RoundUpToClock(std::max(shuttered ? MinShutteredExposure() : m, double{exposureFloor_}));
    r[kExposureCopyResult] = r[kExposureResult];
    r[kFrameResult] = RoundUpToClock(f);
    r[kAccumulateCycleResult] = RoundUpToClock(std::max(double{accumulationCycleTime_}, f));
    r[kKineticCycleResult] = RoundUpToClock(std::max(
        double{kineticCycleTime_}, numberAccumulations_ * double{r[kAccumulateCycleResult]}));
    return r;
  }
  if (readMode_ == read_mode::kFullVerticalBinning) {
    r[kExposureResult] = RoundUpToClock(std::max(m, double{exposureTime_}));
  } else {
    r[kExposureResult] = RoundUpToClock(std::max(m, double{exposureFloor_}));
    r[kExposureCopyResult] = r[kExposureResult];
  }
  if (f == 0.0) return r;  // no frame time to build cycles on
  r[kFrameResult] = RoundUpToClock(f);
  const double base = IntensifierCycleBase(f);
  r[kAccumulateCycleResult] = Stretch(base, accumulationCycleTime_);
  const double series = base + (numberAccumulations_ - 1) * double{r[kAccumulateCycleResult]};
  r[kKineticCycleResult] = Stretch(series, kineticCycleTime_);
  return r;
}

float AcqTimings::FastKineticsExposure() {
  if (UsesSequencerProgram()) {
    const double exposure = std::max(MinExposureTime(), double{fkExposureTime_});
    const double saved = clockBase_;
    clockBase_ = kFKSequencerClock;
    const float rounded = RoundUpToClock(exposure);
    clockBase_ = saved;
    return rounded;
  }
  if (triggerMode_ == trigger_mode::kExternal) {
    return RoundUpToMicrosecond(std::max(double{fkExposureTime_}, kFKMinExposure));
  }
  // The exposed rows are shifted down during the exposure; beyond that shift
  // the exposure takes at least one row overhead and the shortest exposure.
  const double shift = fkExposedRows_ * double{fkVSTime_};
  const double shortest = shift + rowOverheadTime_ + kFKMinExposure;
  double exposure = fkExposureTime_;
  if (exposure <= shift) {
    exposure = shift;
  } else if (exposure < shortest) {
    exposure = shortest;
  }
  return RoundUpToMicrosecond(exposure);
}

// The shortest cycle an intensified head can run: the frame time lengthened
// in whole wait units until its gate has had time to reset.
float AcqTimings::IntensifierCycleBase(double minFrame) {
  if (!intensified_) return static_cast<float>(minFrame);
  const double unit = WaitUnitTime();
  const double wanted = minFrame + 0.001 * IOCResetCompensationMs();
  if (!(unit > 0.0) || !(minFrame < wanted)) return static_cast<float>(minFrame);
  double steps = std::ceil((wanted - minFrame) / unit);
  if (steps > 0.0 && minFrame + (steps - 1.0) * unit >= wanted) steps -= 1.0;
  return static_cast<float>(minFrame + steps * unit);
}

// A cycle of at least `cycle`, lengthened towards `wanted` in whole wait
// units. The frame-transfer modes add no waiting, and neither can a wait unit
// shorter than a tick: the cycle then stays at its minimum.
float AcqTimings::Stretch(double cycle, double wanted) {
  std::int64_t n = Ticks(cycle);
  const std::int64_t w = Ticks(wanted);
  if (n >= w) return RoundUpToClock(cycle);
  if (readMode_ == read_mode::kFullVerticalBinning) n += Ticks(MinExposureTime());
  const std::int64_t unit = Ticks(WaitUnitTime());
  if (!FrameTransfer() && unit > 0 && n < w) n += (w - n + unit - 1) / unit * unit;
  return RoundUpToClock(static_cast<double>(n) / clockBase_);
}

// --- Tick counts for the controller

// Wait units that make up `extraTicks` beyond the minimum frame.
std::uint32_t AcqTimings::WaitUnits(std::int64_t extraTicks) {
  const std::int64_t unit = Ticks(WaitUnitTime());
  const std::int64_t d = std::max<std::int64_t>(extraTicks, 0);
  if (readMode_ == read_mode::kFullVerticalBinning && d != 0) {
    const std::int64_t beyond = std::max<std::int64_t>(d - Ticks(MinExposureTime()), 0);
    return SaturateUnsigned((unit > 0 ? beyond / unit : 0) + 1);
  }
  std::int64_t units = unit > 0 ? d / unit : 0;
  if (readMode_ != read_mode::kFullVerticalBinning && !FrameTransfer()) ++units;
  return SaturateUnsigned(units);
}

std::uint32_t AcqTimings::FrameWaitUnits() {
  if (UsesSequencerProgram()) return 1;
  const TimingResults r = ComputeTimes();
  return WaitUnits(Ticks(r[kFrameResult]) - Ticks(MinFrameTime()));
}

std::uint32_t AcqTimings::AccumulateWaitUnits() {
  if (UsesSequencerProgram()) return 1;
  const TimingResults r = ComputeTimes();
  return WaitUnits(Ticks(r[kAccumulateCycleResult]) - Ticks(MinFrameTime()));
}

std::uint32_t AcqTimings::KineticWaitUnits() {
  if (UsesSequencerProgram()) return 1;
  const TimingResults r = ComputeTimes();
  return WaitUnits(Ticks(r[kKineticCycleResult]) -
                   MultiplyTicks(Ticks(r[kAccumulateCycleResult]), numberAccumulations_ - 1) -
                   Ticks(MinFrameTime()));
}

std::int32_t AcqTimings::ExposureTicks() {
  const TimingResults r = ComputeTimes();
  return SaturateSigned(Ticks(r[kExposureResult]) - Ticks(readoutTime_ - firstSkipTime_));
}

std::int32_t AcqTimings::ExposureTicksFirstRow() {
  const TimingResults r = ComputeTimes();
  return SaturateSigned(Ticks(r[kExposureResult] - firstGroupTime_ + firstSkipTime_));
}

}  // namespace tarvo
