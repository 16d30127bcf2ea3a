// The delay generator that the process last chose, and the addressing of the
// head's own generator: values the delay-generator exports keep for the whole
// process (the owner object holds one of each).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "settings/acq_data.h"

namespace tarvo {

// The last SetDelayGenerator: its GPIB board (-1 none), address and type.
struct DelayGeneratorChoice {
  std::atomic<std::int32_t> board{-1};
  std::atomic<std::int16_t> address{0};
  std::atomic<std::int32_t> type{0};
};

// SetDDGAddress: the four register-1 codes (t0, delay, delay plus width,
// start) and the generator's I2C device address.
struct HeadGeneratorAddressing {
  std::array<std::atomic<std::uint8_t>, 4> codes{0x12, 0x10, 0x11, 0x04};
  std::atomic<std::uint8_t> device{0x70};
};

// A camera's settings take the process's addressing.
inline void ApplyHeadGeneratorAddressing(const HeadGeneratorAddressing& head, AcqData& acq) {
  for (std::size_t i = 0; i < head.codes.size(); ++i) acq.DDGChannelCodes[i] = head.codes[i];
  acq.DDGI2CAddress = head.device;
}

}  // namespace tarvo
