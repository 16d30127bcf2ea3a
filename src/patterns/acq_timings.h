// AcqTimings: the timing model of one acquisition.
//
// Built from a camera's settings whenever the library needs to know how long
// things take (the controller set-up, the timing getters, the float conversion,
// the intensifier set-up, the file header): create it, ask it, drop it. It
// never keeps or changes the settings. One thread uses a model.
//
// The model describes one frame by its row-event table (row_event_table.h)
// and derives from it and the shift times the read-out time of a frame, the six
// result times and the tick counts that the controller program takes. Times
// are seconds. Tick counts are computed in 64 bits and saturate where they
// leave the 32-bit word that carries them, so no time overflows them.
//
// A head with the I2C sequencer takes its exposure and cycle times from its
// compiled program instead (sequencer_timing.h); the model is then given that
// program, and asking for times refits the program's counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "patterns/row_event_table.h"
#include "patterns/sequencer_timing.h"
#include "settings/acq_data.h"

namespace tarvo {

// Indices of the results of AcqTimings::ComputeTimes.
enum TimingResult : std::size_t {
  kExposureResult = 0,             // exposure time
  kFrameResult = 1,                // one exposure and read-out at the shortest
  kExposureCopyResult = 2,         // [0] again; 0 with internal trigger in read mode 0
  kAccumulateCycleResult = 3,      // accumulate cycle time
  kKineticCycleResult = 4,         // kinetic cycle time
  kFastKineticsExposureResult = 5  // fast-kinetics exposure (acquisition mode 4 only)
};
using TimingResults = std::array<float, 6>;

// The extra cycle time that an intensified head needs to reset its
// integrate-on-chip gating, in milliseconds (initially 5). One value for the
// process, set from the detector configuration; safe to read from any thread.
void SetIOCResetCompensation(float milliseconds);
float IOCResetCompensationMs();

class AcqTimings {
 public:
  // `sequencer` is the compiled program of a head with the I2C sequencer;
  // for any other head it is not used and may be null. A sequencer head given
  // no program has no program times: they read as 0.
  explicit AcqTimings(const AcqData& settings, SequencerTiming* sequencer = nullptr);

  // The six result times, indexed by TimingResult. Results [1], [3] and [4]
  // are 0 when the frame has no minimum time (a sequencer head with no
  // program).
  TimingResults ComputeTimes();

  // Counts of wait units by which the controller lengthens results [1], [3]
  // and [4] beyond their minimum; a cycle that comes out shorter than its
  // minimum counts as the minimum. A wait unit shorter than a tick lengthens
  // nothing, and a count that 32 bits cannot hold saturates.
  std::uint32_t FrameWaitUnits();
  std::uint32_t AccumulateWaitUnits();
  std::uint32_t KineticWaitUnits();

  // Exposure tick counts of the frame-transfer modes.
  std::int32_t ExposureTicks();
  std::int32_t ExposureTicksFirstRow();

  // Conversions at this model's clock. TimeToTicks is ceil((t - eps) x clock),
  // 0 or negative for t <= eps, saturated to 32 bits; RoundUpToClock is never
  // less than one tick. eps is 1e-6 s at clocks up to 100000, else 1e-8 s.
  std::int32_t TimeToTicks(double seconds) const;
  float RoundUpToClock(double seconds) const;

  // The table of one frame as the model built it from the settings.
  // RowEventTableFits() is false when the controller's table cannot describe
  // the frame (see BuildRowEventTable): the table is then empty, the read-out
  // time 0, and a set-up answers ST_MEMORY_ERROR.
  const std::vector<std::uint32_t>& RowEventTable() const { return rowEventTable_; }
  bool RowEventTableFits() const { return rowEventTableFits_; }

  double ClockBase() const { return clockBase_; }
  std::int32_t ColumnsBefore() const { return columnsBefore_; }
  double ReadoutTime() const { return readoutTime_; }
  double FirstSkipTime() const { return firstSkipTime_; }
  double FirstGroupTime() const { return firstGroupTime_; }
  double VerticalClearTime() const { return verticalClearTime_; }
  double KeepCleanTime() const { return keepCleanTime_; }
  double LineReadTime() const;
  // These ask a sequencer head's program, and so refit its counts.
  double WaitUnitTime();
  double MinExposureTime();
  double MinShutteredExposure();
  double MinFrameTime();

  // Changing the model in place. The first three store the time either way
  // and answer whether it reaches the shortest that the settings allow.
  bool SetExposureTime(float seconds);           // also the exposure floor
  bool SetAccumulationCycleTime(float seconds);  // reaches MinFrameTime
  // Reaches (accumulations - 1) x the accumulate cycle + MinExposureTime.
  bool SetKineticCycleTime(float seconds);
  void SetTriggerMode(int mode);
  void SetAcquisitionMode(int mode);
  void SetReadMode(int mode);  // and the columns read before column 1
  void SetNumberAccumulations(int count);
  void SetFKExposedRows(int rows);
  void SetFKExposureTime(float seconds);
  void SetFKVSTime(float seconds);
  void SetFastExtTrigger(int value);  // 0 to 2; others are ignored
  // The shift times, and the read-out times that follow from them.
  void SetHorizontalShiftTime(float seconds);
  void SetVerticalShiftTime(float seconds);
  // The table of the same frame read out as `areas`, scaled as the settings'
  // own, and the read-out times that follow from it.
  void RebuildRowEventTable(std::span<const ReadoutArea> areas);

 private:
  bool FrameTransfer() const;         // acquisition mode 6 or 7
  bool InternalTrigger() const;       // trigger mode 0 or 6
  bool UsesSequencerProgram() const;  // a head with the I2C sequencer
  std::int64_t Ticks(double seconds) const;
  double SkipLineTime(std::int64_t columns) const;
  double BinnedPixelTime(std::int64_t columns) const;
  void BuildTable(std::span<const ReadoutArea> areas);
  void WalkTable();
  void ComputeClearTimes();
  void ComputeReadoutTimes();
  float FastKineticsExposure();
  float IntensifierCycleBase(double minFrame);
  float Stretch(double cycle, double wanted);
  std::uint32_t WaitUnits(std::int64_t extraTicks);

  // From the settings.
  FrameRecord frame_;  // unscaled; its columns before follow columnsBefore_
  std::int32_t detectorWidth_ = 0;
  std::int32_t detectorHeight_ = 0;
  std::int32_t rowsBefore_ = 0;
  std::int32_t columnsBefore_ = 0;
  std::int32_t sensorColumnsLeft_ = 0;  // dark columns at the left
  std::int32_t emRegisterSize_ = 0;
  int acquisitionMode_ = 0;
  int readMode_ = 0;
  int triggerMode_ = 0;
  int numberAccumulations_ = 1;
  int fkExposedRows_ = 1;
  float exposureTime_ = 0.0f;
  float accumulationCycleTime_ = 0.0f;
  float kineticCycleTime_ = 0.0f;
  float shutterClosingTime_ = 0.0f;
  float shutterOpeningTime_ = 0.0f;
  float exposureFloor_ = 0.0f;
  float dummyHSTime_ = 0.0f;
  float dummyVSTime_ = 0.0f;
  float hsTime_ = 0.0f;
  float vsTime_ = 0.0f;
  float rowOverheadTime_ = 0.0f;
  float pixelStepTime_ = 0.0f;
  bool altPixelTimeValid_ = false;
  int operation_ = 0;
  float fkExposureTime_ = 0.0f;
  float fkVSTime_ = 0.0f;
  int fastExtTrigger_ = 0;
  std::int32_t slowVerticalSpeedFactor_ = 1;
  bool i2cSequencer_ = false;
  bool intensified_ = false;
  double clockBase_ = 1000.0;
  SequencerTiming* sequencer_ = nullptr;  // not owned

  // Computed.
  std::vector<std::uint32_t> rowEventTable_;
  bool rowEventTableFits_ = true;
  double readoutTime_ = 0.0;
  double firstSkipTime_ = 0.0;
  double firstGroupTime_ = 0.0;
  double verticalClearTime_ = 0.0;
  double keepCleanTime_ = 0.0;
};

}  // namespace tarvo
