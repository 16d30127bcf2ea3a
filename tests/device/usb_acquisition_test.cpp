// The USB camera's images: the reads, the poll and event threads, start and
// abort, against a camera that delivers what the test has made ready.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/event.h"
#include "support/fake_clock.h"
#include "usb_device_fixture.h"

namespace tarvo::test {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kKineticSeries = 3;
constexpr std::int32_t kRunTillAbort = 5;

// Pixel i of the k-th image the camera delivers (from 1) is k * 256 + i % 256,
// sent big-endian.
std::uint32_t Pixel(std::uint32_t k, std::uint32_t i) { return k * 256 + i % 256; }

class ScriptedCamera {
 public:
  explicit ScriptedCamera(FakeMobRig& rig) : rig_(rig) {}
  // Answers the library's bulk reads from now on.
  void Install() {
    rig_.bulkIn = [this](std::int32_t, std::span<std::uint8_t> buffer) { return Answer(buffer); };
  }
  void MakeReady(int images) { ready_ += images; }
  int Delivered() const { return delivered_; }

  std::atomic<bool> failPolls{false};
  std::atomic<int> failImage{0};         // this delivery fails (from 1), 0 none
  std::atomic<bool> stickImages{false};  // an image read hangs until the transfer is aborted

 private:
  std::int32_t Answer(std::span<std::uint8_t> buffer) {
    if (buffer.size() == 1) {
      if (failPolls) return ST_ERROR;
      buffer[0] = ready_ > 0 ? 1 : 0;
      return ST_SUCCESS;
    }
    --ready_;
    const int k = delivered_ + 1;
    if (stickImages) {
      const auto limit = std::chrono::steady_clock::now() + 10s;
      while (rig_.Aborts() == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(1ms);
      }
      delivered_ = k;
      return ST_ERROR;
    }
    for (std::size_t i = 0; 2 * i + 1 < buffer.size(); ++i) {
      const std::uint32_t pixel =
          Pixel(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(i));
      buffer[2 * i] = static_cast<std::uint8_t>(pixel >> 8);
      buffer[2 * i + 1] = static_cast<std::uint8_t>(pixel & 0xFF);
    }
    delivered_ = k;
    return failImage == k ? ST_ERROR : ST_SUCCESS;
  }

  FakeMobRig& rig_;
  std::atomic<int> ready_{0};
  std::atomic<int> delivered_{0};
};

bool WaitUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class UsbAcquisitionTest : public UsbDeviceTest {
 protected:
  static constexpr std::uint32_t kWords = 4;

  void SetUp() override {
    UsbDeviceTest::SetUp();
    owner_.imageWords = kWords;
    owner_.accessoryMarker = 0;
    camera_.Install();
  }

  // Opens the device and starts an acquisition into a buffer of `slots` images.
  DeviceUSB& Start(std::int32_t mode, std::int32_t images, std::int32_t accumulations,
                   std::size_t slots) {
    DeviceUSB& device = Make();
    device.SetAccumulateCycleMs(cycleMs_);
    device.Open(0);
    AcquisitionBlock block{};
    block[kBlockAccumulations] = accumulations;
    block[kBlockNumberImages] = images;
    block[kBlockAcquisitionMode] = mode;
    device.SetAcquisitionParameters(block);
    buffer_.assign(slots * kWords, 0xDEAD);
    device.SetAcquisitionBuffer(buffer_);
    device.SetAcquisitionEvent(&acquired_);
    device.SetDriverEvent(&driverEvent_);
    EXPECT_EQ(device.StartAcquisition(), ST_SUCCESS);
    return device;
  }

  std::int32_t Status() {
    std::int32_t status = 0;
    device_->GetStatus(status);
    return status;
  }

  std::uint32_t Slot(std::size_t slot, std::size_t pixel = 1) const {
    return buffer_[slot * kWords + pixel];
  }

  ScriptedCamera camera_{rig_};
  std::uint32_t cycleMs_ = 0;
  std::vector<std::uint32_t> buffer_;
  platform::Event acquired_{platform::Event::Reset::kManual};
  platform::Event driverEvent_{platform::Event::Reset::kManual};
};

TEST_F(UsbAcquisitionTest, ReadsAnImageInWhole512WordUnitsOfBigEndianPixels) {
  owner_.imageWords = 1000;
  DeviceUSB& device = Make();
  rig_.bulkIn = [](std::int32_t, std::span<std::uint8_t> bytes) {
    std::fill(bytes.begin(), bytes.end(), 0);
    bytes[0] = 0x12;
    bytes[1] = 0x34;
    return static_cast<std::int32_t>(ST_SUCCESS);
  };
  std::vector<std::uint32_t> buffer(2000, 7);
  records_.Notification.Accumulations = 2;
  records_.Usb.ImageCounter = 3;  // the first accumulation of the second image
  EXPECT_EQ(device.ReadImage(buffer, 1), ST_SUCCESS);
  EXPECT_EQ(rig_.BulkInLengths(), std::vector<std::uint32_t>{2048});
  EXPECT_EQ(buffer[1000], 0x1234u);
  EXPECT_EQ(buffer[1001], 0u);
  EXPECT_EQ(buffer[0], 7u);
  records_.Usb.ImageCounter = 4;  // its second accumulation adds
  device.ReadImage(buffer, 1);
  EXPECT_EQ(buffer[1000], 0x2468u);
}

// Stale pixels must not pass for an image.
TEST_F(UsbAcquisitionTest, AFailedImageTransferLeavesZerosAndIsReported) {
  DeviceUSB& device = Make();
  std::vector<std::uint32_t> buffer(2 * kWords, 9);
  rig_.bulkIn = nullptr;  // every read fails
  records_.Usb.ImagePending = 1;
  EXPECT_EQ(device.ReadImage(buffer, 1), ST_DATA_TRANSFER_FAILED);
  EXPECT_EQ(buffer, (std::vector<std::uint32_t>{9, 9, 9, 9, 0, 0, 0, 0}));
  EXPECT_EQ(records_.RecordedAcquisitionError, ST_DATA_TRANSFER_FAILED);
  EXPECT_EQ(records_.Usb.ImagePending, 0);
}

// Each accumulation is announced and read on its own; image n / 3 is complete
// after the n-th.
TEST_F(UsbAcquisitionTest, AKineticSeriesAddsItsAccumulationsAndEndsAfterTheLastImage) {
  Start(kKineticSeries, 3, 2, 3);
  EXPECT_EQ(Status(), 3);
  camera_.MakeReady(6);
  ASSERT_TRUE(acquired_.Wait(10000));
  ASSERT_TRUE(WaitUntil([&] { return Status() == 1; }));
  EXPECT_EQ(camera_.Delivered(), 6);
  for (std::uint32_t image = 0; image < 3; ++image) {
    EXPECT_EQ(Slot(image), Pixel(2 * image + 1, 1) + Pixel(2 * image + 2, 1)) << image;
  }
  EXPECT_EQ(records_.Notification.ImagesDone, 3u);
  EXPECT_EQ(records_.Notification.AccumulationsDone, 0u);
  EXPECT_EQ(records_.TotalImagesAcquired, 3u);
  EXPECT_TRUE(acquired_.IsSet());
  // The head was told to stop.
  bool stopped = false;
  for (const FakeRequest& r : rig_.RequestsWith(0xB0)) {
    stopped |= r.value == 0x80 && r.data == std::vector<std::uint8_t>{5};
  }
  EXPECT_TRUE(stopped);
}

// The run-till-abort modes read every image the camera announces, however
// many, each into the slot it takes round the buffer, and the abort ends it.
TEST_F(UsbAcquisitionTest, RunTillAbortReadsEveryAnnouncedImageRoundItsBuffer) {
  DeviceUSB& device = Start(kRunTillAbort, 2, 1, 2);
  for (int image = 1; image <= 5; ++image) {
    driverEvent_.Reset();
    camera_.MakeReady(1);
    ASSERT_TRUE(driverEvent_.Wait(10000)) << image;
    ASSERT_TRUE(
        WaitUntil([&] { return records_.Notification.ImagesDone == std::uint32_t(image); }));
  }
  EXPECT_EQ(camera_.Delivered(), 5);
  EXPECT_EQ(Slot(0), Pixel(5, 1));
  EXPECT_EQ(Slot(1), Pixel(4, 1));
  EXPECT_EQ(Status(), 3);
  EXPECT_EQ(device.AbortAcquisition(), ST_SUCCESS);
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(records_.Usb.PollHold, 1);
  EXPECT_EQ(records_.Usb.ImageCounter, 0u);
}

// A head with the I2C sequencer is restarted every 61750 images, and the
// acquisition goes on past it.
TEST_F(UsbAcquisitionTest, RunTillAbortKeepsASequencerHeadAliveEvery61750Images) {
  owner_.sequencerFlag = 1;
  Start(kRunTillAbort, 65000, 1, 2);
  records_.Usb.ImageCounter = 61748;
  camera_.MakeReady(3);
  ASSERT_TRUE(WaitUntil([&] { return records_.Notification.ImagesDone == 61751u; }));
  EXPECT_EQ(owner_.keepAlives, 1);
  EXPECT_EQ(records_.RestartCount, 2);
  EXPECT_EQ(records_.KeepAliveCounter, 2);
  EXPECT_EQ(camera_.Delivered(), 3);
  EXPECT_EQ(Slot(0), Pixel(3, 1));  // image 61751 lies in slot 61750 mod 2
}

TEST_F(UsbAcquisitionTest, AFailedImageInASeriesIsZeroedAndTheSeriesStillEnds) {
  camera_.failImage = 2;
  Start(kKineticSeries, 3, 1, 3);
  camera_.MakeReady(3);
  ASSERT_TRUE(WaitUntil([&] { return camera_.Delivered() == 3 && Status() == 1; }));
  EXPECT_EQ(Slot(0), Pixel(1, 1));
  EXPECT_EQ(Slot(1, 0), 0u);
  EXPECT_EQ(Slot(1, 3), 0u);
  EXPECT_EQ(Slot(2), Pixel(3, 1));
  EXPECT_EQ(records_.RecordedAcquisitionError, ST_DATA_TRANSFER_FAILED);
}

// An unplugged camera: the poll fails again and again.
TEST_F(UsbAcquisitionTest, ACameraThatNoLongerAnswersItsPollsIsReported) {
  camera_.failPolls = true;
  Start(kKineticSeries, 3, 1, 3);
  ASSERT_TRUE(acquired_.Wait(10000));
  EXPECT_EQ(records_.RecordedAcquisitionError, ST_DATA_TRANSFER_FAILED);
  EXPECT_EQ(device_->AbortAcquisition(), ST_SUCCESS);
}

// An image whose transfer never completes holds the abort no longer than a
// transfer may take; the abort then cancels the transfer.
TEST_F(UsbAcquisitionTest, TheAbortsWaitForAnImageBeingReadIsBounded) {
  ScopedFakeClock clock;
  camera_.stickImages = true;
  cycleMs_ = 2000;
  DeviceUSB& device = Start(kKineticSeries, 3, 1, 3);
  camera_.MakeReady(1);
  ASSERT_TRUE(WaitUntil([&] { return records_.Usb.ImagePending != 0; }));
  EXPECT_EQ(device.AbortAcquisition(), ST_SUCCESS);
  EXPECT_GE(clock->NowMs(), 2000u + 5000u);
  EXPECT_GE(rig_.Aborts(), 1);
  ASSERT_TRUE(WaitUntil([&] { return Status() == 1; }))
      << int(records_.Usb.PollHold) << int(records_.Usb.ImagePending) << records_.Usb.UsbAcquiring
      << int(records_.Ring.Filling) << " " << camera_.Delivered();
}

// Each camera keeps its own after-abort flag: a second camera's first start
// resets its head even though the first camera has started since it loaded.
TEST_F(UsbAcquisitionTest, EachCamerasFirstStartResetsItsOwnHead) {
  CameraRecords otherRecords;
  FakeUsbOwner otherOwner;
  otherOwner.accessoryMarker = 0;
  DeviceUSB& first = Make(0);
  DeviceUSB other(otherRecords, otherOwner, *binding_, 1);
  auto resets = [&](const DeviceUSB& device) {
    int count = 0;
    for (const FakeRequest& r : rig_.RequestsWith(0xB4)) count += r.handle == device.Handle();
    return count;
  };
  first.StartAcquisition();
  EXPECT_EQ(resets(first), 1);
  other.StartAcquisition();
  EXPECT_EQ(resets(other), 1);
  first.StartAcquisition();  // no abort in between
  EXPECT_EQ(resets(first), 1);
  first.AbortAcquisition();
  EXPECT_EQ(resets(first), 2);  // the abort resets the head itself
  first.StartAcquisition();
  EXPECT_EQ(resets(first), 3);
}

TEST_F(UsbAcquisitionTest, AStartTheCameraDidNotTakeIsReportedAndUndone) {
  DeviceUSB& device = Make();
  rig_.failRequest = [](const FakeRequest& r) { return r.request == 0xB0 && r.value == 0x1A; };
  EXPECT_EQ(device.StartAcquisition(), ST_DRIVER_IO_FAILED);
  EXPECT_EQ(Status(), 1);
  EXPECT_EQ(records_.Usb.PollHold, 1);
}

TEST_F(UsbAcquisitionTest, TellsTheCameraTheImageSizeInBytes) {
  owner_.imageWords = 262144 + 300;  // 524888 bytes
  Make().StartAcquisition();
  const std::vector<FakeRequest> sizes = rig_.RequestsWith(0xBA);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].value, 1025);
  EXPECT_EQ(sizes[0].index, 88);
}

}  // namespace
}  // namespace tarvo::test
