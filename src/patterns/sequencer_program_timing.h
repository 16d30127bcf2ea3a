// The timing of a head with the I2C sequencer, as its compiled program makes
// it: the SequencerTiming that the timing model asks.
#pragma once

#include "patterns/pattern_store.h"
#include "patterns/sequencer_timing.h"

namespace tarvo {

// Answers from the loop blocks of `store` as its last build left them, at their
// outermost loop level over all blocks. Like every count fit, the queries
// rewrite the exposure (and delay) counts. A store whose last build or compile
// failed answers 0 and fits nothing. The store must outlive the object.
class SequencerProgramTiming final : public SequencerTiming {
 public:
  explicit SequencerProgramTiming(PatternStore& store) : store_(store) {}

  double ActualExposureTime(double exposure) override;
  void SetExposureCounts(double exposure) override;
  double ActualCycleTime(double exposure) override;
  double DelayUnitTime() override;

 private:
  PatternStore& store_;
};

}  // namespace tarvo
