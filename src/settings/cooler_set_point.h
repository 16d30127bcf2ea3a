// The cooler set point that means "off", as AcqData::Temperature, the
// controller and the device take it.
#pragma once

#include <cstdint>

namespace tarvo {

inline constexpr std::int32_t kCoolerOff = -999;

}  // namespace tarvo
