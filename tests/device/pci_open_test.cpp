// Counting the cards, opening a card's device and the life of its event thread.
#include <array>
#include <thread>

#include "device/pci_camera_manager.h"
#include "pci_fixture.h"
#include "platform/driver_channel.h"
#include "platform/event.h"

namespace tarvo::test {
namespace {

// The attached cards, an optional device held by someone else, and the count that must result.
struct CountCase {
  const char* profiles;
  const char* heldOpen;  // a device another process holds, or null
  int expected;
};

class PciCardCountTest : public PciDeviceTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PciCardCountTest, CountsCardsUpToTheFirstThatDoesNotOpen) {
  // Replaces the single card that SetUp attached.
  Attach(GetParam().profiles);
  // Lives to the end of the test, so the device is still held while the cards are counted.
  std::unique_ptr<platform::DriverChannel> held;
  if (GetParam().heldOpen) {
    held = platform::DriverChannel::Open(GetParam().heldOpen, platform::DriverOpen::kOverlapped);
    ASSERT_NE(held, nullptr);
  }
  EXPECT_EQ(GetPCICameraManager().GetNumberPCICameras(), GetParam().expected);
}

constexpr const char* kEightCards =
    "pci-classic,pci-classic,pci-classic,pci-classic,pci-classic,pci-classic,pci-classic,"
    "pci-classic";

// With the third device held, the count is 2 although five free cards follow: counting stops at
// the first refusal and does not skip it.
INSTANTIATE_TEST_SUITE_P(Cards, PciCardCountTest,
                         ::testing::Values(CountCase{kEightCards, nullptr, 8},
                                           CountCase{"", nullptr, 0},
                                           CountCase{kEightCards, "\\\\.\\QELTR3", 2}));

TEST_F(PciDeviceTest, PciCamerasFollowTheUsbCamerasInDriverDeviceOrder) {
  Attach("pci-classic,pci-classic");
  // Each device keeps its events in its records, so two open devices need two sets. These are
  // declared before the second device and therefore outlive it.
  CameraRecords secondRecords;
  // With one USB camera, camera 1 is the first PCI card. The driver numbers its devices from 1, so
  // cameras 1 and 2 get 1 - 1 + 1 = 1 and 2 - 1 + 1 = 2.
  auto first = OpenedDevice(1, 1);
  DevicePCI second(secondRecords, owner_, 2, 1);
  ASSERT_EQ(second.OpenDevice(0), ST_SUCCESS);

  EXPECT_EQ(first->DriverDeviceNumber(), 1);
  EXPECT_EQ(second.DriverDeviceNumber(), 2);
  EXPECT_TRUE(CardState(0).open);
  EXPECT_TRUE(CardState(1).open);
  // The driver reports card n as bus 1, slot and device n + 1, function 0.
  EXPECT_EQ(second.PciLocation(), (std::array<std::uint32_t, 4>{2, 1, 2, 0}));
}

TEST_F(PciDeviceTest, WithoutACardNothingOpensAndOperationsAnswerNoDevice) {
  Attach("");
  DevicePCI device(records_, owner_, 0, 0);
  // Open gives the small device code, whereas OpenDevice turns the same failure into the public
  // ST_NO_DEVICE.
  EXPECT_EQ(device.Open(0), kNoDriverDevice);
  EXPECT_EQ(device.OpenDevice(0), ST_NO_DEVICE);

  std::int32_t status = -1;
  std::uint32_t value = 0;
  EXPECT_EQ(device.GetStatus(status), ST_NO_DEVICE);
  EXPECT_EQ(device.StartAcquisition(), ST_NO_DEVICE);
  EXPECT_EQ(device.WriteMailbox(1, 0), ST_NO_DEVICE);
  EXPECT_EQ(device.ReadMailboxChecked(1, value), ST_NO_DEVICE);
  EXPECT_EQ(device.ResetCard(), ST_NO_DEVICE);
  // A default thread id stands for no thread: a failed open must not leave an event thread behind.
  EXPECT_EQ(device.GetEventThread(), std::thread::id{});
  // Asking for the driver version does not make the device count as open.
  EXPECT_FALSE(device.HasFeature(0));
  EXPECT_EQ(device.IsOutgoingMailboxEmpty(0), ST_NO_DEVICE);
}

// The location is not essential to opening. All four fields read 0xFFFF when it is unknown, so a
// caller can tell that from a real location.
TEST_F(PciDeviceTest, AFailedLocationCallLeavesTheLocationUnknownAndStillOpens) {
  tarvo_sim_fail_control(0, kCtlPciLocation, 1);
  auto device = OpenedDevice();
  EXPECT_EQ(device->PciLocation(), (std::array<std::uint32_t, 4>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}));
}

TEST_F(PciDeviceTest, AFailedOpenCheckAnswersDriverIoFailed) {
  tarvo_sim_fail_control(0, kCtlOpenCheck, 1);
  // Built directly, since OpenedDevice would report the expected failure as an error.
  DevicePCI device(records_, owner_, 0, 0);
  EXPECT_EQ(device.OpenDevice(0), ST_DRIVER_IO_FAILED);
}

// pauseMs is the fake time that opening may take, measured from a clock that starts at 0.
struct SettleCase {
  std::uint32_t cardType;
  std::int32_t sequencerFlag;
  std::uint64_t pauseMs;
  bool toldCardType1;
};

class PciSettleTest : public PciDeviceTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(PciSettleTest, OpeningResetsTheCardAndWaitsForIt) {
  ChangeOptions(0, [](TarvoSimCardOptions& o) { o.card_type = GetParam().cardType; });
  owner_.sequencerFlag = GetParam().sequencerFlag;
  auto device = OpenedDevice();
  EXPECT_EQ(clock_->NowMs(), GetParam().pauseMs);
  EXPECT_EQ(owner_.cardType1, GetParam().toldCardType1);
  EXPECT_EQ(CardState(0).card_resets, 1u);
}

// Card type 1 waits 500 ms with or without the sequencer. The 4000 ms wait applies only to a
// sequencer on another card type, so {1, 1} gives 500 and not 4500.
INSTANTIATE_TEST_SUITE_P(Cards, PciSettleTest,
                         ::testing::Values(SettleCase{0, 0, 0, false}, SettleCase{1, 0, 500, true},
                                           SettleCase{0, 1, 4000, false},
                                           SettleCase{1, 1, 500, true}));

// Both ways of opening are repeated. Neither may register the events again, start a second thread
// or reset the card, which would disturb a device in use.
TEST_F(PciDeviceTest, OpeningAnOpenDeviceKeepsItsOneEventThread) {
  auto device = OpenedDevice();
  const std::thread::id thread = device->GetEventThread();
  ASSERT_NE(thread, std::thread::id{});
  EXPECT_EQ(device->OpenDevice(0), ST_SUCCESS);
  EXPECT_EQ(device->Open(0), ST_SUCCESS);
  EXPECT_EQ(device->GetEventThread(), thread);
  EXPECT_EQ(Calls(kCtlRegisterEvents), 1u);
  EXPECT_EQ(CardState(0).card_resets, 1u);
}

TEST_F(PciDeviceTest, ADriverNotificationSetsTheCallersEvent) {
  auto device = OpenedDevice();
  platform::Event driverEvent(platform::Event::Reset::kManual);
  device->SetDriverEvent(&driverEvent);
  // The test plays the driver by setting event 0. The thread must fetch the notification before it
  // sets the caller's event, or the count below could still be 0 when the wait returns.
  records_.DeviceEvents[0]->Set();
  EXPECT_TRUE(driverEvent.Wait(10000));
  EXPECT_EQ(Calls(kCtlNotification), 1u);
}

// The event thread may be in a driver call when the device goes; the device
// must join it before it closes the channel and the events (run under the
// sanitizers to see a fault).
TEST_F(PciDeviceTest, DestroyingTheDeviceJoinsItsThreadFirst) {
  // Repeated rounds with a burst of signals let the destruction meet the thread at different
  // points of its work.
  for (int round = 0; round < 20; ++round) {
    auto device = OpenedDevice();
    platform::Event driverEvent(platform::Event::Reset::kManual);
    device->SetDriverEvent(&driverEvent);
    for (int i = 0; i < 50; ++i) records_.DeviceEvents[0]->Set();
    // Explicit, because driverEvent is declared after the device and would otherwise be destroyed
    // first, while the thread could still set it.
    device.reset();
    EXPECT_FALSE(CardState(0).open);
    // The records outlive the device, so its events must be cleared from them; the next round
    // opens on the same records.
    for (const auto& event : records_.DeviceEvents) EXPECT_EQ(event, nullptr);
  }
}

}  // namespace
}  // namespace tarvo::test
