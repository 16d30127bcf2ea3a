// The timing model: what it takes from the settings, the clock conversions,
// the read-out time of the row-event table and the shortest times that follow.
#include "patterns/acq_timings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "patterns/timing_modes.h"

namespace tarvo {
namespace {

using namespace timing;

// Ticks per second of a model.
constexpr double kClockClass2 = 10000.0;
constexpr double kClockSequencer = 50000.0;
constexpr double kClockDefault = 1000.0;
constexpr double kClockCustomSize = 1000000.0;

// Tick counts are kept well inside 64 bits so that sums of a few never wrap.
constexpr double kTickLimit = 1e18;

// Non-sequencer heads never expose for less than this.
constexpr double kShortestShutteredExposure = 0.001;
// A shutter needs this long beyond its opening time.
constexpr double kShutterMargin = 0.001;
constexpr float kFloorFullVerticalBinning = 0.001f;
constexpr float kFloorFullVerticalBinningSequencer = 1e-5f;

double ClockBaseOf(const AcqData& settings) {
  if (settings.CustomSizeMode == kCustomSizeSet) return kClockCustomSize;
  if (settings.Operation == operation::kFast) return kClockClass2;
  if (settings.Vexa != 0) return kClockSequencer;
  return kClockDefault;
}

double Epsilon(double clockBase) { return clockBase <= 100000.0 ? 1e-6 : 1e-8; }

std::int64_t EvenUp(std::int64_t ticks) { return ticks + (ticks & 1); }

}  // namespace

AcqTimings::AcqTimings(const AcqData& settings, SequencerTiming* sequencer)
    : detectorWidth_(settings.DetectorWidth),
      detectorHeight_(settings.DetectorHeight),
      rowsBefore_(static_cast<std::int32_t>(settings.DummyPixels[3])),
      sensorColumnsLeft_(static_cast<std::int32_t>(settings.SensorDummyPixels[1])),
      emRegisterSize_(settings.EMCCDRegisterSize),
      acquisitionMode_(settings.AcqMode),
      readMode_(settings.ReadMode),
      triggerMode_(settings.TriggerMode),
      numberAccumulations_(std::max(settings.NumberAccumulations, 1)),
      fkExposedRows_(settings.FKExposedRows),
      exposureTime_(settings.ExposureTime),
      accumulationCycleTime_(settings.AccumulationCycleTime),
      kineticCycleTime_(settings.KineticCycleTime),
      shutterClosingTime_(settings.Shutter.ClosingTime()),
      shutterOpeningTime_(settings.Shutter.OpeningTime()),
      dummyHSTime_(settings.DummyHSTime),
      dummyVSTime_(settings.DummyVSTime),
      hsTime_(settings.HSTime),
      vsTime_(settings.VSTime),
      rowOverheadTime_(settings.FKVSTimeCopy),
      altPixelTimeValid_(settings.AltPixelTimeValid != 0),
      operation_(settings.Operation),
      fkExposureTime_(settings.FKExposureTime),
      fkVSTime_(settings.FKVSTime),
      fastExtTrigger_(settings.FastExtTrigger),
      slowVerticalSpeedFactor_(std::max(settings.SlowVerticalSpeedFactor, 1)),
      i2cSequencer_(settings.Vexa != 0),
      intensified_(settings.Pryzm != 0),
      clockBase_(ClockBaseOf(settings)),
      sequencer_(sequencer) {
  pixelStepTime_ = altPixelTimeValid_ ? settings.AltPixelTime : hsTime_;
  SetReadMode(readMode_);
  if (InternalTrigger() && readMode_ == read_mode::kFullVerticalBinning) {
    exposureFloor_ = i2cSequencer_ ? kFloorFullVerticalBinningSequencer : kFloorFullVerticalBinning;
  } else {
    exposureFloor_ = exposureTime_;
  }
  frame_ = {detectorWidth_,
            detectorHeight_,
            static_cast<std::int32_t>(settings.DummyPixels[2]),
            rowsBefore_,
            0,  // columns before: by read mode, see SetReadMode
            static_cast<std::int32_t>(settings.DummyPixels[0])};
  const std::size_t count =
      std::min<std::size_t>(settings.ReadoutAreas.size(),
                            static_cast<std::size_t>(std::max(settings.NumberReadoutAreas, 0)));
  BuildTable(std::span<const ReadoutArea>(settings.ReadoutAreas.data(), count));
  ComputeReadoutTimes();
}

bool AcqTimings::FrameTransfer() const { return IsFrameTransfer(acquisitionMode_); }

bool AcqTimings::InternalTrigger() const {
  return triggerMode_ == trigger_mode::kInternal || triggerMode_ == trigger_mode::kExternalStart;
}

bool AcqTimings::UsesSequencerProgram() const { return i2cSequencer_; }

// --- Conversions

std::int64_t AcqTimings::Ticks(double seconds) const {
  const double ticks = std::ceil((seconds - Epsilon(clockBase_)) * clockBase_);
  if (std::isnan(ticks)) return 0;
  return static_cast<std::int64_t>(std::clamp(ticks, -kTickLimit, kTickLimit));
}

std::int32_t AcqTimings::TimeToTicks(double seconds) const {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(Ticks(seconds), std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

float AcqTimings::RoundUpToClock(double seconds) const {
  const double product = (seconds - Epsilon(clockBase_)) * clockBase_;
  const double ticks = product > 1.0 ? std::ceil(std::min(product, kTickLimit)) : 1.0;
  return static_cast<float>(ticks / clockBase_);
}

double AcqTimings::SkipLineTime(std::int64_t columns) const {
  if (columns <= 1) return dummyHSTime_;
  return dummyHSTime_ + static_cast<double>(columns - 1) * pixelStepTime_;
}

double AcqTimings::BinnedPixelTime(std::int64_t columns) const {
  if (columns <= 1) return hsTime_;
  return hsTime_ + static_cast<double>(columns - 1) * pixelStepTime_;
}

// --- The frame

void AcqTimings::BuildTable(std::span<const ReadoutArea> areas) {
  FrameRecord frame = frame_;
  frame.ColumnsBefore = columnsBefore_;
  const std::vector<ReadoutArea> scaled = ScaleAreaRows(areas, slowVerticalSpeedFactor_);
  auto table = BuildRowEventTable(ScaleFrameRows(frame, slowVerticalSpeedFactor_), scaled,
                                  readMode_, acquisitionMode_, kRowEventTableCapacity);
  rowEventTableFits_ = table.has_value();
  rowEventTable_ = table ? std::move(*table) : std::vector<std::uint32_t>{};
}

void AcqTimings::ComputeReadoutTimes() {
  WalkTable();
  ComputeClearTimes();
}

// Sums the rows of the table: each dump entry with the row group after it.
// The walk stops at the final dump entry, which adds nothing, or at the end of
// the words. A frame without row groups has no first skip or group: 0.
void AcqTimings::WalkTable() {
  const std::vector<std::uint32_t>& w = rowEventTable_;
  double total = 0.0;
  double firstSkip = -1.0;
  double firstGroup = -1.0;
  std::size_t i = 0;
  while (i + 2 < w.size() && (w[i] & kRowTableEnd) != kRowTableEnd) {
    const std::uint32_t dump = w[i];
    const double dumpTime = dump == 0
                                ? 0.0
                                : dump * double{dummyVSTime_} + rowOverheadTime_ +
                                      SkipLineTime(std::int64_t{columnsBefore_} + detectorWidth_);
    const std::uint32_t repeat = w[i + 1];
    double rowTime = w[i + 2] * double{vsTime_} + rowOverheadTime_;
    if (firstSkip < 0.0) firstSkip = dumpTime;
    if (firstGroup < 0.0) firstGroup = rowTime + dumpTime;
    i += 3;
    for (; i + 2 < w.size() && (w[i] & kRowGroupEnd) == 0; i += 3) {
      rowTime += BinnedPixelTime(w[i]) + w[i + 1] * BinnedPixelTime(w[i + 2]);
    }
    if (i >= w.size()) break;
    rowTime += SkipLineTime(w[i] & ~kRowGroupEnd);
    ++i;
    total += repeat * rowTime + dumpTime;
  }
  readoutTime_ = total;
  firstSkipTime_ = std::max(firstSkip, 0.0);
  firstGroupTime_ = std::max(firstGroup, 0.0);
}

void AcqTimings::ComputeClearTimes() {
  const double rows = static_cast<double>(std::int64_t{slowVerticalSpeedFactor_} *
                                          (std::int64_t{detectorHeight_} + rowsBefore_));
  verticalClearTime_ = rows * dummyVSTime_;
  keepCleanTime_ = fastExtTrigger_ == kFastExtTriggerNoKeepClean
                       ? 0.0
                       : rows * (double{dummyVSTime_} + dummyHSTime_ + rowOverheadTime_);
}

// --- The shortest times

double AcqTimings::LineReadTime() const {
  return SkipLineTime(std::int64_t{columnsBefore_} + frame_.ColumnsAfter + detectorWidth_) +
         rowOverheadTime_;
}

double AcqTimings::WaitUnitTime() {
  if (UsesSequencerProgram()) {
    const double unit = sequencer_ != nullptr ? sequencer_->DelayUnitTime() : 0.0;
    return unit > 0.0 ? unit : 1.0;
  }
  const double unit = verticalClearTime_ + LineReadTime();
  if (operation_ == operation::kFast) return EvenUp(Ticks(unit)) / clockBase_;
  return unit;
}

double AcqTimings::MinExposureTime() {
  if (UsesSequencerProgram())
    return sequencer_ != nullptr ? sequencer_->ActualExposureTime(0) : 0.0;
  if (operation_ == operation::kFast) {
    const double e = EvenUp(Ticks(readoutTime_)) / clockBase_;
    return InternalTrigger() ? e : 2.0 * e;
  }
  if (FrameTransfer()) return readoutTime_ - firstSkipTime_;
  if (readMode_ == read_mode::kFullVerticalBinning)
    return InternalTrigger() ? readoutTime_ : LineReadTime();
  return MinShutteredExposure();
}

double AcqTimings::MinShutteredExposure() {
  if (UsesSequencerProgram())
    return sequencer_ != nullptr ? sequencer_->ActualExposureTime(0) : 0.0;
  double shortest = 0.0;
  if (FrameTransfer()) {
    shortest = readoutTime_ - firstSkipTime_;
  } else if (readMode_ == read_mode::kFullVerticalBinning && !InternalTrigger()) {
    shortest = LineReadTime();
  } else {
    shortest = std::max(double{shutterOpeningTime_} + kShutterMargin,
                        LineReadTime() - shutterClosingTime_);
  }
  return std::max(shortest, kShortestShutteredExposure);
}

double AcqTimings::MinFrameTime() {
  if (UsesSequencerProgram()) {
    if (sequencer_ == nullptr) return 0.0;
    if (FrameTransfer()) return sequencer_->ActualCycleTime(exposureTime_);
    const double actual = sequencer_->ActualExposureTime(exposureTime_);
    sequencer_->SetExposureCounts(actual);
    return sequencer_->ActualCycleTime(actual);
  }
  const double shuttered = MinShutteredExposure();
  const double e = std::max(shuttered, double{exposureFloor_});
  if (FrameTransfer()) {
    const double x = triggerMode_ == trigger_mode::kExternal ? shuttered : e;
    return RoundUpToClock(x + firstSkipTime_);
  }
  const bool fvb = readMode_ == read_mode::kFullVerticalBinning;
  if (InternalTrigger()) {
    if (fvb) return std::max(MinExposureTime(), double{exposureTime_});
    return RoundUpToClock(e) + shutterClosingTime_ + readoutTime_ + verticalClearTime_;
  }
  if (fvb) {
    if (operation_ == operation::kFast) return std::max(MinExposureTime(), double{exposureTime_});
    return RoundUpToClock(e) + readoutTime_ + keepCleanTime_;
  }
  return RoundUpToClock(e) + shutterClosingTime_ + readoutTime_ + keepCleanTime_;
}

}  // namespace tarvo
