// DevicePCI: a camera on the PCI controller card, reached through the card's
// kernel driver.
//
// Every operation is one or a few device control calls on the driver device
// "\\.\QELTR<n>". The card's mailboxes carry the controller's host commands; the
// event thread (PCIEventThread) takes the driver's completions.
//
// Life: made closed by the controller; OpenDevice opens the driver device and
// starts the event thread, with a profile of its processor times that nothing
// reads yet; the destructor drops the profile, stops and joins the thread, then
// unmaps the DMA buffer and closes the device. Call from the controller's
// thread, under the camera's API lock; RearmTransfer also from the event thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "device/device.h"
#include "device/driver_calls.h"
#include "device/thread_timing.h"
#include "platform/driver_channel.h"

namespace tarvo {

class PCIEventThread;

class DevicePCI final : public Device {
 public:
  // `cameraIndex` is 0..7. The PCI cards follow the `usbCameraCount` USB cameras
  // in camera-index order: this camera uses driver device cameraIndex + 1 -
  // usbCameraCount.
  DevicePCI(CameraRecords& records, DeviceOwner& owner, std::int32_t cameraIndex,
            std::int32_t usbCameraCount);
  ~DevicePCI() override;

  // The card's PCI location {slot, bus, device, function}; 0xFFFF each when the
  // driver did not give it.
  std::array<std::uint32_t, 4> PciLocation() const { return pciLocation_; }
  // The driver device number this camera opens.
  std::int32_t DriverDeviceNumber() const { return driverDeviceNumber_; }

  // Register a buffer of 32- or 16-bit pixels with the driver.
  TarvoStatus SetAcquisitionBuffer32(std::span<std::uint32_t> pixels);
  TarvoStatus SetAcquisitionBuffer16(std::span<std::uint16_t> pixels);

  TarvoStatus ReadCardMemory(std::span<std::uint32_t> words) override;
  TarvoStatus WriteCardMemory(std::span<const std::uint32_t> words) override;
  TarvoStatus ReadPortByte(std::uint32_t port, std::uint8_t& value) override;
  TarvoStatus WritePortByte(std::uint32_t port, std::uint8_t value) override;
  TarvoStatus OpenDevice(std::uint8_t dmaFlag) override;
  TarvoStatus AllocateDMABuffer(std::uint32_t width, std::uint32_t height) override;
  TarvoStatus Reserved7() override { return ST_SUCCESS; }
  TarvoStatus Reserved8() override { return ST_SUCCESS; }
  TarvoStatus Reserved9() override { return ST_SUCCESS; }
  TarvoStatus SetStorageMode(std::uint32_t mode) override;
  TarvoStatus SetNextAddress(const std::array<std::int32_t, 6>& values) override;
  TarvoStatus UnMapPhysicalAddress() override;
  TarvoStatus SetUserEvent(platform::Event* event) override;
  TarvoStatus SetAcquisitionBuffer(std::span<std::uint32_t> buffer) override;
  TarvoStatus SetOneImageBuffer(std::span<std::uint32_t> buffer) override;
  TarvoStatus Reserved16() override;
  TarvoStatus SetBackgroundBuffer(std::span<std::uint32_t> buffer) override;
  TarvoStatus GetStatus(std::int32_t& status) override;
  TarvoStatus StartAcquisition() override;
  TarvoStatus CloseDevice() override;
  TarvoStatus GetDriverVersion(std::uint32_t& version) override;
  TarvoStatus Reserved22(std::uint32_t& value) override;
  TarvoStatus AbortAcquisition() override;
  TarvoStatus StopAcquisition() override;
  TarvoStatus ResetCard() override;
  TarvoStatus ResetDriver() override;
  TarvoStatus PulseCardReset() override;
  TarvoStatus Reserved28(std::uint32_t offset, std::uint32_t& value) override;
  TarvoStatus Reserved29(std::uint32_t offset, std::uint32_t& value) override;
  TarvoStatus Reserved30(std::uint32_t offset, std::uint32_t value) override;
  TarvoStatus Reserved31(std::uint32_t offset, std::uint32_t value) override;
  TarvoStatus Reserved34() override { return ST_SUCCESS; }
  TarvoStatus SetAcquisitionParameters(const AcquisitionBlock& block) override;
  TarvoStatus Reserved36() override { return ST_SUCCESS; }
  TarvoStatus SetControllerMode(std::int32_t mode) override;
  TarvoStatus SetReadoutFlag46(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus SetTriggerMode(std::int32_t mode) override;
  TarvoStatus SetOption49(std::uint32_t a, std::uint32_t b, std::uint32_t c) override;
  TarvoStatus IsIncomingMailboxEmpty(std::int32_t mailbox) override;
  TarvoStatus IsOutgoingMailboxEmpty(std::int32_t mailbox) override;
  TarvoStatus WriteMailboxChecked(std::int32_t mailbox, std::uint32_t value) override;
  TarvoStatus ReadMailboxChecked(std::int32_t mailbox, std::uint32_t& value) override;
  TarvoStatus WriteMailbox(std::int32_t mailbox, std::uint32_t value) override;
  TarvoStatus ReadMailbox(std::int32_t mailbox, std::uint32_t& value) override;
  TarvoStatus Open(std::uint8_t dmaFlag) override;
  TarvoStatus SendPageList(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t pages,
                           std::array<std::uint32_t, 2>& reply) override;
  TarvoStatus RearmTransfer(std::uint32_t& bufferOrder) override;
  TarvoStatus DisableInterrupts() override;
  TarvoStatus EnableInterrupts() override;

  // The camera operations of a USB device; the card has none of them.
  void LoadFirmware(const std::string&, const std::string&) override {}
  std::int32_t IsFirmwareRunning(std::int32_t) override { return 0; }
  bool WriteHeadData(std::span<const std::uint8_t>, const std::string&) override { return true; }
  void ReadHeadData(std::uint32_t, std::vector<std::uint8_t>&) override {}
  void ProgramFPGA(const std::string&, ProgressSink*) override {}
  void ResetHead() override {}
  void SetImageByteCount() override {}
  TarvoStatus I2CWriteByte(std::int32_t, std::int32_t, std::uint8_t) override { return ST_SUCCESS; }
  void I2CReadByte(std::int32_t, std::int32_t, std::uint8_t&) override {}
  TarvoStatus I2CBurstWrite(std::int32_t, std::span<const std::uint8_t>) override {
    return ST_SUCCESS;
  }
  bool I2CBurstRead(std::int32_t, std::span<std::uint8_t>) override { return false; }
  bool PollImageReady() override { return false; }
  TarvoStatus ReadImage(std::span<std::uint32_t>, std::uint32_t) override { return ST_SUCCESS; }
  std::int32_t GetMaxPacketSize() override { return 0; }
  std::int32_t GetNumberUSBDevices(std::int32_t& count) override;
  std::int32_t GetNumberZPTDevices(std::int32_t& count) override;
  TarvoStatus VendorRequest(std::uint8_t, std::uint16_t, std::uint16_t, std::uint8_t,
                            std::span<std::uint8_t>) override {
    return 0;
  }
  std::int32_t GetProductID(std::int32_t& productId) override;
  TarvoStatus GetUSBDriverVersion(std::uint32_t& version) override;
  bool IsOldUSBDriver() override { return false; }
  TarvoStatus ReadRequestBB(std::int8_t& value) override;
  TarvoStatus VerifyFlash(const std::string&) override { return 0; }
  TarvoStatus GetFirmwareVersion(std::int8_t& a, std::int8_t& b, std::int8_t& c) override;
  TarvoStatus SendRequestC3(std::uint16_t) override { return 0; }
  void CloseUSBDevice() override {}
  void OpenUSBDevice() override {}
  bool IsUSBLibraryLoaded() override;
  std::uint8_t GetZPTRequestMode() override { return 0; }
  void SetZPTRequestMode(std::uint8_t) override {}
  void RefreshUSB() override {}
  TarvoStatus SwitchHead(bool) override { return ST_HARDWARE_ERROR; }
  void HeadRegister23Off() override {}
  void HeadRegister23On() override {}

  TarvoStatus SetMailboxInterrupt(std::uint32_t mask) override;
  TarvoStatus RingDoorbell() override;
  TarvoStatus AcknowledgeMailbox() override;
  bool HasFeature(std::int32_t feature) override;
  std::thread::id GetEventThread() override;
  bool GetFrameTimeStamps(std::span<std::uint64_t> stamps, WallClockTime& firstFrame,
                          std::uint32_t& count) override;
  TarvoStatus GetCameraEventStatus(std::uint32_t& status) override;

 private:
  TarvoStatus OpenDriverDevice();
  TarvoStatus BindLegacyDriver();
  void ReadCardType();
  void WaitForCard();
  void ReadPciLocation();
  TarvoStatus RegisterBuffer(void* buffer, std::size_t bytes, std::uint32_t pixels);
  // The driver version, without the open test (HasFeature and the DMA buffer
  // ask it before the device counts as open).
  bool QueryDriverVersion(std::uint32_t& version);
  // A call answered by {status, value}: the status, or ST_DRIVER_IO_FAILED.
  TarvoStatus CallForStatus(std::uint32_t code, std::span<const std::uint32_t> in);
  TarvoStatus RegisterRead(std::uint32_t reg, std::uint32_t& value);
  TarvoStatus RegisterWrite(std::uint32_t reg, std::uint32_t value);
  // Reads register 15, then writes `set` into it and then `clear` over it.
  TarvoStatus PulseControlRegister(std::uint32_t set, std::uint32_t clear);
  TarvoStatus MailboxStatus(std::uint32_t& bits);
  // Polls the doorbell bit until it is `set`; kRegisterFailed when it did not
  // change within the poll limit.
  TarvoStatus WaitForDoorbell(bool set);
  void UnmapDmaBuffer();
  // Ends the copying out of the ring and waits for a copy under way.
  void StopTakingFromRing();
  // Programs the external delay generator on the GPIB bus with the gate of a
  // gated acquisition; without the bus library nothing is sent.
  void SetUpExternalDelayGenerator();

  DriverCalls Calls() { return DriverCalls(channel_.get()); }

  std::int32_t driverDeviceNumber_;
  std::array<std::uint32_t, 4> pciLocation_{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::unique_ptr<platform::DriverAddress> acquisitionBuffer_;
  std::unique_ptr<PCIEventThread> eventThread_;
  std::unique_ptr<TThreadTimes> eventThreadTimes_;
  std::unique_ptr<TThreadProfiler> eventThreadProfiler_;
};

}  // namespace tarvo
