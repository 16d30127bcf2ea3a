#include "controller/dma_size_registry.h"

namespace tarvo {

std::string DmaSizeRegistryKey(const platform::SystemVersion& system) {
  using Platform = platform::SystemVersion::Platform;
  if (system.platform == Platform::kWindows9x) {
    return "SYSTEM\\CurrentControlSet\\Services\\Class\\TarvoTechnology";
  }
  if (system.platform == Platform::kWindowsNT && system.major == 5) {
    return "SYSTEM\\CurrentControlSet\\Services\\TarvoWDM\\Parameters";
  }
  return "SYSTEM\\CurrentControlSet\\Services\\QELTR\\Parameters";
}

double LittleEndianNumber(std::span<const std::uint8_t> bytes) {
  double number = 0.0;
  double scale = 1.0;
  for (std::uint8_t byte : bytes) {
    number += byte * scale;
    scale *= 256.0;
  }
  return number;
}

double ReadDmaSizeBytes() {
  const auto value = platform::ReadMachineRegistryValue(
      DmaSizeRegistryKey(platform::GetSystemVersion()), kDmaSizeValueName);
  return value ? LittleEndianNumber(*value) : 0.0;
}

}  // namespace tarvo
