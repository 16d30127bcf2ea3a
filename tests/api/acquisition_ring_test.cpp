// The ring as a client reads it: spool files complete when the last wait
// returns, and the run-till-abort modes read far past the ring's length, each
// image once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "api/acquisition_fixture.h"

namespace tarvo::test {
namespace {

class Ring : public AcquiringCamera {};

// ---- Spooling -------------------------------------------------------------------

class Spooling : public AcquiringCamera {
 protected:
  std::string Stem() const { return (std::filesystem::path(ConfigDir()) / "run").string(); }
  std::filesystem::path SpoolFile(int image) const {
    return std::filesystem::path(Stem() + std::to_string(image) + ".dat");
  }
  // The little-endian 32-bit pixels of one spool file.
  std::vector<std::int64_t> ReadSpoolFile(int image) const {
    std::ifstream file(SpoolFile(image), std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<std::int64_t> pixels;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
      std::uint32_t value = 0;
      for (std::size_t b = 0; b < 4; ++b) value |= std::uint32_t{bytes[i + b]} << (8 * b);
      pixels.push_back(static_cast<std::int32_t>(value));
    }
    return pixels;
  }
};

const RampArea kSpoolWindow{1, 128, 1, 64, 1, 2};

// Once the wait for the last image has returned, the acquisition has ended and
// every file is complete.
TEST_F(Spooling, EveryFileIsCompleteOnceTheWaitForTheLastImageReturns) {
  constexpr std::int32_t kImages = 6;
  UseImage(kSpoolWindow);
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(kImages), ST_SUCCESS);
  ASSERT_EQ(SetSpool(1, 0, Stem().c_str(), 10), ST_SUCCESS);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  {
    WaitWatchdog watchdog(std::chrono::seconds(60));
    int32_t acquired = 0;
    while (acquired < kImages && !watchdog.Fired()) {
      ASSERT_EQ(WaitForAcquisition(), ST_SUCCESS);
      ASSERT_EQ(GetTotalNumberImagesAcquired(&acquired), ST_SUCCESS);
    }
  }
  int32_t status = 0;
  ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, static_cast<int32_t>(ST_IDLE));

  for (int image = 1; image <= kImages; ++image) {
    std::vector<std::int64_t> pixels = ReadSpoolFile(image);
    ExpectRampFrames(pixels, {kSpoolWindow}, 1, [image](std::int32_t) {
      return std::pair{image, image};
    });
  }
  EXPECT_FALSE(std::filesystem::exists(SpoolFile(kImages + 1)));
}

// A spooled single image fills its one-image ring; that is no overrun.
TEST_F(Ring, OneSpooledImageIsWrittenWithoutAnOverrun) {
  const std::string stem = (std::filesystem::path(ConfigDir()) / "one").string();
  UseImage(kSpoolWindow);
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetSpool(1, 0, stem.c_str(), 10), ST_SUCCESS);
  EXPECT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  EXPECT_EQ(std::filesystem::file_size(stem + "1.dat"),
            static_cast<std::uintmax_t>(kSpoolWindow.Pixels()) * 4);
}

// ---- Run till abort ---------------------------------------------------------------

// 768 x 256 pixels: the 48 MB of DMA memory hold a ring of 64 of them.
const RampArea kRunWindow{1, 768, 1, kHeight, 1, 1};
constexpr std::int32_t kRingLength = 64;
constexpr std::int32_t kImagesToRead = 3 * kRingLength + 5;

// Whether `image` is ramp exposure k; a sample of pixels tells one exposure
// from another.
template <class T>
bool IsExposure(std::span<const T> image, std::int32_t k) {
  const std::int32_t columns = kRunWindow.Columns();
  for (std::size_t i = 0; i < image.size(); i += 997) {
    const auto x = static_cast<std::int32_t>(i) % columns + 1;
    const auto y = static_cast<std::int32_t>(i) / columns + 1;
    if (image[i] != static_cast<T>(RampCharge(x, y, k))) return false;
  }
  return image.back() == static_cast<T>(RampCharge(768, kHeight, k));
}

class RunTillAbort : public AcquiringCamera, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    AcquiringCamera::SetUp();
    UseImage(kRunWindow);
    ASSERT_EQ(SetAcquisitionMode(GetParam()), ST_SUCCESS);
    int32_t ring = 0;
    ASSERT_EQ(GetSizeOfCircularBuffer(&ring), ST_SUCCESS);
    ASSERT_EQ(ring, kRingLength);
    // A frame every few milliseconds: a client that keeps reading stays within
    // the ring.
    float exposure = 0.0f;
    float accumulate = 0.0f;
    float kinetic = 0.0f;
    ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
    ASSERT_GT(kinetic, 0.0f);
    ASSERT_EQ(tarvo_sim_set_time_scale(0.004 / kinetic), 1);
  }

  void ExpectIdleAfterAbort() {
    EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
    int32_t status = 0;
    ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
    EXPECT_EQ(status, static_cast<int32_t>(ST_IDLE));
  }
};

TEST_P(RunTillAbort, OldestImageGivesEachImageOnceAndInOrder) {
  const auto n = static_cast<std::uint32_t>(kRunWindow.Pixels());
  std::vector<int32_t> image(n);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  WaitWatchdog watchdog(std::chrono::seconds(120));
  for (std::int32_t expected = 1; expected <= kImagesToRead && !watchdog.Fired();) {
    TarvoStatus status = GetOldestImage(image.data(), n);
    if (status == ST_NO_NEW_DATA) {
      WaitForAcquisition();
      continue;
    }
    ASSERT_EQ(status, ST_SUCCESS);
    ASSERT_TRUE(IsExposure(std::span<const int32_t>(image), expected)) << "image " << expected;
    ++expected;
  }
  EXPECT_FALSE(watchdog.Fired());
  ExpectIdleAfterAbort();
}

TEST_P(RunTillAbort, NewImagesComeInBatchesOfAnySize) {
  const auto n = static_cast<std::uint32_t>(kRunWindow.Pixels());
  const std::int32_t batchSizes[] = {1, 2, 5, 13, 64, 3};
  std::vector<uint16_t> batch;
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  WaitWatchdog watchdog(std::chrono::seconds(120));
  std::int32_t next = 1;
  for (std::size_t round = 0; next <= kImagesToRead && !watchdog.Fired();) {
    int32_t first = 0;
    int32_t last = 0;
    if (GetNumberNewImages(&first, &last) == ST_NO_NEW_DATA) {
      WaitForAcquisition();
      continue;
    }
    ASSERT_EQ(first, next) << "an image was skipped or offered again";
    const std::int32_t wanted = batchSizes[round++ % std::size(batchSizes)];
    const std::int32_t end = std::min(last, first + wanted - 1);
    batch.assign(static_cast<std::size_t>(end - first + 1) * n, 0);
    int32_t validFirst = 0;
    int32_t validLast = 0;
    ASSERT_EQ(GetImages16(first, end, batch.data(), static_cast<uint32_t>(batch.size()),
                          &validFirst, &validLast),
              ST_SUCCESS);
    ASSERT_EQ(validFirst, first);
    ASSERT_EQ(validLast, end);
    for (std::int32_t k = first; k <= end; ++k) {
      std::span<const uint16_t> frame(batch.data() + static_cast<std::size_t>(k - first) * n, n);
      ASSERT_TRUE(IsExposure(frame, k)) << "image " << k;
    }
    next = end + 1;
  }
  EXPECT_FALSE(watchdog.Fired());
  ExpectIdleAfterAbort();
}

INSTANTIATE_TEST_SUITE_P(Modes, RunTillAbort, ::testing::Values(5, 7), [](const auto& testInfo) {
  return testInfo.param == 5 ? std::string("RunTillAbort")
                             : std::string("FrameTransferRunTillAbort");
});

// While images 7 to 12 are new, images 5 to 9 give valid 7 to 9, and the
// frames of 5 and 6 are left as they were.
TEST_F(Ring, ImagesOutsideTheNewOnesAreLeftAlone) {
  const auto n = static_cast<std::uint32_t>(kSpoolWindow.Pixels());
  UseImage(kSpoolWindow);
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_hold_images(0, 12), 1);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  std::vector<int32_t> image(n);
  WaitWatchdog watchdog(std::chrono::seconds(60));
  for (int read = 0; read < 6 && !watchdog.Fired();) {
    if (GetOldestImage(image.data(), n) == ST_SUCCESS) {
      ++read;
    } else {
      WaitForAcquisition();
    }
  }
  int32_t acquired = 0;
  while (acquired < 12 && !watchdog.Fired()) {
    WaitForAcquisition();
    GetTotalNumberImagesAcquired(&acquired);
  }
  ASSERT_EQ(acquired, 12);

  constexpr int32_t kUntouched = -1;
  std::vector<int32_t> frames(5 * n, kUntouched);
  int32_t validFirst = 0;
  int32_t validLast = 0;
  ASSERT_EQ(GetImages(5, 9, frames.data(), 5 * n, &validFirst, &validLast), ST_SUCCESS);
  EXPECT_EQ(validFirst, 7);
  EXPECT_EQ(validLast, 9);
  EXPECT_EQ(frames[0], kUntouched);
  EXPECT_EQ(frames[2 * n - 1], kUntouched);
  for (std::int32_t k = 7; k <= 9; ++k) {
    std::vector<std::int64_t> expected = RampImage({kSpoolWindow}, k, k);
    EXPECT_EQ(frames[static_cast<std::size_t>(k - 5) * n], expected[0]) << k;
    EXPECT_EQ(frames[static_cast<std::size_t>(k - 4) * n - 1], expected.back()) << k;
  }
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
}

}  // namespace
}  // namespace tarvo::test
