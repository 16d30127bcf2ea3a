// The controller program's cooler: its DAC code for a temperature and the
// ramp command's words. Used for heads whose cooler the PCI card drives.
#pragma once

#include <cstdint>

namespace tarvo {

// The DAC code for `celsius` in the settable range [minimum, maximum]: 0 at the
// top of the range, 255 at its bottom, truncated toward zero. An empty range
// (maximum equal to minimum) gives 0 rather than a division by zero.
std::int32_t ControllerDacCode(std::int32_t celsius, std::int32_t maximum, std::int32_t minimum);

// A ramp rate outside 1..100 (degrees per step) is taken as 10.
std::int32_t ValidRampRate(std::int32_t rate);

// The ramp word of the cooler-ramp command: (10 / rate) x 2000000, truncated;
// `rate` is a valid rate.
std::uint32_t CoolerRampWord(std::int32_t rate);

}  // namespace tarvo
