/*
 * Asks the USB binding for its spectrograph count through one shared manager; the overload without
 * arguments passes the process-wide binding to the other.
 */
#include "accessories/zpt/zpt_manager.h"

#include "device/usb_library.h"

namespace tarvo::accessories {

TZPTManager& TZPTManager::Instance() {
  static TZPTManager manager;
  return manager;
}

std::int32_t TZPTManager::GetNumberDevices(CypressWindows& usb) const {
  if (!usb.IsLoaded()) return 0;
  std::int32_t count = 0;
  usb.Entries().GetNumberZPTdevices(&count);
  return count;
}

std::int32_t TZPTManager::GetNumberDevices() const { return GetNumberDevices(GetCypressWindows()); }

}  // namespace tarvo::accessories
