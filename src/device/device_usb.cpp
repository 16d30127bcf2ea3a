// The USB camera device: its life, its control transfers and the information
// requests.
#include "device/device_usb.h"

#include "device/usb_event_thread.h"
#include "device/usb_poll_thread.h"

namespace tarvo {
namespace {

// The setup block as the firmware expects it before the first request.
constexpr std::uint16_t kInitialValue = 0x23;
constexpr std::uint16_t kInitialIndex = 0x70;

// What a USB device reports as the driver version of the PCI card's slot.
constexpr std::uint32_t kUsbDeviceDriverVersion = 0x3020000;

// The byte that switches the camera's bus before and after each transfer to
// the bridge or the head's EEPROM when no spectrograph is on it.
constexpr std::uint8_t kBusSwitchByte = 0xC3;

// The oldest USB library driver that serves this library: 1.6, build 1319.
constexpr std::uint32_t kMinDriverMajor = 1;
constexpr std::uint32_t kMinDriverMinor = 6;
constexpr std::uint32_t kMinDriverBuild = 1319;

}  // namespace

DeviceUSB::DeviceUSB(CameraRecords& records, UsbDeviceOwner& owner, CypressWindows& usb,
                     std::int32_t cameraIndex)
    : Device(records, owner, cameraIndex), usb_(usb), usbOwner_(owner), usbIndex_(cameraIndex) {
  records_.Usb.UsbAcquiring = 0;
  OpenUSBDevice();
  setup_ = {};
  setup_.value = kInitialValue;
  setup_.index = kInitialIndex;
  records_.Usb.DeviceAlive = 1;
}

// The threads use the device, the events and the library: they are stopped
// and joined before any of these goes.
DeviceUSB::~DeviceUSB() {
  records_.Usb.DeviceAlive = 0;
  pollThread_.reset();
  if (eventThread_) {
    eventThread_.reset();
  } else if (records_.DeviceEvents[kStopThreadEvent]) {
    records_.DeviceEvents[kStopThreadEvent]->Set();
  }
  for (auto& event : records_.DeviceEvents) event.reset();
  overlappedEvent_.reset();
  CloseUSBDevice();
}

const MobRigEntries* DeviceUSB::Library() const {
  return usb_.IsLoaded() && handle_ >= 0 ? &usb_.Entries() : nullptr;
}

// Opening twice would start second threads on the same records: a device that
// is open stays as it is.
TarvoStatus DeviceUSB::Open(std::uint8_t dmaFlag) {
  if (eventThread_) return ST_SUCCESS;
  dmaFlag_ = dmaFlag;
  eventThread_ = std::make_unique<UsbEventThread>(records_, *this, usbOwner_);
  overlappedEvent_ = std::make_unique<platform::Event>(platform::Event::Reset::kManual);
  ResetCard();
  pollThread_ = std::make_unique<UsbPollThread>(records_, *this);
  open_ = true;
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::OpenDevice(std::uint8_t dmaFlag) {
  Open(dmaFlag);
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::ResetCard() {
  if (const MobRigEntries* library = Library()) library->ResetUSB(handle_);
  return ST_SUCCESS;
}

// ---- Control transfers --------------------------------------------------------

bool DeviceUSB::Send(const UsbSetup& setup, std::span<std::uint8_t> data) {
  std::lock_guard lock(controlLock_);
  if (usbOwner_.GetDemoMode() == 1) return true;
  const MobRigEntries* library = Library();
  if (library == nullptr || data.size() > 0xFFFF) return false;
  SwitchBus(setup);
  const std::array<std::uint8_t, kSetupBlockBytes> block = setup.Bytes();
  const auto length = static_cast<std::uint16_t>(data.size());
  std::uint32_t transferred = 0;
  const std::int32_t status =
      zptRequestMode_ != 0
          ? library->ZPTVendorRequest(length, &transferred, data.data(), block.data())
          : library->VendorRequest(handle_, length, &transferred, data.data(), block.data());
  SwitchBus(setup);
  return status == static_cast<std::int32_t>(ST_SUCCESS);
}

// The switch is a request of its own to the bridge; the request it surrounds
// keeps its block.
void DeviceUSB::SwitchBus(const UsbSetup& setup) {
  if (usbOwner_.GetAccessoryMarker() >= 0) return;
  if (setup.index != usb_head::kBridgeDevice && setup.index != usb_head::kEepromDevice) return;
  UsbSetup bus = setup;
  bus.direction = kHostToDevice;
  bus.request = usb_request::kI2C;
  bus.index = usb_head::kBridgeDevice;
  const std::array<std::uint8_t, kSetupBlockBytes> block = bus.Bytes();
  std::uint8_t byte = kBusSwitchByte;
  std::uint32_t transferred = 0;
  usb_.Entries().VendorRequest(handle_, 1, &transferred, &byte, block.data());
}

bool DeviceUSB::Transfer(std::span<std::uint8_t> data) {
  std::lock_guard lock(controlLock_);
  return Send(setup_, data);
}

bool DeviceUSB::Request(std::uint8_t request, std::uint8_t direction, std::uint16_t value,
                        std::uint16_t index, std::span<std::uint8_t> data) {
  std::lock_guard lock(controlLock_);
  setup_.request = request;
  setup_.direction = direction;
  setup_.value = value;
  setup_.index = index;
  return Transfer(data);
}

bool DeviceUSB::RequestWithoutData(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
  return Request(request, kHostToDevice, value, index, {});
}

TarvoStatus DeviceUSB::VendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                     std::uint8_t direction, std::span<std::uint8_t> data) {
  UsbSetup setup;
  setup.direction = direction;
  setup.request = request;
  setup.value = value;
  setup.index = index;
  return Send(setup, data) ? ST_SUCCESS : ST_ERROR;
}

// ---- Bulk transfers -------------------------------------------------------------

namespace {
// Every bulk transfer may take the acquisition's cycle and this much more.
constexpr std::uint32_t kBulkTimeOutMarginMs = 5000;
}  // namespace

bool DeviceUSB::BulkIn(std::span<std::uint8_t> buffer) {
  const MobRigEntries* library = Library();
  if (library == nullptr) return false;
  library->SetTimeOut(handle_, accumulateCycleMs_ + kBulkTimeOutMarginMs);
  return library->BulkTransferIn(handle_, buffer.data(),
                                 static_cast<std::uint32_t>(buffer.size())) ==
         static_cast<std::int32_t>(ST_SUCCESS);
}

bool DeviceUSB::BulkOut(std::span<const std::uint8_t> buffer) {
  const MobRigEntries* library = Library();
  if (library == nullptr) return false;
  library->SetTimeOut(handle_, accumulateCycleMs_ + kBulkTimeOutMarginMs);
  return library->BulkTransferOut(handle_, buffer.data(),
                                  static_cast<std::uint32_t>(buffer.size())) ==
         static_cast<std::int32_t>(ST_SUCCESS);
}

// ---- Information requests --------------------------------------------------------

std::int32_t DeviceUSB::IsFirmwareRunning(std::int32_t) {
  const MobRigEntries* library = Library();
  if (library == nullptr) return 0;
  std::int32_t pipes = 0;
  return library->GetPipeInfo(handle_, &pipes) == static_cast<std::int32_t>(ST_SUCCESS) && pipes > 0
             ? 1
             : 0;
}

TarvoStatus DeviceUSB::GetFirmwareVersion(std::int8_t& a, std::int8_t& b, std::int8_t& c) {
  std::array<std::uint8_t, 4> version{};
  if (!Request(usb_request::kFirmwareVersion, kDeviceToHost, 0, 0, version)) {
    a = b = c = 0;
    return ST_ERROR;
  }
  a = static_cast<std::int8_t>(version[0]);
  b = static_cast<std::int8_t>(version[1]);
  c = static_cast<std::int8_t>(version[2]);
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::ReadRequestBB(std::int8_t& value) {
  std::lock_guard lock(controlLock_);
  std::array<std::uint8_t, 1> byte{};
  setup_.request = usb_request::kRequestBB;
  setup_.direction = kDeviceToHost;
  if (!Transfer(byte)) {
    value = 0;
    return ST_ERROR;
  }
  value = static_cast<std::int8_t>(byte[0]);
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::SendRequestC3(std::uint16_t value) {
  return RequestWithoutData(usb_request::kRequestC3, 0, value) ? ST_SUCCESS : ST_ERROR;
}

TarvoStatus DeviceUSB::GetUSBDriverVersion(std::uint32_t& version) {
  if (!usb_.IsLoaded()) return ST_ERROR;
  return static_cast<TarvoStatus>(usb_.Entries().GetDriverVersion(&version));
}

// Versions compare part by part: a later major or minor version is never old.
bool DeviceUSB::IsOldUSBDriver() {
  std::uint32_t version = 0;
  if (GetUSBDriverVersion(version) != ST_SUCCESS) return false;
  const std::uint32_t major = version >> 24;
  const std::uint32_t minor = (version >> 16) & 0xFF;
  const std::uint32_t build = version & 0xFFFF;
  if (major != kMinDriverMajor) return major < kMinDriverMajor;
  if (minor != kMinDriverMinor) return minor < kMinDriverMinor;
  return build < kMinDriverBuild;
}

TarvoStatus DeviceUSB::GetDriverVersion(std::uint32_t& version) {
  version = kUsbDeviceDriverVersion;
  return ST_SUCCESS;
}

std::int32_t DeviceUSB::GetMaxPacketSize() {
  const MobRigEntries* library = Library();
  if (library == nullptr) return 0;
  std::int32_t size = 0;
  library->GetMaxPacketSize(handle_, &size);
  return size;
}

std::int32_t DeviceUSB::GetProductID(std::int32_t& productId) {
  productId = 0;
  const MobRigEntries* library = Library();
  if (library == nullptr) return 0;
  std::int32_t id = 0;
  if (library->ProductID(handle_, &id) != static_cast<std::int32_t>(ST_SUCCESS)) return 0;
  productId = id;
  return id;
}

std::int32_t DeviceUSB::GetNumberUSBDevices(std::int32_t& count) {
  count = 0;
  if (!usb_.IsLoaded()) return 0;
  usb_.Entries().GetNumberUSBdevices(&count);
  return count;
}

std::int32_t DeviceUSB::GetNumberZPTDevices(std::int32_t& count) {
  count = 0;
  if (!usb_.IsLoaded()) return 0;
  usb_.Entries().GetNumberZPTdevices(&count);
  return count;
}

void DeviceUSB::RefreshUSB() {
  if (const MobRigEntries* library = Library()) library->RefreshUSB(handle_);
}

void DeviceUSB::CloseUSBDevice() {
  std::lock_guard lock(controlLock_);
  if (handle_ < 0) return;
  if (usb_.IsLoaded()) usb_.Entries().CloseUSBDevice(handle_);
  usb_.ReleaseInUse(usbIndex_);
  handle_ = -1;
}

void DeviceUSB::OpenUSBDevice() {
  std::lock_guard lock(controlLock_);
  if (!usb_.IsLoaded() || handle_ >= 0) return;
  std::int32_t handle = -1;
  usb_.Entries().OpenUSBDevice(usbIndex_, &handle);
  if (handle < 0) return;
  handle_ = handle;
  usb_.MarkInUse(usbIndex_, handle_);
}

TarvoStatus DeviceUSB::GetCameraEventStatus(std::uint32_t& status) {
  status = 0;
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::RearmTransfer(std::uint32_t& bufferOrder) {
  bufferOrder = 0;
  return ST_SUCCESS;
}

}  // namespace tarvo
