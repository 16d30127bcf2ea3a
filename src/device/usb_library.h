// CypressWindows: the binding of the USB library through which every USB
// camera is reached.
//
// The library ("mobrig.dll"; on POSIX systems the platform layer maps the name
// to "libmobrig.so") is looked for first in the folder of this library's own
// file, then through the system's search path. All 22 of its entry points must
// resolve; a library that lacks any one is not used at all, and then no USB
// camera is counted and every camera is a PCI card's. The library is
// initialised once after binding and finalised when the binding goes.
//
// Status results of the entries use the status numbers (ST_SUCCESS on success).
// The library serves several threads at once (the control, poll and event
// threads of every camera); the binding adds no lock around its calls. The
// table of open handles (InUse) is locked.
//
// Life: one process-wide binding (GetCypressWindows), made on first use and
// destroyed at exit, after the library's owner has torn its cameras down (it is
// made while the owner is built). Tests make their own from an entry table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dynamic_library.h"
#include "tarvo.h"

namespace tarvo {

inline constexpr char kUsbLibraryName[] = "mobrig.dll";

// The entry points of the USB library, in the library's own order. The setup
// block of a vendor request is the 10-byte wire block of usb_requests.h.
struct MobRigEntries {
  void(TARVO_CALL* Initialise)() = nullptr;
  void(TARVO_CALL* Finalise)() = nullptr;
  std::int32_t(TARVO_CALL* GetNumberUSBdevices)(std::int32_t* count) = nullptr;  // the count
  std::int32_t(TARVO_CALL* GetPipeInfo)(std::int32_t handle, std::int32_t* pipes) = nullptr;
  std::int32_t(TARVO_CALL* VendorRequest)(std::int32_t handle, std::uint16_t length,
                                          std::uint32_t* transferred, std::uint8_t* data,
                                          const std::uint8_t* setup) = nullptr;
  void(TARVO_CALL* SetTimeOut)(std::int32_t handle, std::uint32_t milliseconds) = nullptr;
  std::int32_t(TARVO_CALL* BulkTransferIn)(std::int32_t handle, std::uint8_t* buffer,
                                           std::uint32_t length) = nullptr;
  std::int32_t(TARVO_CALL* BulkTransferOut)(std::int32_t handle, const std::uint8_t* buffer,
                                            std::uint32_t length) = nullptr;
  std::int32_t(TARVO_CALL* GetMaxPacketSize)(std::int32_t handle,
                                             std::int32_t* size) = nullptr;  // the size
  std::int32_t(TARVO_CALL* ResetFX2)(std::int32_t handle, std::uint8_t hold) = nullptr;
  std::int32_t(TARVO_CALL* ProductID)(std::int32_t handle, std::int32_t* productId) = nullptr;
  std::int32_t(TARVO_CALL* Download)(std::int32_t handle, std::uint16_t address,
                                     const std::uint8_t* data, std::uint32_t length) = nullptr;
  std::int32_t(TARVO_CALL* RefreshUSB)(std::int32_t handle) = nullptr;
  std::int32_t(TARVO_CALL* ResetUSB)(std::int32_t handle) = nullptr;
  std::int32_t(TARVO_CALL* OpenUSBDevice)(std::int32_t index, std::int32_t* handle) = nullptr;
  std::int32_t(TARVO_CALL* CloseUSBDevice)(std::int32_t handle) = nullptr;
  std::int32_t(TARVO_CALL* USBDeviceAbort)(std::int32_t handle) = nullptr;
  std::int32_t(TARVO_CALL* GetDriverVersion)(std::uint32_t* version) = nullptr;
  std::int32_t(TARVO_CALL* CreateZPTDevice)() = nullptr;
  std::int32_t(TARVO_CALL* DeleteZPTDevice)() = nullptr;
  std::int32_t(TARVO_CALL* GetNumberZPTdevices)(std::int32_t* count) = nullptr;  // the count
  std::int32_t(TARVO_CALL* ZPTVendorRequest)(std::uint16_t length, std::uint32_t* transferred,
                                             std::uint8_t* data,
                                             const std::uint8_t* setup) = nullptr;
};

inline constexpr int kMobRigEntryCount = 22;

// The entries' exported names, in the order of MobRigEntries.
extern const std::array<const char*, kMobRigEntryCount> kMobRigEntryNames;

// Fills the table by name through `lookup` (a symbol's address, or null). True
// when every entry was found.
bool ResolveMobRigEntries(const std::function<void*(const char*)>& lookup, MobRigEntries& entries);

// Where the library is looked for first: `folder` without one trailing
// separator, then one backslash and the library's name.
std::string UsbLibraryPath(const std::string& folder);

class CypressWindows {
 public:
  // Loads the library from `folder` (UsbLibraryPath), else by the search path,
  // and resolves its entries.
  explicit CypressWindows(const std::string& folder);
  // Binds a table that is already resolved (tests). It counts as loaded when no
  // entry is missing.
  explicit CypressWindows(const MobRigEntries& entries);
  ~CypressWindows();
  CypressWindows(const CypressWindows&) = delete;
  CypressWindows& operator=(const CypressWindows&) = delete;

  bool IsLoaded() const { return loaded_; }
  // The entries; every one of them is set while IsLoaded().
  const MobRigEntries& Entries() const { return entries_; }

  // The handle through which a camera's device has USB device `index` open, so
  // that counting asks that camera instead of opening it once more.
  void MarkInUse(std::int32_t index, std::int32_t handle);
  void ReleaseInUse(std::int32_t index);
  std::optional<std::int32_t> InUse(std::int32_t index) const;

 private:
  void Bind();

  std::unique_ptr<platform::DynamicLibrary> library_;
  MobRigEntries entries_;
  bool loaded_ = false;
  mutable std::mutex inUseLock_;
  std::array<std::optional<std::int32_t>, 8> inUse_;  // by USB device index
};

// The process-wide binding, made on first use with the folder of this
// library's own file.
CypressWindows& GetCypressWindows();

}  // namespace tarvo
