// The words that stand for events in the blocks of the Windows 9x driver.
//
// That driver runs in ring 0 and takes the ring-0 handles that the system's
// "OpenVxDHandle" gives for events; every other driver takes the events' own
// words.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/event.h"

namespace tarvo {

// One word per event, for the driver of the running system. A null event, or
// one the system cannot convert, gives 0.
std::vector<std::uint32_t> DriverEventWords(std::span<platform::Event* const> events);

}  // namespace tarvo
