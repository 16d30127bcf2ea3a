// What the timing model asks of the compiled sequencer program of a head with
// the I2C sequencer (the Vexa flag of the settings).
#pragma once

namespace tarvo {

// The compiled program of the current camera, measured at its outermost loop
// level over all blocks. Times are seconds. Every query refits the program's
// exposure counts (and ActualCycleTime its delay counts) as a side effect, so
// the program must be compiled again before the head sees a refit.
class SequencerTiming {
 public:
  virtual ~SequencerTiming() = default;

  // Fits the exposure counts to `exposure` and answers the exposure that the
  // program then makes, rounded up to its timing clock.
  virtual double ActualExposureTime(double exposure) = 0;
  // Fits the exposure counts to `exposure`.
  virtual void SetExposureCounts(double exposure) = 0;
  // Fits the exposure counts to `exposure` and the delay to its minimum, and
  // answers the cycle that the program then makes.
  virtual double ActualCycleTime(double exposure) = 0;
  // One pass of the delay unit by which the program lengthens a cycle.
  virtual double DelayUnitTime() = 0;
};

}  // namespace tarvo
