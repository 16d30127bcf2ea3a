// The USB library's entry points, as the camera library calls them. Nothing
// thrown inside the simulator crosses into the caller: a call that cannot be
// served fails as the library's call would.
#include <cstdint>
#include <span>
#include <utility>

#include "usb_bus.h"
#include "usb_sim_control.h"

namespace {

using tarvo::sim::usb::UsbBus;
using tarvo::sim::usb::UsbCamera;
namespace status = tarvo::sim::usb::status;

// The length of the setup block is a precondition: the caller passes a bare pointer, so its size
// cannot be checked here.
constexpr std::size_t kSetupBytes = 10;

// The type of `failure` follows from what `call` returns and is not deduced from the argument, so
// a status constant converts to it. The call must return a value, since a void parameter could not
// be declared.
template <class Call>
auto Guarded(decltype(std::declval<Call>()()) failure, Call&& call) {
  try {
    return call();
  } catch (...) {
    return failure;
  }
}

// The kind of a vendor request: its request code and direction (usb_sim_control.h).
std::uint32_t VendorKind(const std::uint8_t* setup10) {
  // A request 0xBA with a nonzero first setup byte gives 0x1BA00 combined with the vendor call
  // code; the same request with a zero first byte gives 0xBA00.
  return TARVO_SIM_USB_CALL_VENDOR | (std::uint32_t{setup10[4]} << 8) |
         (setup10[0] != 0 ? std::uint32_t{1} << 16 : 0);
}

// Runs `call` on the camera of an open handle, counted as a call of `kind`;
// 20013 for any other handle, 20049 for a call that is to fail.
template <class Call>
std::int32_t OnCamera(std::int32_t handle, std::uint32_t kind, Call&& call) {
  // The shared pointer keeps the camera alive for the whole call, even when another thread closes
  // the handle or attaches other cameras meanwhile. A call made to fail here does not reach the
  // camera, so it leaves no entry in the camera's transfer record.
  return Guarded(status::kFailed, [&]() -> std::int32_t {
    std::shared_ptr<UsbCamera> camera = UsbBus::Instance().CameraOf(handle);
    if (!camera) return status::kNotThere;
    if (!camera->call_faults().Count(kind)) return status::kFailed;
    return call(*camera);
  });
}

}  // namespace

extern "C" {

// Nothing to prepare: the bus is created by the first call that needs it.
void _mobRigInitialise(void) {}

// Open handles and attached cameras stay as they are.
void _mobRigFinalise(void) {}

int32_t _mobRigGetNumberUSBdevices(int32_t* count) {
  // A failure counts as an empty bus, because the caller gets a number here and not a status.
  const int32_t devices = Guarded(0, [] { return UsbBus::Instance().DeviceCount(); });
  if (count != nullptr) *count = devices;
  return devices;
}

int32_t _mobRigGetPipeInfo(int32_t handle, int32_t* pipeCount) {
  if (pipeCount == nullptr) return status::kFailed;
  return OnCamera(handle, TARVO_SIM_USB_CALL_PIPE_INFO,
                  [&](UsbCamera& camera) { return camera.PipeCount(*pipeCount); });
}

int32_t _mobRigVendorRequest(int32_t handle, uint16_t length, uint32_t* transferred, uint8_t* data,
                             const uint8_t* setup10) {
  // The setup block must be checked before VendorKind() reads it. A null data pointer is accepted
  // with length 0, for requests without a data stage.
  if (setup10 == nullptr || (data == nullptr && length != 0)) return status::kFailed;
  uint32_t moved = 0;
  const int32_t result = OnCamera(handle, VendorKind(setup10), [&](UsbCamera& camera) {
    return camera.VendorRequest(std::span<const uint8_t, kSetupBytes>(setup10, kSetupBytes),
                                std::span<uint8_t>(data, length), moved);
  });
  // Written on failure too: `moved` is still 0 when the camera was not reached.
  if (transferred != nullptr) *transferred = moved;
  return result;
}

void _mobRigSetTimeOut(int32_t handle, uint32_t milliseconds) {
  // The entry point returns nothing, so a time-out for an unknown handle is dropped silently; the
  // 0 merely gives Guarded() a value to return.
  Guarded(0, [&] {
    UsbBus::Instance().SetTimeOut(handle, milliseconds);
    return 0;
  });
}

int32_t _mobRigBulkTransferIn(int32_t handle, uint8_t* buffer, uint32_t length) {
  if (buffer == nullptr && length != 0) return status::kFailed;
  return OnCamera(handle, TARVO_SIM_USB_CALL_BULK_IN, [&](UsbCamera& camera) {
    // The time-out is looked up before BulkIn() takes the camera's lock, and the bus lock is free
    // again by then. A long wait for an image therefore does not block calls on other handles.
    return camera.BulkIn(std::span<uint8_t>(buffer, length), UsbBus::Instance().TimeOut(handle));
  });
}

int32_t _mobRigBulkTransferOut(int32_t handle, const uint8_t* buffer, uint32_t length) {
  if (buffer == nullptr && length != 0) return status::kFailed;
  return OnCamera(handle, TARVO_SIM_USB_CALL_BULK_OUT, [&](UsbCamera& camera) {
    return camera.BulkOut(std::span<const uint8_t>(buffer, length));
  });
}

int32_t _mobRigGetMaxPacketSize(int32_t handle, int32_t* size) {
  int32_t packet = 0;
  // The status is discarded because the caller gets the size itself; a bad handle or a forced
  // failure shows as size 0.
  OnCamera(handle, TARVO_SIM_USB_CALL_MAX_PACKET, [&](UsbCamera& camera) {
    packet = camera.MaxPacketSize();
    return status::kSuccess;
  });
  if (size != nullptr) *size = packet;
  return packet;
}

int32_t _mobRigResetFX2(int32_t handle, uint8_t hold) {
  // Any nonzero value holds the CPU; 0 releases it.
  return OnCamera(handle, TARVO_SIM_USB_CALL_RESET_CPU,
                  [&](UsbCamera& camera) { return camera.ResetCpu(hold != 0); });
}

int32_t _mobRigProductID(int32_t handle, int32_t* productId) {
  if (productId == nullptr) return status::kFailed;
  return OnCamera(handle, TARVO_SIM_USB_CALL_PRODUCT_ID,
                  [&](UsbCamera& camera) { return camera.ProductId(*productId); });
}

int32_t _mobRigDownload(int32_t handle, uint16_t address, const uint8_t* data, uint32_t length) {
  if (data == nullptr && length != 0) return status::kFailed;
  return OnCamera(handle, TARVO_SIM_USB_CALL_DOWNLOAD, [&](UsbCamera& camera) {
    // The 16-bit address can name external RAM, but the chip refuses a download that reaches
    // beyond internal RAM.
    return camera.Download(address, std::span<const uint8_t>(data, length));
  });
}

int32_t _mobRigRefreshUSB(int32_t handle) {
  return OnCamera(handle, TARVO_SIM_USB_CALL_REFRESH,
                  [](UsbCamera& camera) { return camera.Refresh(); });
}

int32_t _mobRigResetUSB(int32_t handle) {
  return OnCamera(handle, TARVO_SIM_USB_CALL_RESET_PORT,
                  [](UsbCamera& camera) { return camera.PortReset(); });
}

int32_t _mobRigOpenUSBDevice(int32_t index, int32_t* handle) {
  if (handle == nullptr) return status::kFailed;
  return Guarded(status::kFailed, [&] {
    std::shared_ptr<UsbCamera> camera = UsbBus::Instance().Camera(index);
    // There is no handle yet, so the forced failure is looked up by index and not through
    // OnCamera(). An index without a camera passes this test and gets its status from Open().
    if (camera && !camera->call_faults().Count(TARVO_SIM_USB_CALL_OPEN)) return status::kFailed;
    return UsbBus::Instance().Open(index, *handle);
  });
}

int32_t _mobRigCloseUSBDevice(int32_t handle) {
  // Goes to the bus directly, as closing changes the handle list; no forced failure is consulted
  // for it.
  return Guarded(status::kFailed, [&] { return UsbBus::Instance().Close(handle); });
}

int32_t _mobRigUSBDeviceAbort(int32_t handle) {
  return OnCamera(handle, TARVO_SIM_USB_CALL_ABORT,
                  [](UsbCamera& camera) { return camera.Abort(); });
}

int32_t _mobRigGetDriverVersion(uint32_t* version) {
  if (version == nullptr) return status::kFailed;
  *version = UsbBus::Instance().DriverVersion();
  return status::kSuccess;
}

// No spectrograph accessory is on the simulated bus.
int32_t _mobRigCreateZPTDevice(void) { return status::kSuccess; }

int32_t _mobRigDeleteZPTDevice(void) { return status::kSuccess; }

// Creating the device succeeds but the count is 0, so a caller that counts first finds nothing to
// address.
int32_t _mobRigGetNumberZPTdevices(int32_t* count) {
  if (count != nullptr) *count = 0;
  return 0;
}

int32_t _mobRigZPTVendorRequest(uint16_t /*length*/, uint32_t* transferred, uint8_t* /*data*/,
                                const uint8_t* /*setup10*/) {
  if (transferred != nullptr) *transferred = 0;
  return status::kNotThere;
}

}  // extern "C"
