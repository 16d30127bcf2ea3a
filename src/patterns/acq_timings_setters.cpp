// Changing a timing model in place, for a caller that tries settings out
// before it stores them.
#include <algorithm>

#include "patterns/acq_timings.h"
#include "patterns/timing_modes.h"

namespace tarvo {

using namespace timing;

bool AcqTimings::SetExposureTime(float seconds) {
  exposureTime_ = seconds;
  exposureFloor_ = seconds;
  const double shortest =
      triggerMode_ == trigger_mode::kExternal ? MinShutteredExposure() : MinExposureTime();
  return seconds >= shortest;
}

bool AcqTimings::SetAccumulationCycleTime(float seconds) {
  accumulationCycleTime_ = seconds;
  return seconds >= MinFrameTime();
}

bool AcqTimings::SetKineticCycleTime(float seconds) {
  kineticCycleTime_ = seconds;
  return seconds >= (numberAccumulations_ - 1) * double{accumulationCycleTime_} + MinExposureTime();
}

void AcqTimings::SetTriggerMode(int mode) { triggerMode_ = mode; }

void AcqTimings::SetAcquisitionMode(int mode) { acquisitionMode_ = mode; }

// The image read mode reads the sensor's own columns only; the others also
// shift the electron-multiplying register out.
void AcqTimings::SetReadMode(int mode) {
  readMode_ = mode;
  columnsBefore_ =
      mode == read_mode::kImage ? sensorColumnsLeft_ : emRegisterSize_ + sensorColumnsLeft_;
}

void AcqTimings::SetNumberAccumulations(int count) { numberAccumulations_ = std::max(count, 1); }

void AcqTimings::SetFKExposedRows(int rows) { fkExposedRows_ = rows; }

void AcqTimings::SetFKExposureTime(float seconds) { fkExposureTime_ = seconds; }

void AcqTimings::SetFKVSTime(float seconds) { fkVSTime_ = seconds; }

void AcqTimings::SetFastExtTrigger(int value) {
  if (value < 0 || value > kFastExtTriggerMax) return;
  fastExtTrigger_ = value;
  ComputeClearTimes();
}

void AcqTimings::SetHorizontalShiftTime(float seconds) {
  dummyHSTime_ = seconds;
  hsTime_ = seconds;
  if (!altPixelTimeValid_) pixelStepTime_ = seconds;
  ComputeReadoutTimes();
}

void AcqTimings::SetVerticalShiftTime(float seconds) {
  dummyVSTime_ = seconds;
  vsTime_ = seconds;
  ComputeReadoutTimes();
}

void AcqTimings::RebuildRowEventTable(std::span<const ReadoutArea> areas) {
  BuildTable(areas);
  ComputeReadoutTimes();
}

}  // namespace tarvo
