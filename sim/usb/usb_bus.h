// The process-wide state of the simulated USB library: the cameras on the bus
// and the handles open on them. The bus lock guards the lists; a camera's own
// operations run under the camera's lock only, so that a bulk-in that waits for
// an image holds up nothing else.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "usb_camera.h"

namespace tarvo::sim::usb {

// Driver 1.7, build 1400.
constexpr std::uint32_t kDefaultDriverVersion = (1u << 24) | (7u << 16) | 1400u;

class UsbBus {
 public:
  static UsbBus& Instance();

  // ---- The library's entry points -------------------------------------------------
  int DeviceCount();
  std::int32_t Open(std::int32_t index, std::int32_t& handle);
  std::int32_t Close(std::int32_t handle);
  // The camera of an open handle, or null.
  std::shared_ptr<UsbCamera> CameraOf(std::int32_t handle);
  void SetTimeOut(std::int32_t handle, std::uint32_t milliseconds);
  std::chrono::milliseconds TimeOut(std::int32_t handle);
  std::uint32_t DriverVersion();

  // ---- Control --------------------------------------------------------------------
  bool Attach(std::string_view profiles);
  int CameraCount() { return DeviceCount(); }
  std::shared_ptr<UsbCamera> Camera(int camera);
  void SetDriverVersion(std::uint32_t version);

 private:
  struct Handle {
    std::shared_ptr<UsbCamera> camera;
    std::chrono::milliseconds timeout;
  };

  // Need mutex_.
  void ReadEnvironmentOnce();
  bool AttachLocked(std::string_view profiles, bool from_environment);

  std::mutex mutex_;
  std::vector<std::shared_ptr<UsbCamera>> cameras_;
  std::map<std::int32_t, Handle> handles_;
  std::int32_t next_handle_ = 1;
  std::uint32_t driver_version_ = kDefaultDriverVersion;
  bool environment_read_ = false;
};

}  // namespace tarvo::sim::usb
