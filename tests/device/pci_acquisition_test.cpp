// The PCI card device's side of an acquisition through the ring: its status
// while the ring is still being emptied, and its abort.
#include <vector>

#include "pci_fixture.h"
#include "platform/event.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kCtlStartAcquisition = 0x22229C;
constexpr std::uint32_t kWords = 3;
constexpr std::int32_t kDeviceAcquiring = 3;

class PciRingTest : public PciDeviceTest {
 protected:
  // An open device on a kinetic series of `images` images through a ring of
  // two slots. The driver refuses the start itself, so that the test plays the
  // card: the device still counts as acquiring, as after a start.
  void StartThroughRing(std::int32_t images) {
    device_ = OpenedDevice();
    ring_.assign(2 * kWords, 0);
    destination_.assign(static_cast<std::size_t>(images) * kWords, 0);
    records_.Notification.AcquisitionMode = 3;
    records_.Notification.NumberImages = images;
    device_->SetAcquisitionEvent(&acquired_);
    device_->SetRingBuffer(1, kWords, destination_.data(), ring_.data(), 2);
    tarvo_sim_fail_control(0, kCtlStartAcquisition, 1);
    device_->StartAcquisition();
  }

  // Image k arrives in the ring and the event thread, had it seen the block,
  // would wake the circular-buffer thread.
  void ImageArrives(std::uint32_t k) {
    for (std::uint32_t i = 0; i < kWords; ++i) ring_[((k - 1) % 2) * kWords + i] = 10 * k + i;
    records_.Notification.ImagesDone = k;
    acquired_.Reset();
    records_.Ring.WakeEvent->Set();
  }

  std::int32_t DeviceStatus() {
    std::int32_t status = -1;
    EXPECT_EQ(device_->GetStatus(status), ST_SUCCESS);
    return status;
  }

  std::unique_ptr<DevicePCI> device_;
  platform::Event acquired_{platform::Event::Reset::kManual};
  std::vector<std::uint32_t> ring_;
  std::vector<std::uint32_t> destination_;
};

TEST_F(PciRingTest, TheDeviceAcquiresUntilTheRingHasGivenUpItsLastImage) {
  StartThroughRing(2);
  EXPECT_EQ(DeviceStatus(), kDeviceAcquiring);
  ImageArrives(1);
  ASSERT_TRUE(acquired_.Wait(10000));

  records_.PciAcquiring = 0;  // the card is done; image 2 is still in the ring
  EXPECT_EQ(DeviceStatus(), kDeviceAcquiring);
  ImageArrives(2);
  ASSERT_TRUE(acquired_.Wait(10000));
  EXPECT_EQ(DeviceStatus(), 0);
  EXPECT_EQ(destination_, (std::vector<std::uint32_t>{10, 11, 12, 20, 21, 22}));
}

TEST_F(PciRingTest, AnAbortWakesTheWaiterAndNothingIsCopiedAfterIt) {
  StartThroughRing(3);
  ImageArrives(1);
  ASSERT_TRUE(acquired_.Wait(10000));
  acquired_.Reset();
  EXPECT_EQ(device_->AbortAcquisition(), ST_SUCCESS);
  EXPECT_TRUE(acquired_.IsSet());
  EXPECT_EQ(DeviceStatus(), 0);

  ImageArrives(2);
  ASSERT_TRUE(acquired_.Wait(10000));
  EXPECT_EQ(records_.Ring.ImagesTaken, 1u);
  EXPECT_EQ(destination_[kWords], 0u);
}

}  // namespace
}  // namespace tarvo::test
