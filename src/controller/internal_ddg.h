// The delay generator in the head logic of an intensified head: a 40-bit
// value at a time, selected by register 1 (intensifier_registers.h).
#pragma once

#include <cstdint>

#include "tarvo.h"

namespace tarvo {

class Micro;

// Registers 2 to 6 of `device` := the low five bytes of `value`, least
// significant first, then register 7 := 0. The first byte's status; the
// others are not checked.
TarvoStatus WriteDelayGeneratorValue(Micro& micro, std::int32_t device, std::int64_t value);

}  // namespace tarvo
