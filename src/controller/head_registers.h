// The camera head's I2C devices and registers that the controller object
// itself writes.
#pragma once

#include <cstdint>

namespace tarvo::head {

// The head's sequencer and register device.
inline constexpr std::int32_t kSequencerDevice = 0x70;
inline constexpr std::int32_t kSequencerRun = 0x23;      // 0 stops the sequencer, 1 runs it
inline constexpr std::int32_t kSequencerControl = 0x24;  // cleared around program downloads
inline constexpr std::int32_t kFanControlA = 0x29;       // the two fan lines
inline constexpr std::int32_t kFanControlB = 0x2A;
inline constexpr std::int32_t kShutterControl = 0x36;  // shutter_word.h gives its values
// The fan of an intensified head: writing 0 to one of these selects its mode.
inline constexpr std::int32_t kIntensifiedFanMode0 = 0x0F;
inline constexpr std::int32_t kIntensifiedFanMode1 = 0x0E;
inline constexpr std::int32_t kIntensifiedFanMode2 = 0x10;
inline constexpr std::int32_t kUsbAcquisitionStart = 0x1A;  // keeps a USB acquisition going

// The cooler's converter: the set point out, the temperature in.
inline constexpr std::int32_t kCoolerDevice = 0x4C;
inline constexpr std::int32_t kCoolerDacRegister = 0x40;

}  // namespace tarvo::head
