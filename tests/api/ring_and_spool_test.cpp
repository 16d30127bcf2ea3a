// Acquisitions that go through the circular buffer, that spool, or that fail,
// end to end: once GetStatus says idle every image is in place, and a failure
// wakes the waiter and is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/acquisition_fixture.h"

namespace tarvo::test {
namespace {

// A small window, binned: 32 x 16 pixels.
const RampArea kWindow{1, 64, 1, 32, 2, 2};

void UseKineticSeries(std::int32_t images) {
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(images), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.001f), ST_SUCCESS);
}

std::filesystem::path FreshDirectory(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tarvo_spooling" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> LittleEndian(const std::vector<std::int64_t>& values, int width) {
  std::vector<std::uint8_t> bytes;
  for (std::int64_t value : values) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  return bytes;
}

class RingAndSpool : public AcquiringCamera {};

// 60 full frames are 60 MB, more than the 48 MB of DMA memory: the device
// fills a ring, and the acquisition is over only once the ring is emptied.
TEST_F(RingAndSpool, ASeriesLargerThanTheDmaMemoryArrivesWholeThroughTheRing) {
  constexpr std::int32_t kImages = 60;
  UseImage(FullSensor());
  UseKineticSeries(kImages);
  // A frame every 10 ms leaves time for the copying, under the sanitizers too.
  float exposure = 0.0f;
  float accumulate = 0.0f;
  float kinetic = 0.0f;
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  ASSERT_GT(kinetic, 0.0f);
  ASSERT_EQ(tarvo_sim_set_time_scale(0.01 / kinetic), 1);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));

  TarvoSimAcquisitionState card{};
  ASSERT_EQ(tarvo_sim_acquisition_state(0, &card), 1);
  EXPECT_LT(card.buffer_pixels, static_cast<std::uint32_t>(kImages) * kWidth * kHeight)
      << "the driver was given the whole series, not a ring";
  const auto size = static_cast<std::uint32_t>(kImages) * kWidth * kHeight;
  std::vector<int32_t> data(size);
  ASSERT_EQ(GetAcquiredData(data.data(), size), ST_SUCCESS);
  ExpectRampFrames(data, {FullSensor()}, kImages, [](std::int32_t f) {
    return std::pair{f + 1, f + 1};
  });
}

// Spool method 2 writes the low 16 bits of each pixel.
TEST_F(RingAndSpool, SpoolMethodTwoWritesEveryImageIn16BitWords) {
  constexpr std::int32_t kImages = 5;
  const std::filesystem::path dir = FreshDirectory("method2");
  UseImage(kWindow);
  UseKineticSeries(kImages);
  ASSERT_EQ(SetSpool(1, 2, (dir / "run").string().c_str(), 10), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));

  for (std::int32_t k = 1; k <= kImages; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(FileBytes(dir / ("run" + std::to_string(k) + ".dat")),
              LittleEndian(RampImage({kWindow}, k, k), 2));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "run6.dat"));
}

TEST_F(RingAndSpool, ASpoolFileThatCannotBeWrittenEndsTheAcquisitionWithASpoolError) {
  const std::filesystem::path dir = FreshDirectory("unwritable");
  UseImage(kWindow);
  UseKineticSeries(3);
  ASSERT_EQ(SetSpool(1, 0, (dir / "missing" / "run").string().c_str(), 10), ST_SUCCESS);
  EXPECT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_SPOOL_ERROR));
}

// The card stops after two images and then reports a driver error: only the
// error can wake the waiter.
TEST_F(RingAndSpool, ADriverErrorWakesTheWaiterAndGetStatusReportsIt) {
  UseImage(kWindow);
  UseKineticSeries(10);
  ASSERT_EQ(tarvo_sim_hold_images(0, 2), 1);
  ASSERT_EQ(tarvo_sim_inject_notification(0, ST_DRIVER_ERROR_19, 2), 1);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  WaitWatchdog watchdog(std::chrono::seconds(30));
  int32_t status = ST_ACQUIRING;
  while (WaitForAcquisition() == ST_SUCCESS) {
    ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
    if (status != static_cast<int32_t>(ST_ACQUIRING)) break;
  }
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(status, static_cast<int32_t>(ST_DRIVER_ERROR_19));
}

}  // namespace
}  // namespace tarvo::test
