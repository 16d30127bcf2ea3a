// The driver, the card and the operations that pass straight to the device.
#include <cmath>
#include <limits>
#include <vector>

#include "controller/dma_size_registry.h"
#include "controller/micro.h"
#include "device/device_pci.h"
#include "device/head_registers.h"
#include "platform/byte_order.h"
#include "platform/clock.h"

namespace tarvo {
namespace {

using namespace host_command;

constexpr std::uint32_t kPageBytes = 4096;
constexpr std::uint8_t kVendorI2CRequest = 0xB0;
constexpr std::uint8_t kHostToDevice = 0;

// The list of one DMA buffer's pages for the controller program: `pages`
// entries {physical address, 4096} as little-endian words, taken page by page
// from the buffer's physical run. Entries beyond the run stay zero.
std::vector<std::uint8_t> PageList(const std::array<std::uint32_t, 2>& run, std::uint32_t pages) {
  std::vector<std::uint8_t> block(std::size_t{pages} * 8, 0);
  const std::uint32_t runPages = std::min(run[1] / kPageBytes, pages);
  for (std::uint32_t page = 0; page < runPages; ++page) {
    PutLittleEndian(block, 8 * std::size_t{page}, run[0] + page * kPageBytes);
    PutLittleEndian(block, 8 * std::size_t{page} + 4, kPageBytes);
  }
  return block;
}

}  // namespace

// Opening twice would start the device's threads twice: a device that opened
// once stays open until it is deleted.
TarvoStatus Micro::OpenDriver(std::uint8_t option) {
  TarvoStatus status = ST_SUCCESS;
  if (!driverOpen_ && !deviceOpened_) {
    status = device_->Reserved8();
    if (status == ST_SUCCESS) status = device_->OpenDevice(option);
    if (status == ST_SUCCESS) {
      deviceOpened_ = true;
      if (pciDevice_ != nullptr) identity.PciLocation = pciDevice_->PciLocation();
      if (isPci_) driverOpen_ = true;
    }
  }
  DriverClosed = false;
  device_->Reserved7();
  ReadDmaSizeFromRegistry();
  return status;
}

TarvoStatus Micro::CloseDriver() {
  TarvoStatus status = ST_SUCCESS;
  if (driverOpen_) status = device_->CloseDevice();
  driverOpen_ = false;
  DriverClosed = true;
  return status;
}

TarvoStatus Micro::AllocateDmaBuffer(std::uint32_t width, std::uint32_t height) {
  return device_->AllocateDMABuffer(width, height);
}

// Tells the controller program where the pages of both DMA buffers lie.
TarvoStatus Micro::SendScatterGatherList(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;
  const auto pages = static_cast<std::uint32_t>((bytes + kPageBytes - 1) / kPageBytes);
  for (std::uint32_t buffer = 0; buffer < 2; ++buffer) {
    std::array<std::uint32_t, 2> run{};
    const TarvoStatus runs =
        device_->SendPageList(buffer, static_cast<std::uint32_t>(bytes), pages, run);
    if (runs != ST_SUCCESS) return runs;  // no list of pages that are not known
    std::vector<std::uint8_t> list = PageList(run, pages);
    HostWords reply{};
    const TarvoStatus status = SendHostCommand(
        {kScatterGatherList, static_cast<std::uint32_t>(list.size()), buffer, 0}, reply, list);
    if (status != ST_SUCCESS) return status;
    if (reply[1] != 0) return ST_DMA_SETUP_FAILED;
  }
  return ST_SUCCESS;
}

TarvoStatus Micro::GetDeviceStatus(std::int32_t& status) { return device_->GetStatus(status); }

TarvoStatus Micro::ResetCard() {
  processing = {};
  return device_->ResetCard();
}

double Micro::ReadDmaSizeFromRegistry() {
  dma.SizeBytes = ReadDmaSizeBytes();
  return dma.SizeBytes;
}

void Micro::DelayMs(float ms) {
  if (!(ms > 0.0f)) return;
  const double whole = std::ceil(std::min<double>(ms, std::numeric_limits<std::uint32_t>::max()));
  platform::SleepMs(static_cast<std::uint32_t>(whole));
}

void Micro::WaitMs(std::uint32_t ms) {
  platform::Clock& clock = platform::GetClock();
  const std::uint32_t start = clock.TickCountMs();
  for (std::uint32_t passed = 0; passed < ms; passed = clock.TickCountMs() - start) {
    clock.SleepMs(ms - passed);
  }
}

// Re-arms the DMA transfer of a long acquisition: the controller stops, the
// head's sequencer restarts, and the controller continues with the buffer the
// driver names first.
TarvoStatus Micro::RestartTransfer() {
  const std::lock_guard<std::mutex> lock(transferLock_);
  if (!transferArmed_) return ST_SUCCESS;  // aborted meanwhile: stay stopped
  HostWords reply{};
  SendHostCommand({kAbortAcquisition, 0, 0, 0}, reply);
  if (identity.I2CSequencerFlag != 0) {
    I2CWrite(head::kSequencerDevice, head::kSequencerRun, 0);
    I2CWrite(head::kSequencerDevice, head::kSequencerRun, 1);
  }
  std::uint32_t order = 0;
  device_->RearmTransfer(order);
  const std::array<std::uint32_t, 2> addresses = device_->DmaAddresses();
  const std::uint32_t first = order == 0 ? 0 : 1;
  return SendHostCommand({kStartAcquisition, addresses[first], addresses[1 - first], 0}, reply);
}

TarvoStatus Micro::KeepAliveUsb() {
  std::array<std::uint8_t, 1> run{1};
  return device_->VendorRequest(kVendorI2CRequest, head::kUsbAcquisitionStart,
                                head::kSequencerDevice, kHostToDevice, run);
}

void Micro::LoadUsbFirmware(const std::string& fileName, const std::string& directory) {
  device_->LoadFirmware(fileName, directory);
}
bool Micro::IsFirmwareRunning(std::int32_t arg) { return device_->IsFirmwareRunning(arg) != 0; }
std::int32_t Micro::GetMaxPacketSize() { return device_->GetMaxPacketSize(); }
void Micro::RefreshUsb() { device_->RefreshUSB(); }
void Micro::WriteHeadData(const std::string& fileName) { device_->WriteHeadData({}, fileName); }
void Micro::ReadHeadData(std::uint32_t length, std::vector<std::uint8_t>& destination) {
  device_->ReadHeadData(length, destination);
}
void Micro::ProgramFpga(const std::string& fileName, ProgressSink* progress) {
  device_->ProgramFPGA(fileName, progress);
}

std::uint16_t Micro::ReadIoWord(std::uint32_t port) {
  std::uint32_t value = 0;
  device_->Reserved28(port, value);
  return static_cast<std::uint16_t>(value);
}
std::uint8_t Micro::ReadIoByte(std::uint32_t port) {
  std::uint32_t value = 0;
  device_->Reserved29(port, value);
  return static_cast<std::uint8_t>(value);
}
TarvoStatus Micro::WriteIoWord(std::uint32_t port, std::uint32_t value) {
  return device_->Reserved30(port, value & 0xFFFF);
}
TarvoStatus Micro::WriteIoByte(std::uint32_t port, std::uint32_t value) {
  return device_->Reserved31(port, value & 0xFF);
}
TarvoStatus Micro::ReadCardMemory(std::span<std::uint32_t> words) {
  return device_->ReadCardMemory(words);
}
TarvoStatus Micro::WriteCardMemory(std::span<const std::uint32_t> words) {
  return device_->WriteCardMemory(words);
}
TarvoStatus Micro::ReadPortByte(std::uint32_t port, std::uint8_t& value) {
  return device_->ReadPortByte(port, value);
}
TarvoStatus Micro::WritePortByte(std::uint32_t port, std::uint32_t value) {
  return device_->WritePortByte(port, static_cast<std::uint8_t>(value & 0xFF));
}
TarvoStatus Micro::ResetDriver() { return device_->ResetDriver(); }
TarvoStatus Micro::CallReserved22(std::uint32_t& value) { return device_->Reserved22(value); }
bool Micro::RearmTransferAvailable() {
  std::uint32_t order = 0;
  return device_->RearmTransfer(order) != ST_NOT_AVAILABLE;
}

TarvoStatus Micro::SetDriverEvent(platform::Event* event) { return device_->SetDriverEvent(event); }
TarvoStatus Micro::SetAcqStatusEvent(platform::Event* event) {
  return device_->SetAcqStatusEvent(event);
}
TarvoStatus Micro::GetCameraEventStatus(std::uint32_t& status) {
  return device_->GetCameraEventStatus(status);
}
std::int32_t Micro::SetAcquisitionEvent(platform::Event* event) {
  return device_->SetAcquisitionEvent(event);
}
TarvoStatus Micro::SetNextAddress(const std::array<std::int32_t, 6>& values) {
  return device_->SetNextAddress(values);
}
TarvoStatus Micro::SetUserEvent(platform::Event* event) { return device_->SetUserEvent(event); }
TarvoStatus Micro::UnMapPhysicalAddress() { return device_->UnMapPhysicalAddress(); }
std::int32_t Micro::GetCapabilities() { return device_->GetCapabilities(); }
std::int32_t Micro::GetNumberUSBDevices(std::int32_t& count) {
  return device_->GetNumberUSBDevices(count);
}
std::int32_t Micro::GetNumberZPTDevices(std::int32_t& count) {
  return device_->GetNumberZPTDevices(count);
}
TarvoStatus Micro::VendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                 std::uint8_t direction, std::span<std::uint8_t> data) {
  return device_->VendorRequest(request, value, index, direction, data);
}
TarvoStatus Micro::GetUSBDriverVersion(std::uint32_t& version) {
  return device_->GetUSBDriverVersion(version);
}
bool Micro::IsOldUSBDriver() { return device_->IsOldUSBDriver(); }
TarvoStatus Micro::ReadRequestBB(std::int8_t& value) { return device_->ReadRequestBB(value); }
TarvoStatus Micro::VerifyFlash(const std::string& fileName) {
  return device_->VerifyFlash(fileName);
}
TarvoStatus Micro::GetUsbFirmwareVersion(std::int8_t& a, std::int8_t& b, std::int8_t& c) {
  return device_->GetFirmwareVersion(a, b, c);
}
TarvoStatus Micro::SendRequestC3(std::uint16_t value) { return device_->SendRequestC3(value); }
TarvoStatus Micro::CloseUSBDevice() {
  device_->CloseUSBDevice();
  return ST_SUCCESS;
}
TarvoStatus Micro::OpenUSBDevice() {
  device_->OpenUSBDevice();
  return ST_SUCCESS;
}
void Micro::ResetHead() { device_->ResetHead(); }
bool Micro::GetFrameTimeStamps(std::span<std::uint64_t> stamps, WallClockTime& firstFrame,
                               std::uint32_t& count) {
  return isPci_ && device_->GetFrameTimeStamps(stamps, firstFrame, count);
}
TarvoStatus Micro::ReadReserved32(std::uint32_t& value) { return device_->Reserved32(value); }
std::int32_t Micro::GetUsbCameraType(std::int32_t& productId) {
  return device_->GetProductID(productId);
}
bool Micro::IsUsbLibraryLoaded() { return device_->IsUSBLibraryLoaded(); }

}  // namespace tarvo
