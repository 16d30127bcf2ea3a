// The size of the PCI card's DMA memory, as its driver's installation leaves it
// in the registry (value "DMASizeBYTES" under the driver's service key).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/system.h"

namespace tarvo {

inline constexpr char kDmaSizeValueName[] = "DMASizeBYTES";

// The driver's key under HKEY_LOCAL_MACHINE: each system family installs the
// driver under its own service name.
std::string DmaSizeRegistryKey(const platform::SystemVersion& system);

// A little-endian number of any length: the sum of byte i x 256^i.
double LittleEndianNumber(std::span<const std::uint8_t> bytes);

// The DMA memory in bytes; 0 when the key or the value is missing.
double ReadDmaSizeBytes();

}  // namespace tarvo
