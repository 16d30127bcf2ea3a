// The services that the stand-in driver module reaches through its
// TarvoDriverHost: they resolve the tokens of Event::DriverWord and
// DriverAddress.
#pragma once

#include <cstdint>

#include "platform/driver_module.h"

namespace tarvo::platform {

// Sets the event whose DriverWord is `eventWord`; unknown words are ignored.
void SetEventFromDriver(std::uint32_t eventWord);

// The block whose DriverAddress word is `addressWord` when it is at least
// `bytes` long, else null.
void* ResolveAddressFromDriver(std::uint32_t addressWord, std::uint32_t bytes);

// The host record handed to the module; it lives for the whole process.
const TarvoDriverHost& DriverHost();

}  // namespace tarvo::platform
