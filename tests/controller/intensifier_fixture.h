// A USB camera whose device records the byte transfers on its head's I2C bus,
// for the tests of the intensifier operations; and the controller object over
// it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/head_fixture.h"
#include "controller/micro.h"
#include "controller/stub_device.h"
#include "support/fake_clock.h"

namespace tarvo::test {

// A register write (device, {register, value}).
inline BusWrite Write(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  // The register is cut to its low byte, and false marks a single write rather than a burst.
  return {device, {static_cast<std::uint8_t>(reg), value}, false};
}

// Stands in for the USB device: writes are recorded and succeed, while reads and head switching
// answer as the test sets them.
class FakeIntensifiedUsbHead final : public StubDevice {
 public:
  FakeIntensifiedUsbHead(CameraRecords& records, DeviceOwner& owner) : StubDevice(records, owner) {}

  bool libraryLoaded = true;
  std::vector<BusWrite> writes;  // every I2CWriteByte, in order
  // What a read of (device, register) gives; nullopt: the transfer failed.
  std::function<std::optional<std::uint8_t>(std::int32_t device, std::int32_t reg)> read =
      [](std::int32_t, std::int32_t) { return std::optional<std::uint8_t>(0); };
  // Counts attempts, including those that fail.
  int reads = 0;
  TarvoStatus switchAnswer = ST_SUCCESS;
  std::vector<bool> switched;

  bool IsUSBLibraryLoaded() override { return libraryLoaded; }
  std::int32_t GetNumberUSBDevices(std::int32_t& count) override {
    count = 1;
    return 1;
  }
  TarvoStatus I2CWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) override {
    writes.push_back(Write(device, reg, value));
    return ST_SUCCESS;
  }
  // Drops the status, so after a failed read the caller's value is simply unchanged.
  void I2CReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value) override {
    I2CReadByteChecked(device, reg, value);
  }
  TarvoStatus I2CReadByteChecked(std::int32_t device, std::int32_t reg,
                                 std::uint8_t& value) override {
    ++reads;
    const std::optional<std::uint8_t> answer = read(device, reg);
    if (!answer) return ST_I2C_NO_ACK;
    value = *answer;
    return ST_SUCCESS;
  }
  TarvoStatus SwitchHead(bool on) override {
    // Recorded before answering, so a switch that is told to fail still appears in the list.
    switched.push_back(on);
    return switchAnswer;
  }
};

class IntensifiedUsbFixture : public ::testing::Test {
 protected:
  IntensifiedUsbFixture() {
    // The test's name is part of the path, which keeps differently named tests apart when they run
    // at the same time.
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvo-intensifier-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Micro is given its path.
    std::ofstream(dir_ / "detector.ini") << "[System]\n";
    MicroSetup setup;
    setup.IniPath = (dir_ / "detector.ini").string();
    setup.Records = &records_;
    setup.UsbCameraCount = 1;
    setup.MakeDevice = [this](DeviceKind kind, CameraRecords& records, DeviceOwner& owner,
                              std::int32_t) -> std::unique_ptr<Device> {
      if (kind != DeviceKind::kUsb) return nullptr;
      auto head = std::make_unique<FakeIntensifiedUsbHead>(records, owner);
      // Keeps a plain pointer before ownership passes to the caller. Until a USB device has been
      // made head_ is null, and a test must not use it.
      head_ = head.get();
      return head;
    };
    micro_ = std::make_unique<Micro>(std::move(setup));
    micro_->UsbModelTypeFlag = 1;
    micro_->identity.Description = "USB Pryzm";
  }
  ~IntensifiedUsbFixture() override {
    // Destroys the controller, and the head with it, before its directory goes; head_ dangles from
    // here on.
    micro_.reset();
    // The overload with an error code does not throw on a failed removal, which would end the
    // program from inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Declared first, so the fake clock is in place before the other members and outlives them.
  ScopedFakeClock clock_;
  std::filesystem::path dir_;
  // Micro holds a pointer to these records, so they are declared before it and destroyed after it.
  CameraRecords records_;
  FakeIntensifiedUsbHead* head_ = nullptr;  // owned by micro_
  std::unique_ptr<Micro> micro_;
};

}  // namespace tarvo::test
