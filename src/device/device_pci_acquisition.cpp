// The DMA buffer, the acquisition buffers and the acquisition itself.
#include <algorithm>
#include <limits>
#include <mutex>

#include "device/acquisition_rules.h"
#include "device/device_codes.h"
#include "device/device_pci.h"
#include "device/driver_codes.h"
#include "device/external_delay_generator.h"
#include "device/gate_stepping.h"
#include "device/pci_event_thread.h"
#include "platform/clock.h"

namespace tarvo {
namespace {

// Drivers from this version on take a whole frame per DMA buffer; older ones a row.
constexpr std::uint32_t kWholeFrameDmaVersion = 1024;
// Feature 0 needs at least driver version 1041, build 58.
constexpr std::uint32_t kFeature0Version = 1041;
constexpr std::uint32_t kFeature0Build = 58;
constexpr std::uint32_t kResetSettleMs = 500;

std::uint32_t VersionOf(std::uint32_t driverVersion) { return driverVersion & 0xFFFF; }
std::uint32_t BuildOf(std::uint32_t driverVersion) { return driverVersion >> 16; }

}  // namespace

TarvoStatus DevicePCI::AllocateDMABuffer(std::uint32_t width, std::uint32_t height) {
  dmaAddresses_ = {0, 0};
  dmaSize_ = 0;
  if (dmaFlag_ == 0) {
    std::uint32_t version = 0;
    QueryDriverVersion(version);
    const std::uint64_t bytes = VersionOf(version) >= kWholeFrameDmaVersion
                                    ? std::uint64_t{width} * height * 4
                                    : std::uint64_t{width} * 4;
    // The driver takes the size as one 32-bit word; a larger one is not asked for.
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return device_code::kDmaMapFailed;
    dmaSize_ = static_cast<std::uint32_t>(bytes);
    const std::array<std::uint32_t, 1> in{dmaSize_};
    std::array<std::uint32_t, 2> addresses{};
    if (!Calls().Call(driver::kMapDmaBuffer, in, addresses)) return device_code::kDmaMapFailed;
    dmaAddresses_ = addresses;
  }
  if (dmaAddresses_[0] == 0 || dmaAddresses_[1] == 0) return device_code::kDmaMapFailed;
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::SendPageList(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t pages,
                                    std::array<std::uint32_t, 2>& reply) {
  const std::array<std::uint32_t, 3> in{buffer, bytes, pages};
  return Calls().Call(driver::kPageList, in, reply) ? ST_SUCCESS : device_code::kDmaMapFailed;
}

TarvoStatus DevicePCI::RegisterBuffer(void* buffer, std::size_t bytes, std::uint32_t pixels) {
  auto address = std::make_unique<platform::DriverAddress>(buffer, bytes);
  const std::array<std::uint32_t, 3> in{address->Word(), pixels, static_cast<std::uint32_t>(bytes)};
  DriverReply reply;
  if (!Calls().Ask(driver::kSetAcquisitionBuffer, in, reply)) return ST_DATA_TRANSFER_FAILED;
  acquisitionBuffer_ = std::move(address);  // the driver writes into it from now on
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::SetAcquisitionBuffer(std::span<std::uint32_t> buffer) {
  return SetAcquisitionBuffer32(buffer);
}

TarvoStatus DevicePCI::SetAcquisitionBuffer32(std::span<std::uint32_t> pixels) {
  return RegisterBuffer(pixels.data(), pixels.size_bytes(),
                        static_cast<std::uint32_t>(pixels.size()));
}

TarvoStatus DevicePCI::SetAcquisitionBuffer16(std::span<std::uint16_t> pixels) {
  return RegisterBuffer(pixels.data(), pixels.size_bytes(),
                        static_cast<std::uint32_t>(pixels.size()));
}

TarvoStatus DevicePCI::SetOneImageBuffer(std::span<std::uint32_t>) {
  return open_ ? ST_SUCCESS : ST_NO_DEVICE;
}

TarvoStatus DevicePCI::Reserved16() { return open_ ? ST_SUCCESS : ST_NO_DEVICE; }

TarvoStatus DevicePCI::SetBackgroundBuffer(std::span<std::uint32_t>) {
  return open_ ? ST_SUCCESS : ST_NO_DEVICE;
}

TarvoStatus DevicePCI::SetAcquisitionParameters(const AcquisitionBlock& block) {
  if (!open_) return ST_NO_DEVICE;
  NotificationRecord& note = records_.Notification;
  note.Accumulations = block[kBlockAccumulations];
  note.NumberImages = block[kBlockNumberImages];
  note.AcquisitionMode = block[kBlockAcquisitionMode];
  note.ImagesPerDma = block[kBlockImagesPerDma];
  std::array<std::uint32_t, 7> in{};
  for (int word = 0; word < 6; ++word) in[word] = static_cast<std::uint32_t>(block[word]);
  in[6] = static_cast<std::uint32_t>(block[kBlockExtraImages]);  // the driver has no word 6
  DriverReply reply;
  return Calls().Ask(driver::kAcquisitionParameters, in, reply) ? ST_SUCCESS : ST_DRIVER_IO_FAILED;
}

TarvoStatus DevicePCI::SetControllerMode(std::int32_t mode) {
  records_.Notification.ControllerMode = mode;
  const std::array<std::uint32_t, 1> in{static_cast<std::uint32_t>(mode)};
  DriverReply reply;
  return Calls().Ask(driver::kControllerMode, in, reply) ? ST_SUCCESS : ST_DRIVER_IO_FAILED;
}

TarvoStatus DevicePCI::SetTriggerMode(std::int32_t mode) {
  const std::array<std::uint32_t, 1> in{static_cast<std::uint32_t>(mode)};
  DriverReply reply;
  return Calls().Ask(driver::kTriggerMode, in, reply) ? ST_SUCCESS : ST_DRIVER_IO_FAILED;
}

TarvoStatus DevicePCI::SetOption49(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const std::array<std::uint32_t, 3> in{a, b, c};
  DriverReply reply;
  return Calls().Ask(driver::kOption49, in, reply) ? ST_SUCCESS : ST_DRIVER_IO_FAILED;
}

void DevicePCI::SetUpExternalDelayGenerator() {
  GpibBus* bus = GetGpibBus();
  if (bus == nullptr) return;
  const NotificationRecord& note = records_.Notification;
  const GateDelayUpdate gate = CurrentGate(note);
  const ExternalGenerator generator{delayGenBoard_, static_cast<std::uint16_t>(delayGenAddress_),
                                    note.DelayGenType};
  ProgramGateAtStart(*bus, generator, gate.delayPs, gate.widthPs);
}

TarvoStatus DevicePCI::StartAcquisition() {
  if (!open_) return ST_NO_DEVICE;
  if (records_.Notification.ControllerMode == kGatedControllerMode &&
      IsOnGpib(delayGenBoard_, delayGenAddress_)) {
    SetUpExternalDelayGenerator();
  }
  records_.RestartCount = 1;
  // The progress of an earlier acquisition must not pass for this one's.
  records_.Notification.ImagesDone = 0;
  records_.Notification.AccumulationsDone = 0;
  ++records_.AcquisitionsStarted;
  records_.Ring.Filling = records_.Ring.RingEnabled != 0 ? 1 : 0;
  records_.PciAcquiring = 1;
  DriverReply reply;
  if (!Calls().Ask(driver::kStartAcquisition, {}, reply)) return ST_DRIVER_IO_FAILED;
  return reply.status;
}

// Once the abort returns nothing more is copied into the acquisition buffer,
// so the controller may free it; whoever waits for the acquisition wakes.
TarvoStatus DevicePCI::AbortAcquisition() {
  if (!open_) return ST_NO_DEVICE;
  StopTakingFromRing();
  const TarvoStatus result = CallForStatus(driver::kAbortAcquisition, {});
  records_.KeepAliveCounter = 0;
  records_.PciAcquiring = 0;
  SetAcquisitionEvents(records_.Notification);
  if (cardType_ == driver::kCardTypeDoorbell) {
    ResetDriver();
    platform::SleepMs(kResetSettleMs);
  }
  return result;
}

// The circular-buffer thread copies under the data lock and looks at
// RingEnabled before each image: once the lock has been had, no copy runs.
void DevicePCI::StopTakingFromRing() {
  records_.Ring.RingEnabled = 0;
  records_.Ring.Filling = 0;
  std::lock_guard lock(records_.DataLock);
}

// The driver's status, overridden by what the library knows: an acquisition it
// started and has not seen end (the driver's part of it, or the images still
// to be taken from the ring), or a spool that failed.
TarvoStatus DevicePCI::GetStatus(std::int32_t& status) {
  if (!open_) return ST_NO_DEVICE;
  DriverReply reply;
  TarvoStatus result = ST_DRIVER_IO_FAILED;
  if (Calls().Ask(driver::kAcquisitionStatus, {}, reply)) {
    result = reply.status;
    status = static_cast<std::int32_t>(reply.value);
  }
  if (records_.PciAcquiring != 0 || records_.Ring.Filling != 0) status = device_status::kAcquiring;
  if (records_.Spool.SpoolActive == 1 && records_.Spool.SpoolFailed == 1) {
    status = device_status::kSpoolFailed;
  }
  return result;
}

TarvoStatus DevicePCI::RearmTransfer(std::uint32_t& bufferOrder) {
  std::array<std::uint32_t, 2> reply{};  // {not used, buffer order}
  TarvoStatus result = ST_SUCCESS;
  if (!Calls().Call(driver::kRearmTransfer, {}, reply)) {
    result = Calls().LastError() == platform::DriverError::kInvalidFunction
                 ? ST_NOT_AVAILABLE
                 : device_code::kRegisterFailed;
    reply[1] = 0;
  }
  if (reply[1] > 1) result = device_code::kRegisterFailed;
  bufferOrder = reply[1];
  return result;
}

// No stamps, or no table (no time-stamped acquisition yet), answer false.
bool DevicePCI::GetFrameTimeStamps(std::span<std::uint64_t> stamps, WallClockTime& firstFrame,
                                   std::uint32_t& count) {
  if (stamps.empty()) return false;
  std::lock_guard lock(records_.TimeStampLock);
  const TimeStampTable& table = records_.TimeStamps;
  if (table.Stamps.empty()) return false;
  const auto images =
      static_cast<std::size_t>(std::max(records_.Notification.NumberImages.load(), 0));
  const std::size_t copied = std::min({images, table.Stamps.size(), stamps.size()});
  std::copy_n(table.Stamps.begin(), copied, stamps.begin());
  firstFrame = table.FirstFrame;
  count = table.Taken;
  return true;
}

bool DevicePCI::HasFeature(std::int32_t feature) {
  std::uint32_t driverVersion = 0;
  if (!QueryDriverVersion(driverVersion)) return false;
  const std::uint32_t version = VersionOf(driverVersion);
  const std::uint32_t build = BuildOf(driverVersion);
  if (feature == 0) {
    return version > kFeature0Version || (version == kFeature0Version && build >= kFeature0Build);
  }
  return false;
}

}  // namespace tarvo
