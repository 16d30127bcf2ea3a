// An external delay generator on the GPIB bus: what a device sends it at the
// start of a gated acquisition and after each image when the gate is stepped.
//
// The results of these calls are not checked: a generator that does not answer
// leaves its gate as it was and the acquisition goes on (SendGateNs, which an
// export uses, is the exception). Times are whole ns or ps; the generator's
// own texts are those of delay_generator_commands.h.
#pragma once

#include <cstdint>

#include "device/gpib_bus.h"

namespace tarvo {

struct ExternalGenerator {
  std::int32_t board = -1;
  std::uint16_t address = 0;
  std::int32_t type = 0;  // DelayGeneratorType
};

// GPIB is used only for a board of 0 or more and an address of 1 or more.
bool IsOnGpib(std::int32_t board, std::int32_t address);

// The start of a PCI camera's gated acquisition: clears the interface of board
// 0, puts the generator in remote mode and sends the gate by its type (type 0:
// delay and width in ps, then the error status query; type 1: gate start and
// end in ns, then the query; type 2: delay and width; others: nothing more).
void ProgramGateAtStart(GpibBus& bus, const ExternalGenerator& generator, std::int64_t delayPs,
                        std::int64_t widthPs);

// After an image of a stepped series: the new delay by the generator's type
// (type 0: the delay and the query; type 1: start and end and the query; type
// 2: the delay). Type 3 has no texts and sends nothing.
void StepGateOnBus(GpibBus& bus, const ExternalGenerator& generator, std::int64_t delayPs,
                   std::int64_t widthPs);

// Clears the interface of board 0, puts the generator in remote mode and sends
// the delay and width in whole ns as type-0 texts. Stops at the first call
// whose status word has the error bit and answers false; true when none had.
bool SendGateNs(GpibBus& bus, std::int32_t board, std::uint16_t address, std::int64_t delayNs,
                std::int64_t widthNs);

}  // namespace tarvo
