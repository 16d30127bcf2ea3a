// Counting the USB cameras.
//
// The library counts them once, when it is loaded: every device that the USB
// library sees is asked for its product ID, and the devices whose ID is one of
// a camera's count. A device that no camera of this process has open is opened
// for the question and closed again; one that a camera has open is asked
// through that camera's handle, so counting never disturbs a camera in use.
#pragma once

#include <cstdint>

namespace tarvo {

class CypressWindows;

// Product IDs 1 to 10 are the camera types (odd: firmware not running, even:
// running); the FX2 without any firmware announces 0x8613.
bool IsCountedUsbProductId(std::int32_t productId);

class TUSBCameraManager {
 public:
  // The USB cameras attached; 0 when the USB library is not loaded.
  int GetNumberUSBCameras(CypressWindows& usb) const;
  // The same through the process-wide binding.
  int GetNumberUSBCameras() const;
};

// The process's one manager.
TUSBCameraManager& GetUSBCameraManager();

}  // namespace tarvo
