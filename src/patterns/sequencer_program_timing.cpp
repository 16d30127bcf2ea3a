#include "patterns/sequencer_program_timing.h"

#include "patterns/count_fitting.h"

namespace tarvo {

// A store whose last build failed has no program the head could run, so it
// has no times either: they read as 0, as for a head given no program.

double SequencerProgramTiming::ActualExposureTime(double exposure) {
  if (store_.LastBuild != ProgramBuild::kBuilt) return 0.0;
  return tarvo::ActualExposureTime(store_, exposure);
}

void SequencerProgramTiming::SetExposureCounts(double exposure) {
  if (store_.LastBuild != ProgramBuild::kBuilt) return;
  tarvo::SetExposureCounts(store_, exposure);
}

double SequencerProgramTiming::ActualCycleTime(double exposure) {
  if (store_.LastBuild != ProgramBuild::kBuilt) return 0.0;
  return tarvo::ActualCycleTime(store_, exposure);
}

double SequencerProgramTiming::DelayUnitTime() {
  if (store_.LastBuild != ProgramBuild::kBuilt) return 0.0;
  return tarvo::DelayUnitTime(store_, kOutermostLevel, "");
}

}  // namespace tarvo
