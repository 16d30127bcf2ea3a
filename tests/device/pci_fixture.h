// Simulated PCI cards, a fake clock and a recording owner for tests of the PCI
// card device.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "device/camera_records.h"
#include "device/device_owner.h"
#include "device/device_pci.h"
#include "sim_control.h"
#include "support/fake_clock.h"

namespace tarvo::test {

// The driver's control codes, as the card's driver documents them.
inline constexpr std::uint32_t kCtlReadRegister = 0x22200C;
inline constexpr std::uint32_t kCtlMapDma = 0x222284;
inline constexpr std::uint32_t kCtlUnmapDma = 0x222288;
inline constexpr std::uint32_t kCtlDriverVersion = 0x222298;
inline constexpr std::uint32_t kCtlOpenCheck = 0x2222E4;
inline constexpr std::uint32_t kCtlRegisterEvents = 0x2222E8;
inline constexpr std::uint32_t kCtlNotification = 0x2222F0;
inline constexpr std::uint32_t kCtlRearmTransfer = 0x22230C;
inline constexpr std::uint32_t kCtlPciLocation = 0x222310;

// Small device codes.
inline constexpr TarvoStatus kRegisterFailed = 100;
// Answers two questions: an outgoing mailbox is still busy, or an incoming one holds a value to
// read.
inline constexpr TarvoStatus kNotEmpty = 101;
inline constexpr TarvoStatus kNothingToRead = 102;
inline constexpr TarvoStatus kOutOfRange = 103;
inline constexpr TarvoStatus kNoDriverDevice = 302;
inline constexpr TarvoStatus kDmaMapFailed = 303;

// Answers the device's questions with fixed values and keeps a note of the card type report.
// sequencerFlag is a plain integer, so set it before opening a device, whose event thread shares
// this owner.
class RecordingOwner final : public DeviceOwner {
 public:
  void SetCardType1() override { cardType1 = true; }
  std::int32_t I2CSequencerFlag() const override { return sequencerFlag; }
  std::int32_t MSTimings() const override { return 0; }
  std::uint32_t ImagesInDmaMemory() const override { return 1; }
  TarvoStatus I2CWrite(std::int32_t, std::int32_t, std::uint8_t) override { return ST_SUCCESS; }
  TarvoStatus RestartTransfer() override { return ST_SUCCESS; }
  TarvoStatus KeepAliveUsb() override { return ST_SUCCESS; }

  std::atomic<bool> cardType1{false};
  std::int32_t sequencerFlag = 0;
};

// Every test starts with one attached card. Devices work on records_ and owner_, so a device must
// be gone before the fixture's members are.
class PciDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { Attach("pci-classic"); }
  void TearDown() override { tarvo_sim_attach(""); }

  // Attaching replaces the cards that were there: a test that attaches two after SetUp has two,
  // not three, and an empty list leaves none.
  static void Attach(const char* profiles) { ASSERT_EQ(tarvo_sim_attach(profiles), 1); }

  // Reads the options, lets the caller alter them and writes them back, so that fields the caller
  // does not name keep their values. The ASSERTs need a void function, which is why the change
  // arrives as a callable.
  template <class Change>
  static void ChangeOptions(int card, Change change) {
    TarvoSimCardOptions options{};
    ASSERT_EQ(tarvo_sim_get_options(card, &options), 1);
    change(options);
    ASSERT_EQ(tarvo_sim_set_options(card, &options), 1);
  }

  static TarvoSimCardState CardState(int card) {
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the caller gets the zeroed state.
    TarvoSimCardState state{};
    EXPECT_EQ(tarvo_sim_card_state(card, &state), 1);
    return state;
  }

  // Counts run on over the whole test, so tests that care about one step take the difference from
  // a count read before it.
  static std::uint32_t Calls(std::uint32_t code, int card = 0) {
    return tarvo_sim_control_calls(card, code);
  }

  // A device of camera `cameraIndex`, opened with the DMA flag 0 as the
  // controller opens it.
  std::unique_ptr<DevicePCI> OpenedDevice(std::int32_t cameraIndex = 0,
                                          std::int32_t usbCameras = 0) {
    // The device is returned even if opening fails; the failure is reported but does not stop the
    // test.
    auto device = std::make_unique<DevicePCI>(records_, owner_, cameraIndex, usbCameras);
    EXPECT_EQ(device->OpenDevice(0), ST_SUCCESS);
    return device;
  }

  ScopedFakeClock clock_;
  CameraRecords records_;
  RecordingOwner owner_;
};

}  // namespace tarvo::test
