// The arithmetic of the camera-bus spectrograph's motor transfers: the speed
// profile of a stepper move, and how long the controller program's timed moves
// and transfers may take, so that the host-command wait outlasts them.
#pragma once

#include <cstdint>

namespace tarvo {

// A stepper move's profile as the stepper controller takes it: the top delay,
// the change of delay per ramp step, the ramp steps and the flat steps. A ramp
// of kSingleStepRamp makes a move of one step.
struct StepperProfile {
  std::int32_t top = 0;
  std::int32_t delta = 0;
  std::int32_t ramp = 1;
  std::int32_t flat = 0;
};
inline constexpr std::int32_t kSingleStepRamp = 0xFFFFF1;

// `steps` >= 1; `delta` >= 3. The ramp runs from the top delay down by `delta`
// per step towards `min`, for at most half of the move.
StepperProfile MakeStepperProfile(std::int32_t steps, std::int32_t min, std::int32_t max,
                                  std::int32_t delta);

// The start and top delays that a timed move of `steps` steps runs at; `ramp`
// >= 1.
struct TimedMoveSpeeds {
  std::int32_t start = 0;
  std::int32_t top = 0;
};
TimedMoveSpeeds MakeTimedMoveSpeeds(std::int32_t steps, std::int32_t start, std::int32_t top,
                                    std::int32_t ramp);

// The host-command time-out for a timed move at those speeds, and for a timed
// transfer of `repetitions` writes `delay` apart (delay >= 205), in ms.
std::uint32_t TimedMoveTimeoutMs(std::int32_t steps, const TimedMoveSpeeds& speeds,
                                 std::int32_t ramp);
std::uint32_t TimedTransferTimeoutMs(std::int32_t delay, std::int32_t repetitions);

}  // namespace tarvo
