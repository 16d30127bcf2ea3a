/*
 * Counts cameras by asking each USB device for its product ID and testing it against the accepted
 * ones. A device already in use is asked through its existing handle, and any other is opened just
 * for the question.
 */
#include "device/usb_camera_manager.h"

#include "device/usb_library.h"

namespace tarvo {
namespace {

constexpr std::int32_t kBareFx2ProductId = 0x8613;

// The product ID of USB device `index`, or nothing when it can't be asked.
std::optional<std::int32_t> ProductIdOf(CypressWindows& usb, std::int32_t index) {
  const MobRigEntries& entries = usb.Entries();
  std::int32_t productId = 0;
  if (const std::optional<std::int32_t> handle = usb.InUse(index)) {
    if (entries.ProductID(*handle, &productId) != ST_SUCCESS) return std::nullopt;
    return productId;
  }
  // Starts negative, so an open that stores no handle is taken as a failure.
  std::int32_t handle = -1;
  entries.OpenUSBDevice(index, &handle);
  if (handle < 0) return std::nullopt;
  const std::int32_t status = entries.ProductID(handle, &productId);
  // Closed before the status is tested, so a failed query does not leave the device open.
  entries.CloseUSBDevice(handle);
  if (status != ST_SUCCESS) return std::nullopt;
  return productId;
}

}  // namespace

// IDs 2 and 3 don't count: no camera of those types comes up by itself.
bool IsCountedUsbProductId(std::int32_t productId) {
  switch (productId) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case kBareFx2ProductId:
      return true;
    default:
      return false;
  }
}

int TUSBCameraManager::GetNumberUSBCameras(CypressWindows& usb) const {
  if (!usb.IsLoaded()) return 0;
  std::int32_t devices = 0;
  usb.Entries().GetNumberUSBdevices(&devices);
  int cameras = 0;
  for (std::int32_t index = 0; index < devices; ++index) {
    const std::optional<std::int32_t> productId = ProductIdOf(usb, index);
    // A device that can't be asked is skipped and the count goes on with the next index.
    if (productId && IsCountedUsbProductId(*productId)) ++cameras;
  }
  return cameras;
}

int TUSBCameraManager::GetNumberUSBCameras() const {
  return GetNumberUSBCameras(GetCypressWindows());
}

TUSBCameraManager& GetUSBCameraManager() {
  // Constructed on the first call; C++ makes this initialisation thread-safe.
  static TUSBCameraManager manager;
  return manager;
}

}  // namespace tarvo
