// The search of a 1-Wire bus for the ROM codes of its devices, one device per
// pass, through the bridge's triplets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "accessories/one_wire/ow_bridge.h"

namespace tarvo::accessories {

// A device's ROM code: the family code first, then the serial number and its
// check byte, as the search assembles it bit by bit.
using RomCode = std::array<std::uint8_t, 8>;

// No real bus carries this many devices; a search that finds more is taken to
// have failed.
inline constexpr std::size_t kMostDevices = 256;

// Every device on the bus, in search order. Throws OneWireFailure with the
// status of a failed transfer, or ST_OW_INIT_FAILED when no device answers a
// pass (an empty bus) or the search finds more than kMostDevices.
std::vector<RomCode> SearchRomCodes(OWBridge& bridge);

}  // namespace tarvo::accessories
