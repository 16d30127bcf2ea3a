#include "controller/zpt_motion.h"

#include <algorithm>
#include <limits>

namespace tarvo {

namespace {

constexpr std::int64_t kBaseTimeoutMs = 500;
constexpr std::int32_t kShortestDelta = 3;

std::uint32_t ClampToWord(std::int64_t ms) {
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

StepperProfile MakeStepperProfile(std::int32_t steps, std::int32_t min, std::int32_t max,
                                  std::int32_t delta) {
  StepperProfile profile{max, delta, 1, 0};
  if (steps == 1) return {0, kShortestDelta, kSingleStepRamp, 0};
  if (steps == 2) return {max, kShortestDelta, 1, 0};
  if (min < max) {
    const std::int64_t span = static_cast<std::int64_t>(max) - min;
    if (span % delta != 0) {
      profile.top = static_cast<std::int32_t>(min + (span / delta + 1) * delta);
    }
    std::int64_t m = max;
    while (min + static_cast<std::int64_t>(delta) < m && profile.ramp < (steps - 1) / 2) {
      ++profile.ramp;
      m -= delta;
    }
  } else {
    profile.top = static_cast<std::int32_t>(std::int64_t{min} + kShortestDelta);
    profile.delta = kShortestDelta;
  }
  profile.flat = steps - 2 * profile.ramp;
  return profile;
}

TimedMoveSpeeds MakeTimedMoveSpeeds(std::int32_t steps, std::int32_t start, std::int32_t top,
                                    std::int32_t ramp) {
  const std::int32_t s = std::max(start, 1);
  std::int64_t t = std::max(top, s);
  if (2 * t / ramp > steps) t = steps / (2 * static_cast<std::int64_t>(ramp));
  t = std::max<std::int64_t>(t, 1);
  return {s, static_cast<std::int32_t>(t)};
}

// The move's flat part at the start delay plus its two ramps, a quarter
// millisecond per delay unit, and the usual wait on top.
std::uint32_t TimedMoveTimeoutMs(std::int32_t steps, const TimedMoveSpeeds& speeds,
                                 std::int32_t ramp) {
  const std::int64_t s = speeds.start;
  const std::int64_t t = speeds.top;
  const std::int64_t flat = (steps - (2 * (t - s)) / ramp) * (s + 1);
  // The sum of (t + 1 - ramp x i) over the n ramp steps i = 0 .. n - 1.
  const std::int64_t n = std::max<std::int64_t>((t - s) / ramp, 0);
  const std::int64_t ramped = n * (t + 1) - ramp * (n * (n - 1) / 2);
  return ClampToWord((2 * ramped + flat) / 4 + kBaseTimeoutMs);
}

std::uint32_t TimedTransferTimeoutMs(std::int32_t delay, std::int32_t repetitions) {
  const double ms = (delay * 1.1 + 100.0) * repetitions * 1.1 * 0.001 + 500.0;
  return ClampToWord(static_cast<std::int64_t>(ms));
}

}  // namespace tarvo
