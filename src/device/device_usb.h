// DeviceUSB: a USB camera, reached through the USB library.
//
// The camera's EZ-USB controller runs firmware that the device downloads
// (LoadFirmware); from then on the camera answers vendor control requests
// (usb_requests.h): I2C transfers to the head, head data, FPGA memory and the
// image size, and delivers images over a bulk pipe. The poll thread asks the
// camera whether an image is ready; the event thread reads each one into the
// camera's image buffer and tells the caller.
//
// Contract:
// - Every control transfer runs under the camera's recursive control-transfer
//   lock, which also guards the setup block: an operation sets the fields it
//   names and leaves the others as the previous request left them. Bulk reads
//   (the image-ready poll and the images) run outside it, in the threads.
// - With the controller's DemoMode 1 no control transfer is made; each one
//   reports success.
// - An I2C write that is not acknowledged, or whose transfer failed, answers
//   ST_I2C_NO_ACK; so does a checked read whose transfer failed. A burst longer
//   than the firmware's scratch area (9 x 255 bytes, 16 x 255 on camera type 10)
//   is not sent (ST_ARG2_INVALID).
// - An image whose transfer failed leaves zeros in its place and records
//   ST_DATA_TRANSFER_FAILED for GetStatus; so do 11 image-ready polls in a row
//   that fail while an acquisition runs. The abort waits a bounded time for an
//   image being read, so an unplugged camera can still be aborted.
// - A firmware file that does not parse, lacks its end record or has data
//   beyond 64 KiB is not downloaded.
//
// Life: made by the controller (which must outlive it, with the records and
// the binding); Open starts the threads; the destructor stops and joins them,
// then closes the USB device. Operations are called from the controller's
// thread under the camera's API lock, except those the threads call
// (PollImageReady, ReadAnnouncedImage, AbortAcquisition).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/intel_hex.h"
#include "device/usb_device_owner.h"
#include "device/usb_library.h"
#include "device/usb_requests.h"

namespace tarvo {

class UsbEventThread;
class UsbPollThread;

class DeviceUSB final : public Device {
 public:
  // Opens USB device number `cameraIndex` (0..7) of `usb`.
  DeviceUSB(CameraRecords& records, UsbDeviceOwner& owner, CypressWindows& usb,
            std::int32_t cameraIndex);
  ~DeviceUSB() override;

  // The event thread's read of announced image `index` into the camera's image
  // buffer (SetAcquisitionBuffer).
  TarvoStatus ReadAnnouncedImage(std::uint32_t index);
  // The event thread's end of an acquisition after its last image: as an
  // abort, except that the ring still gives up its images, and the caller is
  // told once the last one has been taken.
  void EndAfterLastImage();
  // The library's handle of the camera; -1 when it did not open.
  std::int32_t Handle() const { return handle_; }

  TarvoStatus ReadCardMemory(std::span<std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus WriteCardMemory(std::span<const std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus ReadPortByte(std::uint32_t, std::uint8_t&) override { return ST_SUCCESS; }
  TarvoStatus WritePortByte(std::uint32_t, std::uint8_t) override { return ST_SUCCESS; }
  TarvoStatus OpenDevice(std::uint8_t dmaFlag) override;
  TarvoStatus AllocateDMABuffer(std::uint32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus Reserved7() override { return ST_SUCCESS; }
  TarvoStatus Reserved8() override { return ST_SUCCESS; }
  TarvoStatus Reserved9() override { return ST_SUCCESS; }
  TarvoStatus SetStorageMode(std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus SetNextAddress(const std::array<std::int32_t, 6>&) override { return ST_SUCCESS; }
  TarvoStatus UnMapPhysicalAddress() override { return ST_SUCCESS; }
  TarvoStatus SetUserEvent(platform::Event*) override { return ST_SUCCESS; }
  TarvoStatus SetAcquisitionBuffer(std::span<std::uint32_t> buffer) override;
  TarvoStatus SetOneImageBuffer(std::span<std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus Reserved16() override { return ST_SUCCESS; }
  TarvoStatus SetBackgroundBuffer(std::span<std::uint32_t>) override { return ST_SUCCESS; }
  TarvoStatus GetStatus(std::int32_t& status) override;
  TarvoStatus StartAcquisition() override;
  TarvoStatus CloseDevice() override { return ST_SUCCESS; }
  TarvoStatus GetDriverVersion(std::uint32_t& version) override;
  TarvoStatus Reserved22(std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus AbortAcquisition() override;
  TarvoStatus StopAcquisition() override { return ST_SUCCESS; }
  TarvoStatus ResetCard() override;
  TarvoStatus ResetDriver() override { return ST_SUCCESS; }
  TarvoStatus PulseCardReset() override { return ST_SUCCESS; }
  TarvoStatus Reserved28(std::uint32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus Reserved29(std::uint32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus Reserved30(std::uint32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus Reserved31(std::uint32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus Reserved34() override { return ST_SUCCESS; }
  TarvoStatus SetAcquisitionParameters(const AcquisitionBlock& block) override;
  TarvoStatus Reserved36() override { return ST_SUCCESS; }
  TarvoStatus SetControllerMode(std::int32_t mode) override;
  TarvoStatus SetReadoutFlag46(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus SetTriggerMode(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus SetOption49(std::uint32_t, std::uint32_t, std::uint32_t) override {
    return ST_SUCCESS;
  }
  TarvoStatus IsIncomingMailboxEmpty(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus IsOutgoingMailboxEmpty(std::int32_t) override { return ST_SUCCESS; }
  TarvoStatus WriteMailboxChecked(std::int32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus ReadMailboxChecked(std::int32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus WriteMailbox(std::int32_t, std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus ReadMailbox(std::int32_t, std::uint32_t&) override { return ST_SUCCESS; }
  TarvoStatus Open(std::uint8_t dmaFlag) override;
  TarvoStatus SendPageList(std::uint32_t, std::uint32_t, std::uint32_t,
                           std::array<std::uint32_t, 2>&) override {
    return ST_SUCCESS;
  }
  TarvoStatus RearmTransfer(std::uint32_t& bufferOrder) override;
  TarvoStatus SetRingBuffer(std::int32_t enabled, std::uint32_t imageWords,
                            std::uint32_t* destination, std::uint32_t* ring,
                            std::uint32_t ringImages) override;
  TarvoStatus DisableInterrupts() override { return ST_SUCCESS; }
  TarvoStatus EnableInterrupts() override { return ST_SUCCESS; }

  void LoadFirmware(const std::string& fileName, const std::string& directory) override;
  std::int32_t IsFirmwareRunning(std::int32_t arg) override;
  bool WriteHeadData(std::span<const std::uint8_t> data, const std::string& fileName) override;
  void ReadHeadData(std::uint32_t length, std::vector<std::uint8_t>& destination) override;
  void ProgramFPGA(const std::string& fileName, ProgressSink* progress) override;
  void ResetHead() override;
  void SetImageByteCount() override;
  TarvoStatus I2CWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) override;
  void I2CReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value) override;
  TarvoStatus I2CReadByteChecked(std::int32_t device, std::int32_t reg,
                                 std::uint8_t& value) override;
  TarvoStatus I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) override;
  bool I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) override;
  bool PollImageReady() override;
  TarvoStatus ReadImage(std::span<std::uint32_t> buffer, std::uint32_t imageIndex) override;
  std::int32_t GetMaxPacketSize() override;
  std::int32_t GetNumberUSBDevices(std::int32_t& count) override;
  std::int32_t GetNumberZPTDevices(std::int32_t& count) override;
  TarvoStatus VendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                            std::uint8_t direction, std::span<std::uint8_t> data) override;
  // Answers the product ID too (0 when it can't be asked).
  std::int32_t GetProductID(std::int32_t& productId) override;
  TarvoStatus GetUSBDriverVersion(std::uint32_t& version) override;
  bool IsOldUSBDriver() override;
  TarvoStatus ReadRequestBB(std::int8_t& value) override;
  TarvoStatus VerifyFlash(const std::string& fileName) override;
  TarvoStatus GetFirmwareVersion(std::int8_t& a, std::int8_t& b, std::int8_t& c) override;
  TarvoStatus SendRequestC3(std::uint16_t value) override;
  void CloseUSBDevice() override;
  void OpenUSBDevice() override;
  bool IsUSBLibraryLoaded() override { return usb_.IsLoaded(); }
  std::uint8_t GetZPTRequestMode() override { return zptRequestMode_; }
  void SetZPTRequestMode(std::uint8_t mode) override { zptRequestMode_ = mode; }
  void RefreshUSB() override;
  TarvoStatus SwitchHead(bool on) override;
  void HeadRegister23Off() override;
  void HeadRegister23On() override;

  TarvoStatus SetMailboxInterrupt(std::uint32_t) override { return ST_SUCCESS; }
  TarvoStatus RingDoorbell() override { return ST_SUCCESS; }
  TarvoStatus AcknowledgeMailbox() override { return ST_SUCCESS; }
  TarvoStatus GetCameraEventStatus(std::uint32_t& status) override;

 private:
  // The library's entries while it is loaded and the camera open, else null.
  const MobRigEntries* Library() const;

  // Control transfers (device_usb.cpp). Send the shared setup block as the
  // fields are now; true on success.
  bool Transfer(std::span<std::uint8_t> data);
  bool Send(const UsbSetup& setup, std::span<std::uint8_t> data);
  void SwitchBus(const UsbSetup& setup);
  // The shared block's fields, then Transfer.
  bool Request(std::uint8_t request, std::uint8_t direction, std::uint16_t value,
               std::uint16_t index, std::span<std::uint8_t> data);
  bool RequestWithoutData(std::uint8_t request, std::uint16_t value, std::uint16_t index);
  // Tells the camera the bytes of one image; false when it did not take them.
  bool SendImageByteCount();
  // One byte to a register of the head's register device, without a status.
  bool WriteHeadRegister(std::uint8_t reg, std::uint8_t value);
  // The acknowledge of the last I2C write.
  TarvoStatus I2CWriteStatus();
  // Bytes the firmware's I2C scratch area holds.
  std::size_t I2CScratchBytes();

  // Bulk transfers, each after setting the time-out.
  bool BulkIn(std::span<std::uint8_t> buffer);
  bool BulkOut(std::span<const std::uint8_t> buffer);

  // Firmware (device_usb_firmware.cpp).
  bool DownloadLoader();
  bool DownloadInternal(const FirmwareImage& image, const HexSegment& segment);

  // Images (device_usb_acquisition.cpp).
  bool ReadImageBytes(std::vector<std::uint8_t>& bytes, std::uint32_t words);
  // Into `buffer`, or the camera's image buffer when null.
  TarvoStatus ReadAndPlace(const std::span<std::uint32_t>* buffer, std::uint32_t index);
  TarvoStatus PlaceImage(std::span<std::uint32_t> buffer, std::uint32_t index, std::uint32_t words,
                         const std::vector<std::uint8_t>* bytes);
  void EndAcquisition();
  void WaitWhileImagePending();
  void StopTakingFromRing();
  void KeepSequencerAlive();

  CypressWindows& usb_;
  UsbDeviceOwner& usbOwner_;
  std::int32_t usbIndex_;
  std::atomic<std::int32_t> handle_{-1};  // read by the threads

  std::recursive_mutex controlLock_;
  UsbSetup setup_;  // under controlLock_

  bool loaderEnabled_ = true;
  std::atomic<std::uint32_t> ringImages_{0};
  std::atomic<std::uint8_t> zptRequestMode_{0};
  // Failed image-ready polls in a row.
  std::atomic<std::uint32_t> pollFailures_{0};
  // Set by an abort (and at first): the next start resets the head first.
  std::atomic<bool> afterAbort_{true};

  // The camera's image buffer; under imageLock_, which a read holds while it
  // writes into it.
  std::mutex imageLock_;
  std::span<std::uint32_t> imageBuffer_;

  std::unique_ptr<UsbEventThread> eventThread_;
  std::unique_ptr<UsbPollThread> pollThread_;
};

}  // namespace tarvo
