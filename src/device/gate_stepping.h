// The gate delay of a gated acquisition (controller mode 5), moved on after
// each complete image.
//
// Plain gating adds GateDelayStep (nanoseconds) to GateDelay; stepped gating
// adds a step that StepMode computes from the number of images done to
// StepDelay (picoseconds). The result is the delay and width to send to the
// delay generator, in picoseconds.
#pragma once

#include <cstdint>

#include "device/camera_records.h"

namespace tarvo {

struct GateDelayUpdate {
  std::int64_t stepPs = 0;  // the step just taken; 0 or less sends nothing
  std::int64_t delayPs = 0;
  std::int64_t widthPs = 0;
};

// The step rules of stepped gating, with coefficients c0..c5.
enum GateStepMode : std::int32_t {
  kStepConstant = 0,     // StepIncrement
  kStepExponential = 1,  // c0 x exp(d x c1)
  kStepLogarithmic = 2,  // c2 x ln(d x c3)
  kStepLinear = 3,       // d x c5 + c4
};

// Advances the gate delay in `note` after image `imagesDone` and answers what
// the delay generator is to be given. A step that is not a finite number, or
// that no 64-bit count holds, is 0; GateDelay stops at the ends of its range.
GateDelayUpdate StepGateDelay(NotificationRecord& note, std::uint32_t imagesDone);

// The gate as it stands, in picoseconds (for the start of an acquisition):
// StepDelay and StepWidth of stepped gating, else GateDelay and GateWidth in
// 64-bit products. The step is 0.
GateDelayUpdate CurrentGate(const NotificationRecord& note);

// Truncates toward zero; a value that no 64-bit integer holds, or one that is
// not finite, gives 0.
std::int64_t TruncateToInt64(double value);

}  // namespace tarvo
