#include "device/device_pci.h"

#include <fmt/printf.h>

#include "device/device_codes.h"
#include "device/driver_codes.h"
#include "device/pci_event_thread.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace tarvo {
namespace {

// Pauses that give the card time to come up after its reset.
constexpr std::uint32_t kDoorbellCardSettleMs = 500;
constexpr std::uint32_t kSequencerHeadSettleMs = 4000;

constexpr std::uint32_t kNoLocation = 0xFFFF;

}  // namespace

DevicePCI::DevicePCI(CameraRecords& records, DeviceOwner& owner, std::int32_t cameraIndex,
                     std::int32_t usbCameraCount)
    : Device(records, owner, cameraIndex), driverDeviceNumber_(cameraIndex + 1 - usbCameraCount) {
  records_.PciAcquiring = 0;
}

// The event thread uses the channel and the device events: it is stopped and
// joined before either goes, after the profile that reads it.
DevicePCI::~DevicePCI() {
  eventThreadProfiler_.reset();
  eventThreadTimes_.reset();
  if (eventThread_) {
    eventThread_.reset();
  } else if (records_.DeviceEvents[kStopThreadEvent]) {
    records_.DeviceEvents[kStopThreadEvent]->Set();
  }
  if (channel_) {
    UnmapDmaBuffer();
    channel_.reset();
  }
  acquisitionBuffer_.reset();
  dmaAddresses_ = {0, 0};
  dmaFlag_ = 0;
  open_ = false;
  overlappedEvent_.reset();
  for (auto& event : records_.DeviceEvents) event.reset();
  std::lock_guard lock(records_.TimeStampLock);
  records_.TimeStamps = {};
}

void DevicePCI::UnmapDmaBuffer() {
  if (dmaAddresses_[0] == 0 && dmaAddresses_[1] == 0) return;
  const std::array<std::uint32_t, 1> in{dmaSize_};
  Calls().Call(driver::kUnmapDmaBuffer, in, dmaAddresses_);
}

// Opening twice would start a second event thread on the same events: a device
// that is open stays as it is.
TarvoStatus DevicePCI::Open(std::uint8_t dmaFlag) {
  if (eventThread_) return ST_SUCCESS;
  dmaFlag_ = dmaFlag;
  if (const TarvoStatus opened = OpenDriverDevice(); opened != ST_SUCCESS) return opened;
  overlappedEvent_ = std::make_unique<platform::Event>(platform::Event::Reset::kManual);
  channel_->SetOverlappedEvent(overlappedEvent_.get());
  ReadCardType();
  ResetCard();
  WaitForCard();
  open_ = true;
  eventThread_ = std::make_unique<PCIEventThread>(*channel_, records_, owner_);
  eventThreadTimes_ =
      std::make_unique<TThreadTimes>([thread = eventThread_.get()] { return thread->CpuTimes(); });
  eventThreadProfiler_ = std::make_unique<TThreadProfiler>(
      *eventThreadTimes_, kEventThreadProfileFile, kEventThreadProfileSamples);
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::OpenDriverDevice() {
  using Platform = platform::SystemVersion::Platform;
  switch (platform::GetSystemVersion().platform) {
    case Platform::kWindows9x:
      if (const TarvoStatus bound = BindLegacyDriver(); bound != ST_SUCCESS) return bound;
      break;
    case Platform::kWindowsNT:
      deviceName_ = fmt::sprintf(driver::kDeviceNameFormat, driverDeviceNumber_);
      channel_ = platform::DriverChannel::Open(deviceName_, platform::DriverOpen::kOverlapped);
      break;
    case Platform::kOther:
      break;
  }
  if (!channel_) {
    overlappedEvent_.reset();
    return device_code::kNoDriverDevice;
  }
  return ST_SUCCESS;
}

// The Windows 9x driver has one device for all cards; it is told which card
// this handle serves.
TarvoStatus DevicePCI::BindLegacyDriver() {
  deviceName_ = driver::kLegacyDeviceName;
  channel_ =
      platform::DriverChannel::Open(deviceName_, platform::DriverOpen::kOverlappedDeleteOnClose);
  if (!channel_) return device_code::kLegacyDriverNotOpened;
  const std::array<std::uint32_t, 1> in{static_cast<std::uint32_t>(cameraIndex_)};
  if (!Calls().Call(driver::kBindLegacyCamera, in, {}, CallKind::kPlain)) {
    channel_.reset();
    return device_code::kLegacyDriverRefusedCamera;
  }
  return ST_SUCCESS;
}

void DevicePCI::ReadCardType() {
  DriverReply reply;
  cardType_ =
      Calls().Ask(driver::kCardType, {}, reply) ? static_cast<std::int32_t>(reply.value) : 0;
}

void DevicePCI::WaitForCard() {
  if (cardType_ == driver::kCardTypeDoorbell) {
    platform::SleepMs(kDoorbellCardSettleMs);
    owner_.SetCardType1();
  } else if (owner_.I2CSequencerFlag() != 0) {
    platform::SleepMs(kSequencerHeadSettleMs);
  }
}

TarvoStatus DevicePCI::OpenDevice(std::uint8_t dmaFlag) {
  Open(dmaFlag);
  if (!open_ || !channel_) return ST_NO_DEVICE;
  ReadPciLocation();
  DriverReply reply;
  if (!Calls().Ask(driver::kOpenCheck, {}, reply)) return ST_DRIVER_IO_FAILED;
  return ST_SUCCESS;
}

void DevicePCI::ReadPciLocation() {
  std::array<std::uint32_t, 3> reply{};  // {bus, slot, device << 16 | function}
  if (!Calls().Call(driver::kPciLocation, {}, reply)) {
    pciLocation_ = {kNoLocation, kNoLocation, kNoLocation, kNoLocation};
    return;
  }
  pciLocation_ = {reply[1], reply[0], reply[2] >> 16, reply[2] & 0xFFFF};
}

std::thread::id DevicePCI::GetEventThread() {
  return eventThread_ ? eventThread_->Id() : std::thread::id{};
}

TarvoStatus DevicePCI::CallForStatus(std::uint32_t code, std::span<const std::uint32_t> in) {
  DriverReply reply;
  return Calls().Ask(code, in, reply) ? reply.status : ST_DRIVER_IO_FAILED;
}

// Card memory and ports go through plain calls.

TarvoStatus DevicePCI::ReadCardMemory(std::span<std::uint32_t> words) {
  if (!open_) return ST_NO_DEVICE;
  const std::array<std::uint32_t, 2> in{0, static_cast<std::uint32_t>(words.size())};
  return Calls().Call(driver::kReadCardMemory, in, words, CallKind::kPlain) ? ST_SUCCESS
                                                                            : ST_DRIVER_IO_FAILED;
}

TarvoStatus DevicePCI::WriteCardMemory(std::span<const std::uint32_t> words) {
  if (!open_) return ST_NO_DEVICE;
  std::vector<std::uint32_t> block{0, static_cast<std::uint32_t>(words.size())};
  block.insert(block.end(), words.begin(), words.end());
  return Calls().Call(driver::kWriteCardMemory, block, {}, CallKind::kPlain) ? ST_SUCCESS
                                                                             : ST_DRIVER_IO_FAILED;
}

TarvoStatus DevicePCI::ReadPortByte(std::uint32_t port, std::uint8_t& value) {
  if (!open_) return ST_NO_DEVICE;
  const std::array<std::uint32_t, 1> in{port};
  std::array<std::uint32_t, 1> out{};
  if (!Calls().Call(driver::kReadPortByte, in, out, CallKind::kPlain)) {
    return ST_DRIVER_IO_FAILED;
  }
  value = static_cast<std::uint8_t>(out[0]);
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::WritePortByte(std::uint32_t port, std::uint8_t value) {
  if (!open_) return ST_NO_DEVICE;
  const std::array<std::uint32_t, 2> in{port, value};
  return Calls().Call(driver::kWritePortByte, in, {}, CallKind::kPlain) ? ST_SUCCESS
                                                                        : ST_DRIVER_IO_FAILED;
}

// Calls answered by {status, value}.

TarvoStatus DevicePCI::SetStorageMode(std::uint32_t mode) {
  const std::array<std::uint32_t, 1> in{mode};
  return CallForStatus(driver::kStorageMode, in);
}

TarvoStatus DevicePCI::SetNextAddress(const std::array<std::int32_t, 6>& values) {
  const std::array<std::uint32_t, 6> in{static_cast<std::uint32_t>(values[0]),
                                        static_cast<std::uint32_t>(values[1]),
                                        static_cast<std::uint32_t>(values[2]),
                                        static_cast<std::uint32_t>(values[3]),
                                        values[4] >= 1 ? 1u : 0u,
                                        static_cast<std::uint32_t>(values[5])};
  return CallForStatus(driver::kNextAddress, in);
}

TarvoStatus DevicePCI::UnMapPhysicalAddress() {
  return CallForStatus(driver::kUnmapPhysicalAddress, {});
}

TarvoStatus DevicePCI::SetUserEvent(platform::Event* event) {
  const std::array<std::uint32_t, 1> in{event ? event->DriverWord() : 0};
  return CallForStatus(driver::kUserEvent, in);
}

TarvoStatus DevicePCI::CloseDevice() {
  DriverReply reply;
  return Calls().Ask(driver::kClose, {}, reply) ? ST_SUCCESS : ST_DRIVER_IO_FAILED;
}

TarvoStatus DevicePCI::GetDriverVersion(std::uint32_t& version) {
  DriverReply reply;
  if (!Calls().Ask(driver::kDriverVersion, {}, reply)) return ST_DRIVER_IO_FAILED;
  version = reply.value;
  return reply.status;
}

bool DevicePCI::QueryDriverVersion(std::uint32_t& version) {
  DriverReply reply;
  if (!Calls().Ask(driver::kDriverVersion, {}, reply)) return false;
  version = reply.value;
  return true;
}

TarvoStatus DevicePCI::Reserved22(std::uint32_t& value) {
  DriverReply reply;
  if (!Calls().Ask(driver::kReserved22, {}, reply)) return ST_DRIVER_IO_FAILED;
  value = reply.value;
  return reply.status;
}

TarvoStatus DevicePCI::StopAcquisition() { return CallForStatus(driver::kAbortAcquisition, {}); }

TarvoStatus DevicePCI::ResetDriver() {
  if (!channel_) return ST_NO_DEVICE;
  return CallForStatus(driver::kReset, {});
}

TarvoStatus DevicePCI::Reserved28(std::uint32_t offset, std::uint32_t& value) {
  const std::array<std::uint32_t, 1> in{offset};
  DriverReply reply;
  if (!Calls().Ask(driver::kRead16, in, reply)) return ST_DRIVER_IO_FAILED;
  value = reply.value;
  return reply.status;
}

TarvoStatus DevicePCI::Reserved29(std::uint32_t offset, std::uint32_t& value) {
  const std::array<std::uint32_t, 1> in{offset};
  DriverReply reply;
  if (!Calls().Ask(driver::kRead8, in, reply)) return ST_DRIVER_IO_FAILED;
  value = reply.value;
  return reply.status;
}

TarvoStatus DevicePCI::Reserved30(std::uint32_t offset, std::uint32_t value) {
  const std::array<std::uint32_t, 2> in{offset, value};
  return CallForStatus(driver::kWrite16, in);
}

TarvoStatus DevicePCI::Reserved31(std::uint32_t offset, std::uint32_t value) {
  const std::array<std::uint32_t, 2> in{offset, value};
  return CallForStatus(driver::kWrite8, in);
}

TarvoStatus DevicePCI::GetCameraEventStatus(std::uint32_t& status) {
  DriverReply reply;
  if (!Calls().Ask(driver::kCameraEventStatus, {}, reply)) return ST_DRIVER_IO_FAILED;
  status = reply.value;
  return reply.status;
}

// The camera operations of a USB device: the card answers zeros.

std::int32_t DevicePCI::GetNumberUSBDevices(std::int32_t& count) {
  count = 0;
  return 0;
}

std::int32_t DevicePCI::GetNumberZPTDevices(std::int32_t& count) {
  count = 0;
  return 0;
}

std::int32_t DevicePCI::GetProductID(std::int32_t& productId) {
  productId = 0;
  return 0;
}

TarvoStatus DevicePCI::GetUSBDriverVersion(std::uint32_t& version) {
  version = 0;
  return 0;
}

TarvoStatus DevicePCI::ReadRequestBB(std::int8_t& value) {
  value = 0;
  return 0;
}

TarvoStatus DevicePCI::GetFirmwareVersion(std::int8_t& a, std::int8_t& b, std::int8_t& c) {
  a = b = c = 0;
  return 0;
}

// The USB library's binding is not part of this build: there is none to be
// loaded.
bool DevicePCI::IsUSBLibraryLoaded() { return false; }

}  // namespace tarvo
