// Device: the one way a camera's hardware actions leave the library.
//
// A camera's controller owns exactly one Device: a DevicePCI, which talks to
// the kernel driver of the PCI controller card, or a DeviceUSB, which talks to a
// USB camera through the USB library. The operations keep a fixed order (the
// order of this declaration); an operation that a device does not have is a
// stub that answers ST_SUCCESS or 0 and does nothing else.
//
// Contract:
// - Results are status numbers, except the mailbox, register and open
//   operations of the PCI device, which answer the codes of device_codes.h.
//   Operations that need an open device answer ST_NO_DEVICE while it is closed.
// - Only the controller calls a device, under the camera's API lock (and the
//   host-command lock for the mailbox operations); the device's own threads call
//   the few operations that say so. A device is not copied or moved.
// - The operations that only store values for the device's threads (the gate,
//   delay-generator, event, spool and ring settings, and the progress queries)
//   work the same on every device and are implemented here; the others are the
//   devices' own.
// - Opening starts the device's threads; the destructor stops and joins them
//   before it releases anything they touch.
// - Blocks handed over as spans are read or filled during the call only, except
//   the acquisition, ring and spool buffers, which must stay valid until the
//   next call that replaces them or the acquisition is aborted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/camera_records.h"
#include "device/device_owner.h"
#include "platform/driver_channel.h"
#include "platform/event.h"
#include "tarvo.h"

namespace tarvo {

// The acquisition block that the controller hands to SetAcquisitionParameters.
using AcquisitionBlock = std::array<std::int32_t, 8>;
enum AcquisitionBlockWord : int {
  kBlockAccumulations = 0,
  kBlockNumberImages = 1,
  kBlockAcquisitionMode = 2,
  kBlockRingOrSpool = 3,
  kBlockRingImages = 4,
  kBlockHighSpeedController = 5,
  kBlockImagesPerDma = 6,
  kBlockExtraImages = 7,
};

// What Device::GetStatus reports besides the driver's idle values 0 to 2.
namespace device_status {
inline constexpr std::int32_t kIdle = 1;
inline constexpr std::int32_t kAcquiring = 3;
inline constexpr std::int32_t kSpoolFailed = 4;
}  // namespace device_status

// Receives the progress of a long operation (programming the FPGA memory).
class ProgressSink {
 public:
  virtual void Progress(std::int32_t percent, const std::string& text) = 0;

 protected:
  ~ProgressSink() = default;
};

inline constexpr std::int32_t kDmaMemoryMB = 48;

class Device {
 public:
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  virtual ~Device();

  // Card memory and I/O ports.
  virtual TarvoStatus ReadCardMemory(std::span<std::uint32_t> words) = 0;
  virtual TarvoStatus WriteCardMemory(std::span<const std::uint32_t> words) = 0;
  virtual TarvoStatus ReadPortByte(std::uint32_t port, std::uint8_t& value) = 0;
  virtual TarvoStatus WritePortByte(std::uint32_t port, std::uint8_t value) = 0;

  // Opening and the DMA buffer.
  virtual TarvoStatus OpenDevice(std::uint8_t dmaFlag) = 0;
  virtual TarvoStatus AllocateDMABuffer(std::uint32_t width, std::uint32_t height) = 0;
  virtual TarvoStatus Reserved7() = 0;
  virtual TarvoStatus Reserved8() = 0;
  virtual TarvoStatus Reserved9() = 0;
  virtual TarvoStatus SetStorageMode(std::uint32_t mode) = 0;
  virtual TarvoStatus SetNextAddress(const std::array<std::int32_t, 6>& values) = 0;
  virtual TarvoStatus UnMapPhysicalAddress() = 0;
  virtual TarvoStatus SetUserEvent(platform::Event* event) = 0;

  // Buffers of the acquisition (32-bit pixel words).
  virtual TarvoStatus SetAcquisitionBuffer(std::span<std::uint32_t> buffer) = 0;
  virtual TarvoStatus SetOneImageBuffer(std::span<std::uint32_t> buffer) = 0;
  virtual TarvoStatus Reserved16() = 0;
  virtual TarvoStatus SetBackgroundBuffer(std::span<std::uint32_t> buffer) = 0;

  // Acquisition control. GetStatus gives 0, 1 or 2 (idle), 3 (acquiring) or 4
  // (a spool failure).
  virtual TarvoStatus GetStatus(std::int32_t& status) = 0;
  virtual TarvoStatus StartAcquisition() = 0;
  virtual TarvoStatus CloseDevice() = 0;
  // Low 16 bits the version, high 16 bits the build.
  virtual TarvoStatus GetDriverVersion(std::uint32_t& version) = 0;
  virtual TarvoStatus Reserved22(std::uint32_t& value) = 0;
  virtual TarvoStatus AbortAcquisition() = 0;
  virtual TarvoStatus StopAcquisition() = 0;
  virtual TarvoStatus ResetCard() = 0;
  virtual TarvoStatus ResetDriver() = 0;
  virtual TarvoStatus PulseCardReset() = 0;

  // 16- and 8-bit driver reads and writes.
  virtual TarvoStatus Reserved28(std::uint32_t offset, std::uint32_t& value) = 0;
  virtual TarvoStatus Reserved29(std::uint32_t offset, std::uint32_t& value) = 0;
  virtual TarvoStatus Reserved30(std::uint32_t offset, std::uint32_t value) = 0;
  virtual TarvoStatus Reserved31(std::uint32_t offset, std::uint32_t value) = 0;
  virtual TarvoStatus Reserved32(std::uint32_t& value);
  virtual TarvoStatus SetMessageWindow(WindowHandle window);
  virtual TarvoStatus Reserved34() = 0;

  // Acquisition settings.
  virtual TarvoStatus SetAcquisitionParameters(const AcquisitionBlock& block) = 0;
  virtual TarvoStatus Reserved36() = 0;
  virtual TarvoStatus SetControllerMode(std::int32_t mode) = 0;
  virtual TarvoStatus SetNumberAccumulations(std::int32_t count);
  virtual TarvoStatus SetNumberKinetics(std::int32_t count);
  virtual TarvoStatus SetAccumulateCycleMs(std::uint32_t ms);
  virtual TarvoStatus SetDelayGenerator(std::int32_t board, std::int16_t address,
                                        std::int32_t type);
  // Plain gating, nanoseconds.
  virtual TarvoStatus SetGateTiming(std::int32_t delay, std::int32_t delayStep, std::int32_t width);
  // Stepped gating, picoseconds.
  virtual TarvoStatus SetGateStepping(double startDelay, double increment, double width,
                                      std::uint8_t flag, std::int32_t gateMode);
  virtual TarvoStatus SetCoolerSetPoint(std::int32_t setPoint, std::int32_t value);
  virtual TarvoStatus SetAcqValues45(std::int32_t stepMode,
                                     const std::array<float, 6>& coefficients);
  virtual TarvoStatus SetReadoutFlag46(std::int32_t flag) = 0;
  virtual TarvoStatus SetAcqFlag47(std::int32_t flag);
  virtual TarvoStatus SetTriggerMode(std::int32_t mode) = 0;
  virtual TarvoStatus SetOption49(std::uint32_t a, std::uint32_t b, std::uint32_t c) = 0;

  // The card's mailboxes (device codes). Mailbox 0 in the emptiness tests means
  // all four.
  virtual TarvoStatus IsIncomingMailboxEmpty(std::int32_t mailbox) = 0;
  virtual TarvoStatus IsOutgoingMailboxEmpty(std::int32_t mailbox) = 0;
  virtual TarvoStatus WriteMailboxChecked(std::int32_t mailbox, std::uint32_t value) = 0;
  virtual TarvoStatus ReadMailboxChecked(std::int32_t mailbox, std::uint32_t& value) = 0;
  virtual TarvoStatus WriteMailbox(std::int32_t mailbox, std::uint32_t value) = 0;
  virtual TarvoStatus ReadMailbox(std::int32_t mailbox, std::uint32_t& value) = 0;

  // Opens the device and starts its threads.
  virtual TarvoStatus Open(std::uint8_t dmaFlag) = 0;

  // Events set for the caller and the library (not owned; null = none).
  virtual TarvoStatus SetDriverEvent(platform::Event* event);
  virtual TarvoStatus SetAcqStatusEvent(platform::Event* event);
  // Answers 1.
  virtual std::int32_t SetAcquisitionEvent(platform::Event* event);

  // The physical runs of DMA buffer `buffer`; the driver fills `reply`.
  virtual TarvoStatus SendPageList(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t pages,
                                   std::array<std::uint32_t, 2>& reply) = 0;

  // Spooling, the ring and progress.
  virtual TarvoStatus SetSpool(std::int32_t active, std::int32_t method, std::uint32_t imageWords,
                               std::span<std::uint32_t> buffer, std::string_view stem,
                               std::int32_t images, std::int32_t ringImages);
  virtual TarvoStatus GetSpoolProgress(std::uint32_t& count);
  virtual TarvoStatus GetTotalNumberImagesAcquired(std::uint32_t& count);
  virtual TarvoStatus GetAcquisitionProgress(std::uint32_t& accumulations, std::uint32_t& images);
  // Called by the controller's transfer restart from the PCI event thread.
  virtual TarvoStatus RearmTransfer(std::uint32_t& bufferOrder) = 0;
  virtual TarvoStatus SetRingBuffer(std::int32_t enabled, std::uint32_t imageWords,
                                    std::uint32_t* destination, std::uint32_t* ring,
                                    std::uint32_t ringImages);
  virtual TarvoStatus DisableInterrupts() = 0;
  virtual TarvoStatus EnableInterrupts() = 0;
  // Answers 1.
  virtual std::int32_t GetCapabilities();
  virtual TarvoStatus GetDMAMemoryMB(std::int32_t& megabytes);

  // USB camera operations.
  virtual void LoadFirmware(const std::string& fileName, const std::string& directory) = 0;
  virtual std::int32_t IsFirmwareRunning(std::int32_t arg) = 0;
  // With `data` empty, `fileName` names a file whose contents are sent. False
  // when a transfer of the data failed.
  virtual bool WriteHeadData(std::span<const std::uint8_t> data, const std::string& fileName) = 0;
  virtual void ReadHeadData(std::uint32_t length, std::vector<std::uint8_t>& destination) = 0;
  virtual void ProgramFPGA(const std::string& fileName, ProgressSink* progress) = 0;
  virtual void ResetHead() = 0;
  virtual void SetImageByteCount() = 0;
  virtual TarvoStatus I2CWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) = 0;
  virtual void I2CReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value) = 0;
  // I2CReadByte with its result: ST_I2C_NO_ACK when the transfer failed. A
  // device that can't tell answers ST_SUCCESS.
  virtual TarvoStatus I2CReadByteChecked(std::int32_t device, std::int32_t reg,
                                         std::uint8_t& value) {
    I2CReadByte(device, reg, value);
    return ST_SUCCESS;
  }
  // The first byte of `data` is the register.
  virtual TarvoStatus I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) = 0;
  // True when the transfer succeeded.
  virtual bool I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) = 0;
  // True when the camera has an image ready.
  virtual bool PollImageReady() = 0;
  virtual TarvoStatus ReadImage(std::span<std::uint32_t> buffer, std::uint32_t imageIndex) = 0;
  virtual std::int32_t GetMaxPacketSize() = 0;
  virtual std::int32_t GetNumberUSBDevices(std::int32_t& count) = 0;
  virtual std::int32_t GetNumberZPTDevices(std::int32_t& count) = 0;
  // Direction 0 host to device, 1 device to host; the length is that of `data`.
  virtual TarvoStatus VendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                    std::uint8_t direction, std::span<std::uint8_t> data) = 0;
  virtual std::int32_t GetProductID(std::int32_t& productId) = 0;
  virtual TarvoStatus GetUSBDriverVersion(std::uint32_t& version) = 0;
  virtual bool IsOldUSBDriver() = 0;
  virtual TarvoStatus ReadRequestBB(std::int8_t& value) = 0;
  virtual TarvoStatus VerifyFlash(const std::string& fileName) = 0;
  virtual TarvoStatus GetFirmwareVersion(std::int8_t& a, std::int8_t& b, std::int8_t& c) = 0;
  virtual TarvoStatus SendRequestC3(std::uint16_t value) = 0;
  virtual void CloseUSBDevice() = 0;
  virtual void OpenUSBDevice() = 0;
  virtual bool IsUSBLibraryLoaded() = 0;
  virtual std::uint8_t GetZPTRequestMode() = 0;
  virtual void SetZPTRequestMode(std::uint8_t mode) = 0;
  virtual void RefreshUSB() = 0;
  virtual TarvoStatus SwitchHead(bool on) = 0;
  virtual void HeadRegister23Off() = 0;
  virtual void HeadRegister23On() = 0;

  // The doorbell of controller card type 1 (device codes).
  virtual TarvoStatus SetMailboxInterrupt(std::uint32_t mask) = 0;
  virtual TarvoStatus RingDoorbell() = 0;
  virtual TarvoStatus AcknowledgeMailbox() = 0;

  virtual bool HasFeature(std::int32_t feature);
  // The id of the event thread; the default id when there is none.
  virtual std::thread::id GetEventThread();
  // Copies the time stamps of the last time-stamped acquisition into `stamps`
  // (at most NumberImages of them, and no more than `stamps` holds). False when
  // `stamps` is empty or the device takes no time stamps.
  virtual bool GetFrameTimeStamps(std::span<std::uint64_t> stamps, WallClockTime& firstFrame,
                                  std::uint32_t& count);
  virtual TarvoStatus GetCameraEventStatus(std::uint32_t& status) = 0;

  // The two DMA buffer addresses the driver gave; both zero: no buffer.
  std::array<std::uint32_t, 2> DmaAddresses() const { return dmaAddresses_; }

 protected:
  // `records` and `owner` must outlive the device.
  Device(CameraRecords& records, DeviceOwner& owner, std::int32_t cameraIndex);

  CameraRecords& records_;
  DeviceOwner& owner_;

  // The two DMA buffer addresses the driver gave when it mapped the buffer;
  // both zero: no buffer.
  std::array<std::uint32_t, 2> dmaAddresses_{0, 0};
  // The event of the overlapped record of every control call of this object.
  std::unique_ptr<platform::Event> overlappedEvent_;
  std::int32_t cameraIndex_;
  std::string deviceName_;
  std::uint32_t dmaSize_ = 0;  // bytes of the DMA buffer last asked for
  // The open driver device; null: not open.
  std::unique_ptr<platform::DriverChannel> channel_;
  WindowHandle messageWindow_ = nullptr;
  std::uint32_t windowThread_ = 0;
  std::int32_t delayGenBoard_ = -1;  // GPIB board of an external generator, -1 none
  std::int16_t delayGenAddress_ = 0;
  bool open_ = false;         // most operations answer ST_NO_DEVICE while false
  std::uint8_t dmaFlag_ = 1;  // non-zero: AllocateDMABuffer does not ask the driver
  std::int32_t cardType_ = 0;
  // Kept for the device's own use (a USB device's bulk time-out).
  std::int32_t numberAccumulations_ = 0;
  std::int32_t numberKinetics_ = 0;
  std::uint32_t accumulateCycleMs_ = 0;
};

}  // namespace tarvo
