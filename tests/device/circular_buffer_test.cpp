// The circular-buffer thread: images taken out of a ring as the device fills
// it, into the acquisition buffer or spool files, and what happens when the
// ring comes round too soon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "device/camera_records.h"
#include "device/circular_buffer_thread.h"
#include "platform/event.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kWaitMs = 10000;
constexpr std::uint32_t kImageWords = 4;

// Pixel i of image k.
std::uint32_t Pixel(std::uint32_t k, std::uint32_t i) { return k * 1000 + i; }

class CircularBufferTest : public ::testing::Test {
 protected:
  // An acquisition of `images` images through a ring of `ringImages` slots, into
  // an acquisition buffer of `destinationImages` images.
  void Start(std::uint32_t ringImages, std::int32_t images, std::uint32_t destinationImages) {
    ring_.assign(std::size_t{ringImages} * kImageWords, 0);
    destination_.assign(std::size_t{destinationImages} * kImageWords, 0);
    RingRecord& ring = records_.Ring;
    ring.WakeEvent = std::make_unique<platform::Event>(platform::Event::Reset::kManual);
    ring.RingBuffer = ring_.data();
    ring.Destination = destination_.data();
    ring.ImageWords = kImageWords;
    ring.RingImages = ringImages;
    ring.RingEnabled = 1;
    ring.Filling = 1;
    records_.Notification.AcquisitionMode = 3;
    records_.Notification.NumberImages = images;
    records_.Notification.AcquisitionEvent = &acquired_;
    records_.PciAcquiring = 1;
    thread_ = std::make_unique<CircularBufferThread>(records_);
  }

  void Spool(const std::filesystem::path& stem) {
    records_.Spool.Stem = stem.string();
    records_.Spool.SpoolActive = 1;
    records_.Spool.SpoolFormat = kSpool32BitIntegers;
  }

  // The device writes images up to `last` into the ring; the event thread then
  // wakes the circular-buffer thread. The last image of the acquisition comes
  // after the device has ended it.
  void Deliver(std::uint32_t first, std::uint32_t last) {
    const std::uint32_t slots = records_.Ring.RingImages;
    for (std::uint32_t k = first; k <= last; ++k) {
      for (std::uint32_t i = 0; i < kImageWords; ++i) {
        ring_[((k - 1) % slots) * kImageWords + i] = Pixel(k, i);
      }
    }
    if (endsWithLastImage_ &&
        last == static_cast<std::uint32_t>(records_.Notification.NumberImages)) {
      records_.PciAcquiring = 0;
    }
    records_.Notification.ImagesDone = last;
    acquired_.Reset();
    records_.Ring.WakeEvent->Set();
  }

  void DeliverAndWait(std::uint32_t first, std::uint32_t last) {
    Deliver(first, last);
    ASSERT_TRUE(acquired_.Wait(kWaitMs));
  }

  static std::vector<std::uint32_t> Images(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t k = first; k <= last; ++k) {
      for (std::uint32_t i = 0; i < kImageWords; ++i) words.push_back(Pixel(k, i));
    }
    return words;
  }

  std::filesystem::path TempDirectory() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tarvo_spool" /
                                (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }

  bool endsWithLastImage_ = true;
  CameraRecords records_;
  platform::Event acquired_{platform::Event::Reset::kManual};
  std::vector<std::uint32_t> ring_;
  std::vector<std::uint32_t> destination_;
  std::unique_ptr<CircularBufferThread> thread_;
};

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> LittleEndianBytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t word : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  return bytes;
}

TEST_F(CircularBufferTest, ASeriesLargerThanTheRingArrivesWholeAndInOrder) {
  Start(3, 8, 8);
  for (std::uint32_t k = 1; k <= 8; ++k) {
    DeliverAndWait(k, k);
    EXPECT_EQ(records_.TotalImagesAcquired, k);
  }
  EXPECT_EQ(destination_, Images(1, 8));
  EXPECT_EQ(records_.Ring.ImagesTaken, 8u);
  EXPECT_EQ(records_.Ring.Overrun, 0);
  EXPECT_EQ(records_.Ring.Filling, 0);
  EXPECT_EQ(records_.AcquisitionComplete, 1);
  EXPECT_EQ(records_.RecordedAcquisitionError, 0);
}

struct LossCase {
  std::uint32_t ringImages;
  std::int32_t images;
  std::int32_t imagesPerBlock;
  std::uint32_t waiting;  // images done at once, none taken yet
  bool lost;
};

class RingLossTest : public CircularBufferTest, public ::testing::WithParamInterface<LossCase> {};

// Images are lost when those waiting and the device's next block need more
// slots than the ring has; a ring that holds the whole acquisition never loses
// one.
TEST_P(RingLossTest, TheRingOverrunsOnlyWhenAnImageMayBeOverwritten) {
  const LossCase& c = GetParam();
  records_.Notification.ImagesPerDma = c.imagesPerBlock;
  Start(c.ringImages, c.images, static_cast<std::uint32_t>(c.images));
  DeliverAndWait(1, c.waiting);
  EXPECT_EQ(records_.Ring.Overrun, c.lost ? 1 : 0);
  EXPECT_EQ(records_.RecordedAcquisitionError, c.lost ? ST_DATA_TRANSFER_FAILED : 0u);
  EXPECT_EQ(records_.Ring.ImagesTaken, c.lost ? 0u : c.waiting);
  if (!c.lost) return;
  EXPECT_EQ(records_.Ring.Filling, 0);
  // Later wake-ups copy nothing, and still wake the waiter.
  DeliverAndWait(c.waiting + 1, c.waiting + 1);
  EXPECT_EQ(records_.Ring.ImagesTaken, 0u);
  EXPECT_EQ(destination_, std::vector<std::uint32_t>(destination_.size(), 0));
}

INSTANTIATE_TEST_SUITE_P(Rings, RingLossTest,
                         ::testing::Values(LossCase{3, 10, 1, 2, false},
                                           LossCase{3, 10, 1, 3, true}, LossCase{3, 10, 1, 4, true},
                                           LossCase{3, 3, 1, 3, false}, LossCase{1, 1, 1, 1, false},
                                           LossCase{6, 10, 2, 4, false},
                                           LossCase{6, 10, 2, 5, true},
                                           LossCase{6, 6, 2, 5, false}));

// So that a waiter woken by the last image finds the device idle.
TEST_F(CircularBufferTest, TheLastImageIsAnnouncedOnlyOnceTheDeviceHasEndedTheAcquisition) {
  Start(2, 2, 2);
  DeliverAndWait(1, 1);
  endsWithLastImage_ = false;  // taken while the device still acquires
  Deliver(2, 2);
  EXPECT_FALSE(acquired_.Wait(300));
  EXPECT_EQ(records_.Ring.ImagesTaken, 2u);
  EXPECT_EQ(records_.Ring.Filling, 0);

  records_.PciAcquiring = 0;
  records_.Ring.WakeEvent->Set();
  EXPECT_TRUE(acquired_.Wait(kWaitMs));
  EXPECT_EQ(destination_, Images(1, 2));
}

struct SpoolCase {
  std::uint32_t ringImages;
  std::int32_t images;
};

class SpoolThroughRingTest : public CircularBufferTest,
                             public ::testing::WithParamInterface<SpoolCase> {};

TEST_P(SpoolThroughRingTest, EveryImageGoesToItsSpoolFileAndTheNewestToTheBuffer) {
  const auto images = static_cast<std::uint32_t>(GetParam().images);
  const std::filesystem::path dir = TempDirectory();
  Start(GetParam().ringImages, GetParam().images, 1);
  Spool(dir / "run");
  for (std::uint32_t k = 1; k <= images; ++k) DeliverAndWait(k, k);

  for (std::uint32_t k = 1; k <= images; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(FileBytes(dir / ("run" + std::to_string(k) + ".dat")),
              LittleEndianBytes(Images(k, k)));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / ("run" + std::to_string(images + 1) + ".dat")));
  EXPECT_EQ(destination_, Images(images, images));
  EXPECT_EQ(records_.Spool.ImagesSpooled, images);
  EXPECT_EQ(records_.Spool.SpoolFailed, 0);
  EXPECT_EQ(records_.Ring.Overrun, 0);
  EXPECT_EQ(records_.TotalImagesAcquired, images);
}

INSTANTIATE_TEST_SUITE_P(Rings, SpoolThroughRingTest,
                         ::testing::Values(SpoolCase{2, 5}, SpoolCase{1, 1}));

TEST_F(CircularBufferTest, ASpoolFileThatCannotBeWrittenFailsTheSpool) {
  const std::filesystem::path dir = TempDirectory();
  Start(2, 3, 1);
  Spool(dir / "missing" / "run");
  for (std::uint32_t k = 1; k <= 3; ++k) DeliverAndWait(k, k);
  EXPECT_EQ(records_.Spool.SpoolFailed, 1);
  EXPECT_EQ(records_.Spool.ImagesSpooled, 3u);
  EXPECT_EQ(records_.Ring.Overrun, 0);
}

// Without the ring the thread leaves the acquisition buffer alone.
TEST_F(CircularBufferTest, NothingIsCopiedOnceTheRingIsDisabled) {
  Start(3, 3, 3);
  DeliverAndWait(1, 1);
  records_.Ring.RingEnabled = 0;
  DeliverAndWait(2, 3);
  EXPECT_EQ(records_.Ring.ImagesTaken, 1u);
  EXPECT_EQ(records_.Ring.Filling, 0);
  std::vector<std::uint32_t> expected = Images(1, 1);
  expected.resize(destination_.size(), 0);
  EXPECT_EQ(destination_, expected);
}

}  // namespace
}  // namespace tarvo::test
