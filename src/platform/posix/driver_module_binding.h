// The stand-in driver module ("libqeltr.so"), loaded once for the whole
// process on first use and never unloaded: device objects may still call into
// it while other objects are destroyed at exit.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/driver_module.h"
#include "platform/dynamic_library.h"

namespace tarvo::platform {

struct DriverModule {
  using OpenFunction = int(const char* deviceName, const TarvoDriverHost* host);
  using ControlFunction = int(int handle, std::uint32_t code, const void* in, std::uint32_t inBytes,
                              void* out, std::uint32_t outBytes, std::uint32_t* returned);
  using CloseFunction = void(int handle);
  using RegistryFunction = int(const char* key, const char* value, void* data,
                               std::uint32_t* bytes);

  std::unique_ptr<DynamicLibrary> library;
  OpenFunction* open = nullptr;
  ControlFunction* control = nullptr;
  CloseFunction* close = nullptr;
  RegistryFunction* registry = nullptr;  // optional
};

// The module, or null when it is missing or lacks one of its required entry
// points (then no driver device exists).
const DriverModule* LoadedDriverModule();

}  // namespace tarvo::platform
