// The 32-bit Windows camera library calls its USB library with the stdcall
// convention. This skin gives the simulated library's entries, plain C
// functions, that convention under the same exported names, so that a 32-bit
// Windows client can run against simulated USB cameras. Each entry forwards
// its arguments unchanged.
#include <cstdint>

// The simulator's own entries, reached by their linker names: a plain C
// function `f` is `_f` to the 32-bit linker, a stdcall one `_f@bytes`, so both
// live side by side.
#define TARVO_SIM_PLAIN(name) __asm__("__mobRig" #name)
#define TARVO_SIM_ENTRY extern "C" __declspec(dllexport) __attribute__((stdcall))

using std::int32_t;
using std::uint16_t;
using std::uint32_t;
using std::uint8_t;

extern "C" {
void PlainInitialise() TARVO_SIM_PLAIN(Initialise);
void PlainFinalise() TARVO_SIM_PLAIN(Finalise);
int32_t PlainGetNumberUSBdevices(int32_t*) TARVO_SIM_PLAIN(GetNumberUSBdevices);
int32_t PlainGetPipeInfo(int32_t, int32_t*) TARVO_SIM_PLAIN(GetPipeInfo);
int32_t PlainVendorRequest(int32_t, uint16_t, uint32_t*, uint8_t*, const uint8_t*)
    TARVO_SIM_PLAIN(VendorRequest);
void PlainSetTimeOut(int32_t, uint32_t) TARVO_SIM_PLAIN(SetTimeOut);
int32_t PlainBulkTransferIn(int32_t, uint8_t*, uint32_t) TARVO_SIM_PLAIN(BulkTransferIn);
int32_t PlainBulkTransferOut(int32_t, const uint8_t*, uint32_t) TARVO_SIM_PLAIN(BulkTransferOut);
int32_t PlainGetMaxPacketSize(int32_t, int32_t*) TARVO_SIM_PLAIN(GetMaxPacketSize);
int32_t PlainResetFX2(int32_t, uint8_t) TARVO_SIM_PLAIN(ResetFX2);
int32_t PlainProductID(int32_t, int32_t*) TARVO_SIM_PLAIN(ProductID);
int32_t PlainDownload(int32_t, uint16_t, const uint8_t*, uint32_t) TARVO_SIM_PLAIN(Download);
int32_t PlainRefreshUSB(int32_t) TARVO_SIM_PLAIN(RefreshUSB);
int32_t PlainResetUSB(int32_t) TARVO_SIM_PLAIN(ResetUSB);
int32_t PlainOpenUSBDevice(int32_t, int32_t*) TARVO_SIM_PLAIN(OpenUSBDevice);
int32_t PlainCloseUSBDevice(int32_t) TARVO_SIM_PLAIN(CloseUSBDevice);
int32_t PlainUSBDeviceAbort(int32_t) TARVO_SIM_PLAIN(USBDeviceAbort);
int32_t PlainGetDriverVersion(uint32_t*) TARVO_SIM_PLAIN(GetDriverVersion);
int32_t PlainCreateZPTDevice() TARVO_SIM_PLAIN(CreateZPTDevice);
int32_t PlainDeleteZPTDevice() TARVO_SIM_PLAIN(DeleteZPTDevice);
int32_t PlainGetNumberZPTdevices(int32_t*) TARVO_SIM_PLAIN(GetNumberZPTdevices);
int32_t PlainZPTVendorRequest(uint16_t, uint32_t*, uint8_t*, const uint8_t*)
    TARVO_SIM_PLAIN(ZPTVendorRequest);
}

TARVO_SIM_ENTRY void _mobRigInitialise() { PlainInitialise(); }
TARVO_SIM_ENTRY void _mobRigFinalise() { PlainFinalise(); }
TARVO_SIM_ENTRY int32_t _mobRigGetNumberUSBdevices(int32_t* count) {
  return PlainGetNumberUSBdevices(count);
}
TARVO_SIM_ENTRY int32_t _mobRigGetPipeInfo(int32_t handle, int32_t* pipes) {
  return PlainGetPipeInfo(handle, pipes);
}
TARVO_SIM_ENTRY int32_t _mobRigVendorRequest(int32_t handle, uint16_t length, uint32_t* transferred,
                                             uint8_t* data, const uint8_t* setup) {
  return PlainVendorRequest(handle, length, transferred, data, setup);
}
TARVO_SIM_ENTRY void _mobRigSetTimeOut(int32_t handle, uint32_t milliseconds) {
  PlainSetTimeOut(handle, milliseconds);
}
TARVO_SIM_ENTRY int32_t _mobRigBulkTransferIn(int32_t handle, uint8_t* buffer, uint32_t length) {
  return PlainBulkTransferIn(handle, buffer, length);
}
TARVO_SIM_ENTRY int32_t _mobRigBulkTransferOut(int32_t handle, const uint8_t* buffer,
                                               uint32_t length) {
  return PlainBulkTransferOut(handle, buffer, length);
}
TARVO_SIM_ENTRY int32_t _mobRigGetMaxPacketSize(int32_t handle, int32_t* size) {
  return PlainGetMaxPacketSize(handle, size);
}
TARVO_SIM_ENTRY int32_t _mobRigResetFX2(int32_t handle, uint8_t hold) {
  return PlainResetFX2(handle, hold);
}
TARVO_SIM_ENTRY int32_t _mobRigProductID(int32_t handle, int32_t* productId) {
  return PlainProductID(handle, productId);
}
TARVO_SIM_ENTRY int32_t _mobRigDownload(int32_t handle, uint16_t address, const uint8_t* data,
                                        uint32_t length) {
  return PlainDownload(handle, address, data, length);
}
TARVO_SIM_ENTRY int32_t _mobRigRefreshUSB(int32_t handle) { return PlainRefreshUSB(handle); }
TARVO_SIM_ENTRY int32_t _mobRigResetUSB(int32_t handle) { return PlainResetUSB(handle); }
TARVO_SIM_ENTRY int32_t _mobRigOpenUSBDevice(int32_t index, int32_t* handle) {
  return PlainOpenUSBDevice(index, handle);
}
TARVO_SIM_ENTRY int32_t _mobRigCloseUSBDevice(int32_t handle) {
  return PlainCloseUSBDevice(handle);
}
TARVO_SIM_ENTRY int32_t _mobRigUSBDeviceAbort(int32_t handle) {
  return PlainUSBDeviceAbort(handle);
}
TARVO_SIM_ENTRY int32_t _mobRigGetDriverVersion(uint32_t* version) {
  return PlainGetDriverVersion(version);
}
TARVO_SIM_ENTRY int32_t _mobRigCreateZPTDevice() { return PlainCreateZPTDevice(); }
TARVO_SIM_ENTRY int32_t _mobRigDeleteZPTDevice() { return PlainDeleteZPTDevice(); }
TARVO_SIM_ENTRY int32_t _mobRigGetNumberZPTdevices(int32_t* count) {
  return PlainGetNumberZPTdevices(count);
}
TARVO_SIM_ENTRY int32_t _mobRigZPTVendorRequest(uint16_t length, uint32_t* transferred,
                                                uint8_t* data, const uint8_t* setup) {
  return PlainZPTVendorRequest(length, transferred, data, setup);
}
