// The PCI event thread, block by block, against a driver whose frame
// information the test sets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/camera_records.h"
#include "device/pci_event_thread.h"
#include "platform/event.h"
#include "scripted_driver.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kWaitMs = 10000;

class PciEventThreadTest : public ::testing::Test {
 protected:
  // A thread on a running acquisition of `images` images in `mode`.
  void Start(std::int32_t mode, std::int32_t images, std::int32_t imagesPerDma = 1) {
    NotificationRecord& note = records_.Notification;
    note.AcquisitionMode = mode;
    note.NumberImages = images;
    note.ImagesPerDma = imagesPerDma;
    thread_ = std::make_unique<PCIEventThread>(driver_, records_, owner_);
    note.AcquisitionEvent = &acquired_;
    records_.RingPosition = 1;
    records_.RestartCount = 1;
    records_.PciAcquiring = 1;
  }

  // The driver finishes a block with this frame information; returns once the
  // thread has told the caller.
  void Block(std::uint32_t done, std::uint32_t accumulations, std::uint32_t total,
             int event = kBlockDoneEvent) {
    acquired_.Reset();
    driver_.SetFrame(done, accumulations, total);
    records_.DeviceEvents[event]->Set();
    ASSERT_TRUE(acquired_.Wait(kWaitMs));
  }

  void Images(std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t d = first; d <= last; ++d) Block(d, 0, d);
  }

  std::uint32_t RingPosition() {
    std::lock_guard lock(records_.ImageBufferLock);
    return records_.RingPosition;
  }

  ScriptedDriver driver_;
  CameraRecords records_;
  ThreadOwner owner_;
  platform::Event acquired_{platform::Event::Reset::kManual};
  std::unique_ptr<PCIEventThread> thread_;
};

// A waiter that wakes for the last image finds the acquisition over.
TEST_F(PciEventThreadTest, TheLastImageEndsTheAcquisitionBeforeTheCallerHearsOfIt) {
  Start(3, 3);
  bool toldBeforeEnd = true;
  driver_.OnAbort([&] { toldBeforeEnd = acquired_.IsSet(); });
  Images(1, 2);
  EXPECT_EQ(driver_.Calls(kCtlAbortAcquisition), 0u);
  EXPECT_EQ(records_.PciAcquiring, 1);

  Block(3, 0, 3);
  EXPECT_EQ(driver_.Calls(kCtlAbortAcquisition), 1u);
  EXPECT_FALSE(toldBeforeEnd);
  EXPECT_EQ(records_.PciAcquiring, 0);
  EXPECT_EQ(records_.Notification.ImagesDone, 3u);
  EXPECT_EQ(records_.TotalImagesAcquired, 3u);
}

class RunsUntilAbortedTest : public PciEventThreadTest,
                             public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(RunsUntilAbortedTest, TheAcquisitionGoesOnPastItsImageCount) {
  Start(GetParam(), 4);
  Images(1, 12);
  EXPECT_EQ(driver_.Calls(kCtlAbortAcquisition), 0u);
  EXPECT_EQ(records_.PciAcquiring, 1);
  EXPECT_EQ(records_.TotalImagesAcquired, 12u);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunsUntilAbortedTest, ::testing::Values(0, 5, 7));

// Event 2 marks the last block, whatever the count says.
TEST_F(PciEventThreadTest, TheLastBlockEventEndsTheDevicesAcquiringFlag) {
  Start(5, 4);
  Block(1, 0, 1, kLastBlockDoneEvent);
  EXPECT_EQ(records_.PciAcquiring, 0);
}

struct RingPositionCase {
  std::int32_t mode;
  std::vector<std::uint32_t> positions;  // after blocks 1, 2, 3
};

class RingPositionTest : public PciEventThreadTest,
                         public ::testing::WithParamInterface<RingPositionCase> {};

// Three images per DMA block round a DMA memory of four images: 1, 4 -> 0, 3, 6 -> 2.
TEST_P(RingPositionTest, TheRingPositionMovesByTheImagesOfABlockRoundTheDmaMemory) {
  owner_.imagesInDmaMemory = 4;
  Start(GetParam().mode, 100, 3);
  std::vector<std::uint32_t> positions;
  for (std::uint32_t block = 1; block <= 3; ++block) {
    Block(3 * block, 0, 3 * block);
    positions.push_back(RingPosition());
  }
  EXPECT_EQ(positions, GetParam().positions);
}

INSTANTIATE_TEST_SUITE_P(Modes, RingPositionTest,
                         ::testing::Values(RingPositionCase{3, {0, 3, 2}},
                                           RingPositionCase{5, {0, 3, 2}},
                                           RingPositionCase{7, {0, 3, 2}},
                                           RingPositionCase{1, {1, 1, 1}},
                                           RingPositionCase{6, {1, 1, 1}}));

// The driver may signal both block events for one block; it is one block.
TEST_F(PciEventThreadTest, TwoEventsForOneBlockMoveTheAcquisitionOnce) {
  owner_.imagesInDmaMemory = 10;
  Start(3, 2);
  Block(1, 0, 1);
  Block(1, 0, 1, kLastBlockDoneEvent);
  EXPECT_EQ(RingPosition(), 2u);
  EXPECT_EQ(records_.PciAcquiring, 0);

  // The same frame information in the next acquisition is its first image.
  ++records_.AcquisitionsStarted;
  records_.PciAcquiring = 1;
  Block(1, 0, 1);
  EXPECT_EQ(RingPosition(), 3u);
}

TEST_F(PciEventThreadTest, AGatedAcquisitionIsRearmedAfterEachImageButTheLast) {
  records_.Notification.ControllerMode = 5;
  records_.Notification.AcqFlag47 = 1;
  Start(3, 3);
  Block(1, 0, 1);
  Block(1, 2, 1);  // an accumulation of image 2
  Block(2, 0, 2);
  Block(3, 0, 3);
  EXPECT_EQ(driver_.Calls(kCtlRearmImage), 2u);
}

// A head with the I2C sequencer is restarted every 61750 images of a
// run-till-abort acquisition.
TEST_F(PciEventThreadTest, ARunTillAbortAcquisitionRestartsTheTransferEvery61750Images) {
  owner_.sequencerFlag = 1;
  Start(5, 10);
  Block(1, 0, 40000);
  EXPECT_EQ(owner_.restarts, 0);
  Block(2, 0, 61750);
  EXPECT_EQ(owner_.restarts, 1);
  EXPECT_EQ(records_.RestartCount, 2);
  EXPECT_EQ(records_.KeepAliveCounter, 1);
  Block(3, 0, 61751);
  EXPECT_EQ(owner_.restarts, 1);
}

TEST_F(PciEventThreadTest, TheContinuousModeRestartsTheSequencerEvery32500Blocks) {
  owner_.sequencerFlag = 1;
  Start(0, 1);
  records_.KeepAliveCounter = 32498;
  Block(1, 0, 1);
  EXPECT_TRUE(owner_.Writes().empty());
  Block(2, 0, 2);
  const std::vector<ThreadOwner::I2CWriteCall> restart{{0x70, 0x23, 0}, {0x70, 0x23, 1}};
  EXPECT_EQ(owner_.Writes(), restart);
  EXPECT_EQ(records_.KeepAliveCounter, 1);
}

// The head's own delay generator has its gate cleared before each frame, but
// not after the last image.
TEST_F(PciEventThreadTest, TheInternalGateIsClearedBeforeEachFrameOfTheAcquisition) {
  records_.Notification.DelayGenType = 3;
  records_.Notification.InternalGateMode = 0;
  records_.Notification.InternalGateFlag = 1;
  Start(3, 2);
  Images(1, 2);
  Block(2, 0, 2);
  const std::vector<ThreadOwner::I2CWriteCall> clears{{0x70, 12, 0}, {0x70, 12, 0}};
  EXPECT_EQ(owner_.Writes(), clears);
}

TEST_F(PciEventThreadTest, AKineticSeriesWithTimingsStampsEachCompleteImage) {
  owner_.msTimings = 1;
  Start(3, 4);
  Block(1, 0, 1);
  {
    std::lock_guard lock(records_.TimeStampLock);
    EXPECT_EQ(records_.TimeStamps.Stamps.size(), 4u);
    EXPECT_EQ(records_.TimeStamps.Taken, 1u);
    EXPECT_GE(records_.TimeStamps.FirstFrame.year, 2020);
  }
  Block(1, 2, 1);  // accumulations of image 2: no stamp
  Block(2, 0, 2);
  Block(9, 0, 9);  // beyond the table: no stamp
  std::lock_guard lock(records_.TimeStampLock);
  EXPECT_EQ(records_.TimeStamps.Taken, 2u);
  EXPECT_NE(records_.TimeStamps.Stamps[1], 0u);
  EXPECT_EQ(records_.TimeStamps.Stamps[2], 0u);
}

// A failed acquisition wakes its waiter, who then learns the failure from
// GetStatus; the progress so far stays.
TEST_F(PciEventThreadTest, ADriverErrorIsRecordedAndWakesTheWaiter) {
  Start(3, 5);
  Images(1, 2);
  acquired_.Reset();
  driver_.SetNotificationCode(ST_DATA_TRANSFER_FAILED);
  records_.DeviceEvents[kDriverNotificationEvent]->Set();
  ASSERT_TRUE(acquired_.Wait(kWaitMs));
  EXPECT_EQ(records_.RecordedAcquisitionError, ST_DATA_TRANSFER_FAILED);
  EXPECT_EQ(records_.Notification.LastCode, static_cast<std::int32_t>(ST_DATA_TRANSFER_FAILED));
  EXPECT_EQ(records_.Notification.ImagesDone, 2u);
}

TEST_F(PciEventThreadTest, ATemperatureNotificationIsRecordedWithoutWakingTheWaiter) {
  platform::Event driverEvent(platform::Event::Reset::kManual);
  Start(3, 5);
  records_.Notification.DriverEvent = &driverEvent;
  acquired_.Reset();
  driver_.SetNotificationCode(ST_TEMP_STABILIZED);
  records_.DeviceEvents[kDriverNotificationEvent]->Set();
  ASSERT_TRUE(driverEvent.Wait(kWaitMs));
  EXPECT_EQ(records_.RecordedTemperatureStatus, ST_TEMP_STABILIZED);
  EXPECT_EQ(records_.RecordedAcquisitionError, 0);
  EXPECT_FALSE(acquired_.IsSet());
}

}  // namespace
}  // namespace tarvo::test
