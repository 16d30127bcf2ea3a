// How long the card takes over each read-out, from the times it was sent: the
// exposure in ticks of its clock, the shift times of the acquisition block (whole
// microseconds) walked over the row-event table, and the wait units by which the
// host lengthens the accumulate and kinetic cycles.
#pragma once

#include "acquisition_plan.h"

namespace tarvo::sim {

struct FrameTiming {
  double exposure = 0;        // seconds of one exposure (fast kinetics: of all sub-exposures)
  double readout = 0;         // seconds to read the table once
  double accumulate_gap = 0;  // extra seconds before each further accumulation of an image
  double kinetic_gap = 0;     // extra seconds before each image after the first
};

FrameTiming TimingOf(const AcquisitionPlan& plan);

}  // namespace tarvo::sim
