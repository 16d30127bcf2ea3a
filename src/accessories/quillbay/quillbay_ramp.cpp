#include "accessories/quillbay/quillbay_ramp.h"

#include <algorithm>
#include <limits>

#include "accessories/quillbay/quillbay_registers.h"

namespace tarvo::accessories::quillbay {

namespace {

// Ramp steps after the first that the delays allow: the delay falls by
// `change` per step from `start` while the next delay stays above
// `shortest` + `change`. Counted in closed form, so that odd speed values
// cannot make it a long loop.
std::int64_t DelayRampSteps(std::int64_t shortest, std::int64_t start, std::int64_t change) {
  const std::int64_t room = start - shortest - change;
  return room > 0 ? (room + change - 1) / change : 0;
}

std::int32_t Clamped(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

RampPlan PlanRamp(std::int32_t units, std::int32_t shortest, std::int32_t start,
                  std::int32_t change) {
  RampPlan plan;
  plan.StartDelay = start;
  plan.DelayChange = std::max(change, kSmallestDelayChange);
  if (units <= 1) {
    plan.MoveTypeOffset = command::kOneUnitMove;
    plan.ConstantSteps = 1;
    return plan;
  }
  if (units == 2) {
    plan.MoveTypeOffset = command::kTwoUnitMove;
    plan.ConstantSteps = 1;
    return plan;
  }
  const std::int64_t delta = plan.DelayChange;
  if (shortest < start) {
    const std::int64_t past = (static_cast<std::int64_t>(start) - shortest) % delta;
    if (past > 0) plan.StartDelay = Clamped(start + delta - past);
    // Each ramp is at most half of the move, the step in the middle apart.
    const std::int64_t halfRoom = std::max<std::int64_t>((units - 1) / 2 - 1, 0);
    plan.Ramp =
        static_cast<std::int32_t>(1 + std::min(DelayRampSteps(shortest, start, delta), halfRoom));
  } else {
    plan.StartDelay = Clamped(std::int64_t{shortest} + kSmallestDelayChange);
    plan.DelayChange = kSmallestDelayChange;
  }
  plan.ConstantSteps = units - 2 * plan.Ramp - 1;
  return plan;
}

}  // namespace tarvo::accessories::quillbay
