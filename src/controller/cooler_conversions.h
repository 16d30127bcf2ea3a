// The cooler's conversions between degrees Celsius and the 8-bit codes of its
// converters, for both kinds of head.
//
// A head without the I2C sequencer is cooled by the controller program, which
// takes a DAC code and gives a reading that both span the settable range
// linearly: code 0 (reading 0) is the top of the range, 255 its bottom. A head
// with the I2C sequencer has a DAC and a temperature sensor of its own on its
// I2C bus, with fixed linear characteristics that differ between families, and
// a per-head offset from the head record.
#pragma once

#include <cstdint>

namespace tarvo {

// ---- Controller program ----------------------------------------------------

// The DAC code for `celsius` in the settable range [minimum, maximum]:
// (maximum - celsius) x 255 / (maximum - minimum), truncated toward zero. An
// empty range (maximum equal to minimum) gives 0 rather than a division by zero.
std::int32_t ControllerDacCode(std::int32_t celsius, std::int32_t maximum, std::int32_t minimum);

// The temperature of a reading 0..255: maximum - (maximum - minimum) x reading / 255.
float ControllerTemperature(std::uint32_t reading, std::int32_t maximum, std::int32_t minimum);

// ---- Heads with the I2C sequencer --------------------------------------------

enum class SequencerCoolerFamily {
  kDexbox,    // the description names the Dexbox family
  kStandard,  // every other head with the I2C sequencer
};

// The DAC code for a set point, truncated toward zero and kept within 0..255
// (a set point beyond what the DAC spans gives its nearest end, not a code
// that wraps round to the far end). The Dexbox code does not use the offset.
std::uint8_t SequencerDacCode(SequencerCoolerFamily family, std::int32_t celsius,
                              std::int8_t offset);

// The temperature of a sensor byte.
float SequencerTemperature(SequencerCoolerFamily family, std::uint8_t reading, std::int8_t offset);

}  // namespace tarvo
