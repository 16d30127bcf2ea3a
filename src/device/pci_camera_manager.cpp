#include "device/pci_camera_manager.h"

#include <fmt/printf.h>

#include "device/driver_codes.h"
#include "platform/driver_channel.h"

namespace tarvo {

int TPCICameraManager::GetNumberPCICameras() const {
  for (int number = 1; number <= driver::kMaxCards; ++number) {
    const auto channel = platform::DriverChannel::Open(
        fmt::sprintf(driver::kDeviceNameFormat, number), platform::DriverOpen::kOverlapped);
    if (!channel) return number - 1;
  }
  return driver::kMaxCards;
}

TPCICameraManager& GetPCICameraManager() {
  static TPCICameraManager manager;
  return manager;
}

}  // namespace tarvo
