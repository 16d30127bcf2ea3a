#include "device/gate_stepping.h"

#include <cmath>
#include <limits>

namespace tarvo {
namespace {

constexpr std::int64_t kPicosecondsPerNanosecond = 1000;

double SteppedGateStep(const NotificationRecord& note, std::uint32_t imagesDone) {
  const double d = imagesDone;
  auto c = [&note](int i) { return static_cast<double>(note.StepCoefficients[i].load()); };
  switch (note.StepMode.load()) {
    case kStepConstant:
      return note.StepIncrement;
    case kStepExponential:
      return c(0) * std::exp(d * c(1));
    case kStepLogarithmic:
      return c(2) * std::log(d * c(3));
    case kStepLinear:
      return d * c(5) + c(4);
    default:
      return 0.0;
  }
}

std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

GateDelayUpdate StepPlainGate(NotificationRecord& note) {
  const std::int32_t step = note.GateDelayStep;
  note.GateDelay = SaturatingAdd(note.GateDelay, step);
  return {std::int64_t{step}, std::int64_t{note.GateDelay} * kPicosecondsPerNanosecond,
          std::int64_t{note.GateWidth} * kPicosecondsPerNanosecond};
}

GateDelayUpdate StepSteppedGate(NotificationRecord& note, std::uint32_t imagesDone) {
  const std::int64_t step = TruncateToInt64(SteppedGateStep(note, imagesDone));
  note.StepDelay = note.StepDelay + static_cast<double>(step);
  return {step, TruncateToInt64(note.StepDelay), TruncateToInt64(note.StepWidth)};
}

}  // namespace

// 2^63 is exact as a double, and every double below it in magnitude truncates
// into range.
std::int64_t TruncateToInt64(double value) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!std::isfinite(value) || value >= kLimit || value < -kLimit) return 0;
  return static_cast<std::int64_t>(value);
}

GateDelayUpdate CurrentGate(const NotificationRecord& note) {
  if (note.GateStepping != 0) {
    return {0, TruncateToInt64(note.StepDelay), TruncateToInt64(note.StepWidth)};
  }
  return {0, std::int64_t{note.GateDelay} * kPicosecondsPerNanosecond,
          std::int64_t{note.GateWidth} * kPicosecondsPerNanosecond};
}

GateDelayUpdate StepGateDelay(NotificationRecord& note, std::uint32_t imagesDone) {
  return note.GateStepping == 0 ? StepPlainGate(note) : StepSteppedGate(note, imagesDone);
}

}  // namespace tarvo
