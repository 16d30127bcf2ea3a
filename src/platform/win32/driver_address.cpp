#include <cstdint>

#include "platform/driver_channel.h"

namespace tarvo::platform {

// The 32-bit library hands the driver the address itself.
DriverAddress::DriverAddress(void* block, std::size_t)
    : word_(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block))) {}

DriverAddress::~DriverAddress() = default;

}  // namespace tarvo::platform
