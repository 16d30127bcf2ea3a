// A scripted stand-in for the USB library's 22 entry points, and a controller
// that a USB camera device can be built on.
//
// The entries are plain functions, so the library is one object for the test
// program (FakeMobRig::Get()); each test starts it afresh with Reset(). It
// records every vendor request, download and CPU reset, decodes the setup
// blocks by the wire layout (independently of the library's own encoder), and
// answers as the test scripts it. All of it is locked: the device's threads
// call it too.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "device/usb_device_owner.h"
#include "device/usb_library.h"
#include "tarvo.h"

namespace tarvo::test {

struct FakeRequest {
  std::int32_t handle = -1;  // -1 for the spectrograph's requests
  std::uint8_t direction = 0;
  std::uint8_t type = 0;
  std::uint8_t recipient = 0;
  std::uint8_t request = 0;
  std::uint16_t value = 0;
  std::uint16_t index = 0;
  std::vector<std::uint8_t> data;  // what was sent (out), or the length asked for (in)
};

struct FakeDownload {
  std::int32_t handle = -1;
  std::uint16_t address = 0;
  std::vector<std::uint8_t> data;
};

// One step of the traffic of the CPU's firmware download, in order.
struct FakeFirmwareStep {
  enum Kind { kHold, kRelease, kDownload, kExternalWrite } kind;
  std::uint16_t address = 0;
  std::size_t bytes = 0;
};

struct FakeUsbDevice {
  std::int32_t productId = 4;
  std::int32_t pipes = 3;
  std::int32_t maxPacketSize = 512;
};

class FakeMobRig {
 public:
  static FakeMobRig& Get();
  // Forgets every device, record and script.
  void Reset();
  MobRigEntries Entries() const;

  // Scripts; set them before the device uses them.
  std::vector<FakeUsbDevice> devices;
  std::uint32_t driverVersion = 0x01060527;
  std::int32_t driverVersionStatus = ST_SUCCESS;
  std::uint8_t i2cStatus = 0x02;  // byte 0 of request 0xB8
  // The bytes a vendor "in" request answers, by request code (zeros when none).
  std::map<std::uint8_t, std::vector<std::uint8_t>> inData;
  // When it answers true the vendor request fails.
  std::function<bool(const FakeRequest&)> failRequest;
  // Answers a bulk read of the handle's camera; none: the read fails.
  std::function<std::int32_t(std::int32_t handle, std::span<std::uint8_t> buffer)> bulkIn;

  // Records.
  std::vector<FakeRequest> Requests() const;
  std::vector<FakeRequest> RequestsWith(std::uint8_t request) const;
  std::vector<FakeFirmwareStep> FirmwareSteps() const;
  std::vector<FakeDownload> Downloads() const;
  std::vector<std::uint32_t> BulkInLengths() const;
  std::vector<std::uint32_t> BulkOutLengths() const;
  std::vector<std::int32_t> OpenHandles() const;
  int Opens() const;
  int Initialised() const { return initialised_; }
  int Finalised() const { return finalised_; }
  int Aborts() const;

  // The entries' work, called through the trampolines.
  std::int32_t Open(std::int32_t index, std::int32_t* handle);
  std::int32_t Close(std::int32_t handle);
  std::int32_t Vendor(std::int32_t handle, std::uint16_t length, std::uint32_t* transferred,
                      std::uint8_t* data, const std::uint8_t* setup);
  std::int32_t BulkIn(std::int32_t handle, std::uint8_t* buffer, std::uint32_t length);
  std::int32_t BulkOut(std::uint32_t length);
  std::int32_t Reset(std::int32_t handle, std::uint8_t hold);
  std::int32_t Download(std::int32_t handle, std::uint16_t address, const std::uint8_t* data,
                        std::uint32_t length);
  const FakeUsbDevice* DeviceOf(std::int32_t handle) const;
  std::int32_t AbortPending(std::int32_t handle);

  std::atomic<int> initialised_{0};
  std::atomic<int> finalised_{0};

 private:
  mutable std::recursive_mutex lock_;
  std::map<std::int32_t, std::int32_t> open_;  // handle -> device index
  std::int32_t nextHandle_ = 100;
  int opens_ = 0;
  int aborts_ = 0;
  std::vector<FakeRequest> requests_;
  std::vector<FakeFirmwareStep> steps_;
  std::vector<FakeDownload> downloads_;
  std::vector<std::uint32_t> bulkInLengths_;
  std::vector<std::uint32_t> bulkOutLengths_;
};

// A controller with the values a test sets.
class FakeUsbOwner final : public UsbDeviceOwner {
 public:
  std::int32_t demoMode = 0;
  std::int32_t accessoryMarker = -999;
  std::string description = "Tarvo USB";
  std::int32_t imageWords = 1000;
  std::string iniPath;
  std::int32_t sequencerFlag = 0;
  std::atomic<int> keepAlives{0};

  std::int32_t GetDemoMode() const override { return demoMode; }
  std::int32_t GetAccessoryMarker() const override { return accessoryMarker; }
  std::string GetDescription() const override { return description; }
  std::int32_t ImageWords() const override { return imageWords; }
  std::string GetIniPath() const override { return iniPath; }
  void SetCardType1() override {}
  std::int32_t I2CSequencerFlag() const override { return sequencerFlag; }
  std::int32_t MSTimings() const override { return 0; }
  std::uint32_t ImagesInDmaMemory() const override { return 0; }
  TarvoStatus I2CWrite(std::int32_t, std::int32_t, std::uint8_t) override { return ST_SUCCESS; }
  TarvoStatus RestartTransfer() override { return ST_SUCCESS; }
  TarvoStatus KeepAliveUsb() override {
    ++keepAlives;
    return ST_SUCCESS;
  }
};

}  // namespace tarvo::test
