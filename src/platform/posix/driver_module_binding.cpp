#include "platform/posix/driver_module_binding.h"

#include "platform/posix/driver_host.h"

namespace tarvo::platform {
namespace {

constexpr const char* kDriverModuleName = "libqeltr.so";

const DriverModule* LoadDriverModule() {
  std::unique_ptr<DynamicLibrary> library = DynamicLibrary::Load(kDriverModuleName);
  if (!library) return nullptr;
  DriverModule module;
  module.open = library->Find<DriverModule::OpenFunction>("tarvo_driver_open");
  module.control = library->Find<DriverModule::ControlFunction>("tarvo_driver_control");
  module.close = library->Find<DriverModule::CloseFunction>("tarvo_driver_close");
  module.registry = library->Find<DriverModule::RegistryFunction>("tarvo_driver_registry");
  if (module.open == nullptr || module.control == nullptr || module.close == nullptr) {
    return nullptr;
  }
  module.library = std::move(library);
  return new DriverModule(std::move(module));  // never destroyed; see the header
}

}  // namespace

const DriverModule* LoadedDriverModule() {
  static const DriverModule* const module = LoadDriverModule();
  return module;
}

const TarvoDriverHost& DriverHost() {
  static const TarvoDriverHost host{1, &SetEventFromDriver, &ResolveAddressFromDriver};
  return host;
}

}  // namespace tarvo::platform
