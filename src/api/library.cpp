#include "api/library.h"

#include <memory>

#include "accessories/zpt/zpt_control.h"
#include "accessories/zpt/zpt_manager.h"
#include "api/life_cycle.h"
#include "api/temperature_monitor.h"
#include "device/pci_camera_manager.h"
#include "device/usb_camera_manager.h"
#include "platform/dynamic_library.h"
#include "platform/system.h"

namespace tarvo {

Library::Library() {
  // The cameras' threads run the module's code until the unload work joins them;
  // see KeepOwnModuleLoaded for where that work can run.
  platform::DynamicLibrary::KeepOwnModuleLoaded();
  InitCameraCounts();
}

Library::~Library() {
  // A client that unloads the library without ShutDown still gets every camera
  // closed: the monitor threads are stopped and joined, then the cameras torn
  // down, while the device objects can still reach their drivers.
  for (std::int32_t index = 0; index < kMaxCameras; ++index) StopMonitorThread(Slot(index));
  for (std::int32_t index = 0; index < kMaxCameras; ++index) {
    if (Slot(index).micro || Slot(index).settings) TearDownCamera(*this, index);
  }
}

void Library::InitCameraCounts() {
  std::int32_t pci = GetPCICameraManager().GetNumberPCICameras();
  std::int32_t usb = GetUSBCameraManager().GetNumberUSBCameras();
  pciCount_.store(pci);
  usbCount_.store(usb);
  availableCount_.store(pci + usb);
  spectrographCount_.store(accessories::TZPTManager::Instance().GetNumberDevices());
  countsTaken_.store(true);
}

TarvoStatus Library::SelectCameraIndex(std::int32_t index) {
  if (index < 0 || index >= kMaxCameras) return ST_ARG1_INVALID;
  current_.store(index);
  return ST_SUCCESS;
}

std::uint32_t Library::GiveOutHandle(std::int32_t index) {
  std::uint32_t expected = 0;
  std::uint32_t handle = static_cast<std::uint32_t>(index) + 100;
  handles_[static_cast<std::size_t>(index)].compare_exchange_strong(expected, handle);
  return handles_[static_cast<std::size_t>(index)].load();
}

std::int32_t Library::IndexOfHandle(std::uint32_t handle) const {
  if (handle == 0) return -1;
  for (std::int32_t index = 0; index < kMaxCameras; ++index) {
    if (HandleOf(index) == handle) return index;
  }
  return -1;
}

namespace {

// Holds the one instance, and tears it down when the library is unloaded. At
// the end of a Windows process, though, the system has already ended the
// cameras' threads and the client's, wherever they stood: a device thread in
// the middle of a USB transfer holds the USB library's lock for good, and a
// teardown would wait for it, or for a thread that no longer runs, forever.
// Then only LeaveAtProcessEnd's few safe steps are taken, and the instance
// is left to the process's end, which frees its memory and closes its devices.
struct InstanceHolder {
  InstanceHolder() = default;
  InstanceHolder(const InstanceHolder&) = delete;
  InstanceHolder& operator=(const InstanceHolder&) = delete;
  ~InstanceHolder() {
    if (!instance || !platform::ProcessIsEnding()) return;
    LeaveAtProcessEnd(*instance);
    static_cast<void>(instance.release());
  }
  std::unique_ptr<Library> instance = std::make_unique<Library>();
};

// Built on first use rather than while the module loads: no export can be reached
// before that, and the system's loader holds no lock of its own while it runs.
std::unique_ptr<Library>& Instance() {
  static InstanceHolder holder;
  return holder.instance;
}

}  // namespace

Library& TheLibrary() { return *Instance(); }

void ResetLibraryForTesting() {
  Instance().reset();
  Instance() = std::make_unique<Library>();
}

}  // namespace tarvo
