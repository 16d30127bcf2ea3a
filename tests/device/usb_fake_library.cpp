/*
 * Stands in for the USB library: plain functions with the library's signatures pass each call to
 * one rig shared by the whole process, which records it and answers as the test has scripted.
 * Entries hands those functions to the binding under test. A handle has to come from Open before
 * vendor requests or device queries accept it, and Reset clears both records and scripts between
 * tests. The rig's methods take its lock, because device threads call in while a test looks at the
 * records.
 */
#include "usb_fake_library.h"

#include <algorithm>
#include <cstring>

namespace tarvo::test {
namespace {

constexpr std::int32_t kOk = ST_SUCCESS;
constexpr std::int32_t kFailed = ST_ERROR;
constexpr std::uint8_t kWriteExternalRam = 0xA3;

FakeMobRig& Rig() { return FakeMobRig::Get(); }

void TARVO_CALL Initialise() { ++Rig().initialised_; }
void TARVO_CALL Finalise() { ++Rig().finalised_; }
std::int32_t TARVO_CALL GetNumberUSBdevices(std::int32_t* count) {
  *count = static_cast<std::int32_t>(Rig().devices.size());
  return *count;
}
// A handle that isn't open fails and leaves the output as it was.
std::int32_t TARVO_CALL GetPipeInfo(std::int32_t handle, std::int32_t* pipes) {
  const FakeUsbDevice* device = Rig().DeviceOf(handle);
  if (device == nullptr) return kFailed;
  *pipes = device->pipes;
  return kOk;
}
std::int32_t TARVO_CALL VendorRequest(std::int32_t handle, std::uint16_t length,
                                      std::uint32_t* transferred, std::uint8_t* data,
                                      const std::uint8_t* setup) {
  return Rig().Vendor(handle, length, transferred, data, setup);
}
// Time limits are ignored: a bulk read takes as long as the test's answer function does.
void TARVO_CALL SetTimeOut(std::int32_t, std::uint32_t) {}
std::int32_t TARVO_CALL BulkTransferIn(std::int32_t handle, std::uint8_t* buffer,
                                       std::uint32_t length) {
  return Rig().BulkIn(handle, buffer, length);
}
std::int32_t TARVO_CALL BulkTransferOut(std::int32_t, const std::uint8_t*, std::uint32_t length) {
  return Rig().BulkOut(length);
}
// The size is both stored and returned, and a handle that isn't open gives 0 in both places, not
// the failure code.
std::int32_t TARVO_CALL GetMaxPacketSize(std::int32_t handle, std::int32_t* size) {
  const FakeUsbDevice* device = Rig().DeviceOf(handle);
  *size = device != nullptr ? device->maxPacketSize : 0;
  return *size;
}
std::int32_t TARVO_CALL ResetFX2(std::int32_t handle, std::uint8_t hold) {
  return Rig().Reset(handle, hold);
}
std::int32_t TARVO_CALL ProductID(std::int32_t handle, std::int32_t* productId) {
  const FakeUsbDevice* device = Rig().DeviceOf(handle);
  if (device == nullptr) return kFailed;
  *productId = device->productId;
  return kOk;
}
std::int32_t TARVO_CALL Download(std::int32_t handle, std::uint16_t address,
                                 const std::uint8_t* data, std::uint32_t length) {
  return Rig().Download(handle, address, data, length);
}
std::int32_t TARVO_CALL RefreshUSB(std::int32_t) { return kOk; }
std::int32_t TARVO_CALL ResetUSB(std::int32_t) { return kOk; }
std::int32_t TARVO_CALL OpenUSBDevice(std::int32_t index, std::int32_t* handle) {
  return Rig().Open(index, handle);
}
std::int32_t TARVO_CALL CloseUSBDevice(std::int32_t handle) { return Rig().Close(handle); }
std::int32_t TARVO_CALL USBDeviceAbort(std::int32_t handle) { return Rig().AbortPending(handle); }
std::int32_t TARVO_CALL GetDriverVersion(std::uint32_t* version) {
  *version = Rig().driverVersion;
  return Rig().driverVersionStatus;
}
std::int32_t TARVO_CALL CreateZPTDevice() { return kOk; }
std::int32_t TARVO_CALL DeleteZPTDevice() { return kOk; }
std::int32_t TARVO_CALL GetNumberZPTdevices(std::int32_t* count) {
  *count = 0;
  return 0;
}
// The handle -1 marks a request that belongs to no opened device; Vendor checks only handles from
// 0 up, so this one passes and is recorded with -1.
std::int32_t TARVO_CALL ZPTVendorRequest(std::uint16_t length, std::uint32_t* transferred,
                                         std::uint8_t* data, const std::uint8_t* setup) {
  return Rig().Vendor(-1, length, transferred, data, setup);
}

}  // namespace

// The library's entries are plain function pointers with no room for a context, so they can find
// the rig only through one shared instance.
FakeMobRig& FakeMobRig::Get() {
  static FakeMobRig rig;
  return rig;
}

// The handle counter is left alone on purpose of uniqueness: a handle from before the reset is
// never given out again, so a late call with it fails instead of reaching a new device. Without a
// bulkIn function, bulk reads fail until a test sets one.
void FakeMobRig::Reset() {
  std::lock_guard lock(lock_);
  devices.clear();
  driverVersion = 0x01060527;
  driverVersionStatus = ST_SUCCESS;
  i2cStatus = 0x02;
  inData.clear();
  failRequest = nullptr;
  bulkIn = nullptr;
  open_.clear();
  opens_ = 0;
  aborts_ = 0;
  requests_.clear();
  steps_.clear();
  downloads_.clear();
  bulkInLengths_.clear();
  bulkOutLengths_.clear();
  initialised_ = 0;
  finalised_ = 0;
}

// The names are qualified because in a member function a plain Download would mean the rig's own
// method, not the free function.
MobRigEntries FakeMobRig::Entries() const {
  MobRigEntries e;
  e.Initialise = tarvo::test::Initialise;
  e.Finalise = tarvo::test::Finalise;
  e.GetNumberUSBdevices = tarvo::test::GetNumberUSBdevices;
  e.GetPipeInfo = tarvo::test::GetPipeInfo;
  e.VendorRequest = tarvo::test::VendorRequest;
  e.SetTimeOut = tarvo::test::SetTimeOut;
  e.BulkTransferIn = tarvo::test::BulkTransferIn;
  e.BulkTransferOut = tarvo::test::BulkTransferOut;
  e.GetMaxPacketSize = tarvo::test::GetMaxPacketSize;
  e.ResetFX2 = tarvo::test::ResetFX2;
  e.ProductID = tarvo::test::ProductID;
  e.Download = tarvo::test::Download;
  e.RefreshUSB = tarvo::test::RefreshUSB;
  e.ResetUSB = tarvo::test::ResetUSB;
  e.OpenUSBDevice = tarvo::test::OpenUSBDevice;
  e.CloseUSBDevice = tarvo::test::CloseUSBDevice;
  e.USBDeviceAbort = tarvo::test::USBDeviceAbort;
  e.GetDriverVersion = tarvo::test::GetDriverVersion;
  e.CreateZPTDevice = tarvo::test::CreateZPTDevice;
  e.DeleteZPTDevice = tarvo::test::DeleteZPTDevice;
  e.GetNumberZPTdevices = tarvo::test::GetNumberZPTdevices;
  e.ZPTVendorRequest = tarvo::test::ZPTVendorRequest;
  return e;
}

std::int32_t FakeMobRig::Open(std::int32_t index, std::int32_t* handle) {
  std::lock_guard lock(lock_);
  // An index outside the device list fails without touching the handle. The same index may be
  // opened more than once, and each opening gets its own handle.
  if (index < 0 || index >= static_cast<std::int32_t>(devices.size())) return kFailed;
  *handle = nextHandle_++;
  open_[*handle] = index;
  ++opens_;
  return kOk;
}

std::int32_t FakeMobRig::Close(std::int32_t handle) {
  std::lock_guard lock(lock_);
  // A second close of the same handle erases nothing and so fails.
  return open_.erase(handle) == 1 ? kOk : kFailed;
}

const FakeUsbDevice* FakeMobRig::DeviceOf(std::int32_t handle) const {
  std::lock_guard lock(lock_);
  const auto found = open_.find(handle);
  if (found == open_.end()) return nullptr;
  // The pointer leads into the device list and outlives the lock, so it holds only until a test
  // changes that list. The index was checked when the handle was opened; the list must not get
  // shorter while handles are open.
  return &devices[static_cast<std::size_t>(found->second)];
}

std::int32_t FakeMobRig::Vendor(std::int32_t handle, std::uint16_t length,
                                std::uint32_t* transferred, std::uint8_t* data,
                                const std::uint8_t* setup) {
  std::lock_guard lock(lock_);
  // A request on a closed handle is turned away before it is recorded, so it does not show up in
  // Requests.
  if (handle >= 0 && open_.count(handle) == 0) return kFailed;
  FakeRequest request;
  request.handle = handle;
  request.direction = setup[0];
  request.type = setup[1];
  request.recipient = setup[2];
  request.request = setup[4];
  // Value and index are sent low byte first: bytes 6 and 7 holding 0x02, 0x01 give 0x0102. Bytes 3
  // and 5 of the setup block are not looked at.
  request.value = static_cast<std::uint16_t>(setup[6] | setup[7] << 8);
  request.index = static_cast<std::uint16_t>(setup[8] | setup[9] << 8);
  if (request.direction == 0) {
    request.data.assign(data, data + length);
  } else {
    // A read is recorded with zeros of the requested length; what the rig answers is not kept
    // here.
    request.data.assign(length, 0);
  }
  // Recorded before the scripted failure is decided, so tests see the requests that failed as
  // well. The predicate runs with the lock held, so one that waited would hold up every other
  // caller.
  requests_.push_back(request);
  if (failRequest && failRequest(request)) return kFailed;
  if (request.direction == 1) {
    // Works on a copy, so that fitting the answer to the length leaves the script unchanged for
    // the next read. A code without a script gives zeros, and a short answer is filled up with
    // them.
    std::vector<std::uint8_t> answer = inData[request.request];
    // The status read is answered from i2cStatus whatever inData holds for 0xB8.
    if (request.request == 0xB8) answer = {i2cStatus, 0, 0, 0};
    answer.resize(length, 0);
    std::memcpy(data, answer.data(), length);
  }
  if (request.request == kWriteExternalRam) {
    steps_.push_back({FakeFirmwareStep::kExternalWrite, request.value, length});
  }
  *transferred = length;
  return kOk;
}

std::int32_t FakeMobRig::BulkIn(std::int32_t handle, std::uint8_t* buffer, std::uint32_t length) {
  std::function<std::int32_t(std::int32_t, std::span<std::uint8_t>)> answer;
  {
    // Only the copying of the function is done under the lock. The answer may wait for an abort by
    // polling Aborts, and AbortPending needs the same lock to count one; held across the call, the
    // two would block each other.
    std::lock_guard lock(lock_);
    bulkInLengths_.push_back(length);
    answer = bulkIn;
  }
  if (!answer) return kFailed;
  return answer(handle, std::span(buffer, length));
}

std::int32_t FakeMobRig::BulkOut(std::uint32_t length) {
  std::lock_guard lock(lock_);
  bulkOutLengths_.push_back(length);
  return kOk;
}

std::int32_t FakeMobRig::Reset(std::int32_t, std::uint8_t hold) {
  std::lock_guard lock(lock_);
  // Any nonzero hold counts as holding the processor, zero as releasing it. Resets, downloads and
  // writes with 0xA3 share one list, so a test can check their order.
  steps_.push_back({hold != 0 ? FakeFirmwareStep::kHold : FakeFirmwareStep::kRelease, 0, 0});
  return kOk;
}

std::int32_t FakeMobRig::Download(std::int32_t handle, std::uint16_t address,
                                  const std::uint8_t* data, std::uint32_t length) {
  std::lock_guard lock(lock_);
  steps_.push_back({FakeFirmwareStep::kDownload, address, length});
  // The bytes are copied, as the caller's buffer need not last beyond the call.
  downloads_.push_back({handle, address, std::vector<std::uint8_t>(data, data + length)});
  return kOk;
}

std::int32_t FakeMobRig::AbortPending(std::int32_t) {
  std::lock_guard lock(lock_);
  // Only counts the abort. A bulk read under way ends only if its answer function watches the
  // count.
  ++aborts_;
  return kOk;
}

std::vector<FakeRequest> FakeMobRig::Requests() const {
  std::lock_guard lock(lock_);
  // Returns a copy, so a test can go through it while other threads add requests.
  return requests_;
}

std::vector<FakeRequest> FakeMobRig::RequestsWith(std::uint8_t code) const {
  std::lock_guard lock(lock_);
  std::vector<FakeRequest> found;
  std::copy_if(requests_.begin(), requests_.end(), std::back_inserter(found),
               [&](const FakeRequest& r) { return r.request == code; });
  return found;
}

std::vector<FakeFirmwareStep> FakeMobRig::FirmwareSteps() const {
  std::lock_guard lock(lock_);
  return steps_;
}

std::vector<FakeDownload> FakeMobRig::Downloads() const {
  std::lock_guard lock(lock_);
  return downloads_;
}

std::vector<std::uint32_t> FakeMobRig::BulkInLengths() const {
  std::lock_guard lock(lock_);
  return bulkInLengths_;
}

std::vector<std::uint32_t> FakeMobRig::BulkOutLengths() const {
  std::lock_guard lock(lock_);
  return bulkOutLengths_;
}

std::vector<std::int32_t> FakeMobRig::OpenHandles() const {
  std::lock_guard lock(lock_);
  std::vector<std::int32_t> handles;
  for (const auto& [handle, index] : open_) handles.push_back(handle);
  return handles;
}

int FakeMobRig::Opens() const {
  std::lock_guard lock(lock_);
  // Counts openings since the last Reset; closing a handle does not lower it.
  return opens_;
}

int FakeMobRig::Aborts() const {
  std::lock_guard lock(lock_);
  return aborts_;
}

}  // namespace tarvo::test
