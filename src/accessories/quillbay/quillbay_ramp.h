// How a stepper move of the Quillbay spectrograph is programmed: its move type
// and the speed ramp that the motor controller runs.
//
// A ramped move starts at the start delay between steps, shortens the delay by
// the delay change on each ramp step until it would pass the shortest delay,
// runs the constant-speed steps and ramps down again. Moves of one or two units
// have move types of their own and no ramp.
#pragma once

#include <cstdint>

namespace tarvo::accessories::quillbay {

struct RampPlan {
  std::uint8_t MoveTypeOffset = 0;  // 0 ramped, command::kOneUnitMove, command::kTwoUnitMove
  std::int32_t StartDelay = 0;
  std::int32_t DelayChange = 0;  // at least kSmallestDelayChange
  std::int32_t Ramp = 1;         // steps of each ramp, counting the first
  std::int32_t ConstantSteps = 0;
};

// The plan for `units` units (steps, or double steps) at the speed set
// {shortest, start, change}. When the start delay is above the shortest, the
// start delay sent is raised to the next value that leaves (start - shortest)
// a whole number of changes, while the ramp is counted from the start delay
// itself; when it is not above, the move runs at shortest + 3 throughout.
RampPlan PlanRamp(std::int32_t units, std::int32_t shortest, std::int32_t start,
                  std::int32_t change);

}  // namespace tarvo::accessories::quillbay
