// The second generation's stepper controller as both sides of the bus see it:
// the library's motor transfers (in the controller) and the spectrograph's
// operations. Its motor registers lie at the spectrograph's expander address;
// these are its fixed addresses, status registers and bits.
#pragma once

#include <cstdint>

namespace tarvo::accessories::zpt_stepper {

// The limit selectors: which sensor edge ends a motor's next move.
inline constexpr std::uint8_t kSelectorDevice = 0x10;
// The command byte and the status registers.
inline constexpr std::uint8_t kStatusDevice = 0x11;
inline constexpr std::uint8_t kWaveStatus = 0x01;      // bits 0, 1 the sensors; 2, 3 the limits
inline constexpr std::uint8_t kApertureStatus = 0x21;  // bits 0, 1 the sensors
inline constexpr std::uint8_t kUpperLimitBit = 0x04;
inline constexpr std::uint8_t kLowerLimitBit = 0x08;

// The stepper motors that drive the wavelength and the aperture.
inline constexpr std::int32_t kWaveMotor = 0;
inline constexpr std::int32_t kApertureMotor = 1;

// Polls of a motor's busy bits, at least 10 ms each: some five minutes, longer
// than any move of either drive takes.
inline constexpr int kIdlePolls = 30000;

}  // namespace tarvo::accessories::zpt_stepper
