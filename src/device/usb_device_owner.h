// What a USB camera's device needs from the controller that owns it, beyond
// what every device does.
//
// The controller implements it. The device asks these from the controller's
// thread and from its own poll and event threads (ImageWords), so each must be
// safe to call from a device thread while the owner is alive; they answer
// values that change only while the camera is idle.
#pragma once

#include <cstdint>
#include <string>

#include "device/device_owner.h"

namespace tarvo {

class UsbDeviceOwner : public DeviceOwner {
 public:
  // 1: no transfer is made; every control transfer reports success.
  virtual std::int32_t GetDemoMode() const = 0;
  // The camera-bus spectrograph marker; negative (none) makes every transfer
  // to device 0x11 or 0x51 switch the bus first.
  virtual std::int32_t GetAccessoryMarker() const = 0;
  // The device description: the head family decides the form of a burst write.
  virtual std::string GetDescription() const = 0;
  // The 32-bit words of one image as the camera transfers it.
  virtual std::int32_t ImageWords() const = 0;
  // detector.ini, whose TryDir switch says where firmware files are read from.
  virtual std::string GetIniPath() const = 0;

 protected:
  ~UsbDeviceOwner() = default;
};

}  // namespace tarvo
