// Ramped cooling: the controller program's cooler ramp command, and the steps
// by which the library itself moves the set point of an XR4 head, whose cooler
// must not change by more than a few degrees at a time.
#pragma once

#include <cstdint>

namespace tarvo {

// A ramp rate outside 1..100 (degrees per step) is taken as 10.
std::int32_t ValidRampRate(std::int32_t rate);

// The ramp word of the cooler-ramp command: (10 / rate) x 2000000, truncated;
// `rate` is a valid rate.
std::uint32_t CoolerRampWord(std::int32_t rate);

// The temperature an XR4 head is driven to when asked for `requested`: a head
// asked to switch off (kCoolerOff) while it is colder than `idleCelsius` is
// warmed towards 20 degrees first; anything else stands.
std::int32_t RampTarget(std::int32_t requested, float currentCelsius, std::int32_t idleCelsius);

// The set point for this step towards `target` from `currentCelsius`: the
// target when it lies within `stepLimit` degrees (the difference truncated
// toward zero), else `stepLimit` degrees from the current temperature in the
// target's direction, truncated toward zero.
std::int32_t RampStep(std::int32_t target, float currentCelsius, std::int32_t stepLimit);

}  // namespace tarvo
