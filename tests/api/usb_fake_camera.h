// A USB camera's device as the controller object sees it, with a camera behind
// it that may or may not take the firmware it is given.
//
// The camera announces `productId`. A download of firmware is noted; the next
// re-enumeration then makes the camera announce `productIdWithFirmware`, unless
// it ignores downloads. Its head's EEPROM image is `eepromImage` (a burst read
// from the image address fills the caller's buffer from it, zeros beyond).
// Every call the tests follow is written to `events`. `eepromAnswers` false
// makes every I2C read fail as a transfer that did not go through.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "controller/stub_device.h"

namespace tarvo::test {

class UsbFakeCamera final : public StubDevice {
 public:
  UsbFakeCamera(CameraRecords& records, DeviceOwner& owner, std::vector<std::string>& events)
      : StubDevice(records, owner), events_(events) {}

  std::int32_t productId = 4;
  std::int32_t productIdWithFirmware = 4;
  bool ignoresDownloads = false;
  std::int32_t maxPacketSize = 512;
  bool eepromAnswers = true;
  std::vector<std::uint8_t> eepromImage;

  bool IsUSBLibraryLoaded() override { return true; }
  std::int32_t GetNumberUSBDevices(std::int32_t& count) override {
    count = 1;
    return 1;
  }
  std::int32_t GetProductID(std::int32_t& id) override {
    id = productId;
    return ST_SUCCESS;
  }
  std::int32_t IsFirmwareRunning(std::int32_t) override { return productId % 2 == 0 ? 1 : 0; }
  void LoadFirmware(const std::string& fileName, const std::string& directory) override {
    events_.push_back("LoadFirmware " + fileName + " in " + directory);
    downloaded_ = !ignoresDownloads;
  }
  void RefreshUSB() override {
    events_.push_back("RefreshUSB");
    if (downloaded_) productId = productIdWithFirmware;
  }
  std::int32_t GetMaxPacketSize() override { return maxPacketSize; }
  bool I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) override {
    events_.push_back("I2CBurstRead " + std::to_string(device));
    if (!eepromAnswers) return false;
    std::fill(data.begin(), data.end(), std::uint8_t{0});
    std::copy_n(eepromImage.begin(), std::min(eepromImage.size(), data.size()), data.begin());
    return true;
  }
  TarvoStatus I2CReadByteChecked(std::int32_t, std::int32_t, std::uint8_t& value) override {
    value = 0x5A;
    return eepromAnswers ? ST_SUCCESS : ST_I2C_NO_ACK;
  }
  TarvoStatus SetTriggerMode(std::int32_t mode) override {
    events_.push_back("SetTriggerMode " + std::to_string(mode));
    return ST_SUCCESS;
  }

 private:
  std::vector<std::string>& events_;
  bool downloaded_ = false;
};

}  // namespace tarvo::test
