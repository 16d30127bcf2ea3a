// The card's acquisitions: images formed from the row-event table with the ramp
// scene, their delivery into the host's buffer, the device events, and abort.
// Expected pixels are worked out from the ramp (x + 3y + 7k) mod 251.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "sim/acquisition_fixture.h"

namespace tarvo::simtest {
namespace {

// A small sensor: one dark row below and above 4 image rows, two dummy columns
// before and one after 6 image columns (lines of 9 columns, 6 rows in all).
constexpr std::array<std::uint32_t, 6> kSmall = {1, 4, 1, 2, 6, 1};
// Every image pixel, unbinned: 24 pixels, bottom row first.
const std::vector<std::uint32_t> kWholeImage = {1, 4, 1, 2, 6, 1, 1 | kEnd, 1 | kLast};
constexpr std::size_t kWholeImagePixels = 24;

// Image pixel (x, y) of the whole-image read-out of exposures first_k .. last_k.
std::uint32_t Summed(int x, int y, int first_k, int last_k) {
  std::uint32_t sum = 0;
  for (int k = first_k; k <= last_k; ++k) sum += Ramp(x, y, k);
  return sum;
}

using CardAcquisitionTest = CardAcquisition;

TEST_F(CardAcquisitionTest, FormsEveryPixelFromTheRowTableAndTheRamp) {
  std::vector<std::uint32_t> whole;
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 6; ++x) whole.push_back(Ramp(x, y, 1));
  ASSERT_EQ(whole.front(), 11u);  // 1 + 3 + 7
  ASSERT_EQ(whole.back(), 25u);   // 6 + 12 + 7

  struct Case {
    const char* what;
    std::array<std::uint32_t, 6> geometry;
    std::vector<std::uint32_t> table;
    std::vector<std::uint32_t> pixels;
  };
  const Case cases[] = {
      {"every pixel", kSmall, kWholeImage, whole},
      // All six rows into one, dark rows included: 11 + 14 + 17 + 20 for x = 1.
      {"full vertical binning",
       kSmall,
       {0, 1, 6, 2, 6, 1, 1 | kEnd, kLast},
       {62, 66, 70, 74, 78, 82}},
      // Two 2 x 2 binned tracks, the upper one shifted right, split by a dump of 0:
      // rows 1-2 of columns 1-4, then rows 3-4 of columns 3-6.
      {"binned tracks",
       kSmall,
       {1, 1, 2, 2, 2, 2, 3 | kEnd, 0, 1, 2, 4, 2, 2, 1 | kEnd, 1 | kLast},
       {11 + 12 + 14 + 15, 13 + 14 + 16 + 17, 19 + 20 + 22 + 23, 21 + 22 + 24 + 25}},
      // From the first column of the dark row: dark and dummy pixels hold 0.
      {"dark rows and dummy columns",
       kSmall,
       {0, 2, 1, 0, 3, 1, 6 | kEnd, 4 | kLast},
       {0, 0, 0, 0, 0, 11}},
      // Columns 248 to 250 of a 250-column row: 258, 259 and 260 wrap past 251.
      {"the ramp wraps", {0, 1, 0, 0, 250, 0}, {0, 1, 1, 247, 3, 1, 0 | kEnd, kLast}, {7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(SendGeometry(c.geometry)[0], kCommandGeometry | kAccepted);
    ASSERT_EQ(SendBlock({.mode = 1})[0], kCommandBlock | kAccepted);
    ASSERT_EQ(SendTable(c.table)[0], kCommandRowTable | kAccepted);
    ASSERT_EQ(RegisterBuffer(c.pixels.size()), 20002u);
    ForgetEvents();
    ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
    ASSERT_TRUE(WaitForEvents(2, 1));
    EXPECT_EQ(Pixels32(0, c.pixels.size()), c.pixels);
    EXPECT_EQ(Acquisition().image_pixels, c.pixels.size());
  }
}

TEST_F(CardAcquisitionTest, SeriesSumsItsAccumulationsAndEndsAfterTheLastImage) {
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .accumulations = 3, .images = 2})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  // A buffer of 16-bit pixels takes the low half of each.
  ASSERT_EQ(RegisterBuffer(2 * kWholeImagePixels, 2), 20002u);
  SetDriverParameters({.mode = 3, .images = 2});
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitForEvents(2, 1));

  // Image 1 sums exposures 1 to 3, image 2 exposures 4 to 6.
  EXPECT_EQ(Pixel16(0), 11 + 18 + 25);
  EXPECT_EQ(Pixel16(kWholeImagePixels), 32 + 39 + 46);
  for (int y = 1; y <= 4; ++y) {
    for (int x = 1; x <= 6; ++x) {
      std::size_t at = static_cast<std::size_t>((y - 1) * 6 + x - 1);
      ASSERT_EQ(std::uint32_t{Pixel16(at)}, Summed(x, y, 1, 3)) << x << "," << y;
      ASSERT_EQ(std::uint32_t{Pixel16(kWholeImagePixels + at)}, Summed(x, y, 4, 6))
          << x << "," << y;
    }
  }
  // Every read-out but the last set event 1; the driver was idle before event 2.
  EXPECT_EQ(Events(1), 5u);
  EXPECT_EQ(Events(2), 1u);
  EXPECT_EQ(FrameInformation(), (std::vector<std::uint32_t>{20002, 2, 0, 2}));
  EXPECT_EQ(DriverStatus(), 0u);
  TarvoSimAcquisitionState state = Acquisition();
  EXPECT_EQ(state.card_running, 0);
  EXPECT_EQ(state.exposures, 6u);
  EXPECT_EQ(state.images_delivered, 2u);
}

TEST_F(CardAcquisitionTest, FastKineticsShiftsEachSeriesUnderTheMask) {
  // Six rows of three columns; the top two are exposed, twice, and each series is
  // shifted down two rows, so rows 1-2 hold series 1 and rows 3-4 series 2, both
  // counting from y = 1.
  ASSERT_EQ(SendGeometry({0, 6, 0, 0, 3, 0})[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 4, .fk_rows = 2, .fk_series = 2})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable({0, 4, 1, 0, 3, 1, 0 | kEnd, 2 | kLast})[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(12), 20002u);
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitForEvents(2, 1));
  EXPECT_EQ(Pixels32(0, 12),
            (std::vector<std::uint32_t>{11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23}));
  EXPECT_EQ(Acquisition().exposures, 2u);
}

TEST_F(CardAcquisitionTest, RunTillAbortWrapsTheBufferUntilAborted) {
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = kForever})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(3 * kWholeImagePixels), 20002u);  // a ring of three images
  SetDriverParameters({.mode = 5, .images = 3});
  ASSERT_EQ(tarvo_sim_hold_images(0, 7), 1);
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitForEvents(1, 7));

  // Image n lies in slot (n - 1) mod 3: images 7, 5 and 6, first pixels 1 + 3 + 7n.
  EXPECT_EQ(Pixel32(0), 53u);
  EXPECT_EQ(Pixel32(kWholeImagePixels), 39u);
  EXPECT_EQ(Pixel32(2 * kWholeImagePixels), 46u);
  EXPECT_EQ(Events(2), 0u);
  EXPECT_EQ(FrameInformation(), (std::vector<std::uint32_t>{20002, 7, 0, 7}));
  EXPECT_EQ(DriverStatus(), 3u);  // still acquiring, though held

  EXPECT_EQ(Abort()[0], kCommandAbort | kAccepted);
  ASSERT_EQ(tarvo_sim_hold_images(0, 0), 1);
  TarvoSimAcquisitionState state = Acquisition();
  EXPECT_EQ(state.card_running, 0);
  EXPECT_EQ(state.driver_acquiring, 0);
  EXPECT_EQ(state.images_delivered, 7u);
  EXPECT_EQ(DriverStatus(), 0u);
}

TEST_F(CardAcquisitionTest, AbortOrClosingEndsALongExposureAtOnce) {
  ASSERT_EQ(tarvo_sim_set_time_scale(1), 1);
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 1, .exposure_ms = 600000})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(kWholeImagePixels), 20002u);

  auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  EXPECT_EQ(Acquisition().card_running, 1);
  EXPECT_EQ(Abort()[0], kCommandAbort | kAccepted);
  EXPECT_EQ(Acquisition().card_running, 0);

  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  driver_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
  TarvoSimAcquisitionState state = Acquisition();
  EXPECT_EQ(state.card_running, 0);
  EXPECT_EQ(state.readouts, 0u);
  EXPECT_EQ(Pixel32(0), 0u);
}

TEST_F(CardAcquisitionTest, PacesReadOutsByTheTimesItWasSent) {
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  // Per image 30 ms of exposure and 24 columns read at 1000 us each.
  ASSERT_EQ(SendBlock({.mode = 3, .images = 3, .exposure_ms = 30, .horizontal_shift_us = 1000})[0],
            kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(3 * kWholeImagePixels), 20002u);
  SetDriverParameters({.mode = 3, .images = 3});

  ASSERT_EQ(tarvo_sim_set_time_scale(1), 1);
  auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitForEvents(2, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3 * 54));

  ASSERT_EQ(tarvo_sim_set_time_scale(0.001), 1);
  ForgetEvents();
  began = std::chrono::steady_clock::now();
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitForEvents(2, 1));
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(100));
}

TEST_F(CardAcquisitionTest, SignalsOncePerDmaBlockAndAfterTheLastImage) {
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = 5, .images_per_dma = 2})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(5 * kWholeImagePixels), 20002u);
  SetDriverParameters({.mode = 3, .images = 5});
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitForEvents(2, 1));
  EXPECT_EQ(Events(1), 2u);  // after images 2 and 4
  EXPECT_EQ(Pixel32(4 * kWholeImagePixels), Ramp(1, 1, 5));
}

TEST_F(CardAcquisitionTest, HeldCardStopsDeliveringAndInjectedNotificationIsPosted) {
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = 4})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(4 * kWholeImagePixels), 20002u);
  SetDriverParameters({.mode = 3, .images = 4});
  ASSERT_EQ(tarvo_sim_hold_images(0, 2), 1);
  ASSERT_EQ(tarvo_sim_inject_notification(0, 20019, 2), 1);
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);

  ASSERT_TRUE(WaitForEvents(0, 1));
  std::vector<std::uint32_t> reply;
  ASSERT_EQ(driver_->Control(kNotification, {}, 2, &reply), 1);
  EXPECT_EQ(reply, (std::vector<std::uint32_t>{20002, 20019}));
  EXPECT_EQ(Acquisition().images_delivered, 2u);
  EXPECT_EQ(DriverStatus(), 3u);

  ASSERT_EQ(tarvo_sim_hold_images(0, 3), 1);  // one more, then held again
  ASSERT_TRUE(WaitForImages(3));
  EXPECT_EQ(Events(2), 0u);
  ASSERT_EQ(tarvo_sim_hold_images(0, 0), 1);
  ASSERT_TRUE(WaitForEvents(2, 1));
  EXPECT_EQ(Events(0), 1u);  // posted once
  EXPECT_EQ(Acquisition().images_delivered, 4u);
}

TEST_F(CardAcquisitionTest, ImagesTakenBeforeTheDriverStartsAreLost) {
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = 2})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(2 * kWholeImagePixels), 20002u);
  ASSERT_EQ(Start(/*start_driver=*/false)[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitUntilCardStops());
  TarvoSimAcquisitionState state = Acquisition();
  EXPECT_EQ(state.images_lost, 2u);
  EXPECT_EQ(state.images_delivered, 0u);
  EXPECT_EQ(Events(1) + Events(2), 0u);
  EXPECT_EQ(Pixel32(0), 0u);
}

// The default scene: a spectrum of a few lines well above a flat, noisy background.
TEST_F(CardAcquisitionTest, DefaultSceneIsASpectrumOfLinesWithNoise) {
  ASSERT_EQ(tarvo_sim_set_scene(0, TARVO_SIM_SCENE_LINES), 1);
  ASSERT_EQ(SendGeometry({0, 16, 0, 0, 512, 0})[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(SendBlock({.mode = 3, .images = 2})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable({0, 1, 16, 0, 512, 1, 0 | kEnd, kLast})[0], kCommandRowTable | kAccepted);
  ASSERT_EQ(RegisterBuffer(2 * 512), 20002u);
  SetDriverParameters({.mode = 3, .images = 2});
  ASSERT_EQ(Start()[0], kCommandStart | kAccepted);
  ASSERT_TRUE(WaitForEvents(2, 1));

  std::vector<std::uint32_t> first = Pixels32(0, 512);
  std::vector<std::uint32_t> second = Pixels32(512, 512);
  std::uint32_t floor = *std::min_element(first.begin(), first.end());
  int peaks = 0;
  for (std::size_t x = 1; x + 1 < first.size(); ++x) {
    if (first[x] > 4 * floor && first[x] >= first[x - 1] && first[x] > first[x + 1]) ++peaks;
  }
  EXPECT_GT(floor, 0u);
  EXPECT_GE(peaks, 3);
  EXPECT_LE(peaks, 8);
  EXPECT_NE(first, second);  // the noise differs from exposure to exposure
}

TEST_F(CardAcquisitionTest, RefusesWhatItCannotCarryOut) {
  ASSERT_EQ(SendGeometry(kSmall)[0], kCommandGeometry | kAccepted);
  ASSERT_EQ(Start(), (Reply{kCommandStart, 20013, 0}));  // no block, no table
  ASSERT_EQ(SendBlock({.mode = 1})[0], kCommandBlock | kAccepted);

  struct Case {
    const char* what;
    std::vector<std::uint32_t> table;
  };
  const Case tables[] = {
      {"no final dump entry", {1, 4, 1, 2, 6, 1, 1 | kEnd}},
      {"words after the final dump entry", {1, 4, 1, 2, 6, 1, 1 | kEnd, 1 | kLast, 0}},
      {"a dump entry with one mark bit", {0x4001, 4, 1, 2, 6, 1, 1 | kEnd, 1 | kLast}},
      {"a triple word with bit 15", {1, 4, 1, 2, 6 | kEnd, 1, 1 | kEnd, 1 | kLast}},
      {"horizontal binning 0", {1, 4, 1, 2, 6, 0, 1 | kEnd, 1 | kLast}},
      {"vertical binning 0", {1, 4, 0, 2, 6, 1, 1 | kEnd, 1 | kLast}},
      {"a line longer than the sensor's", {1, 4, 1, 2, 6, 1, 2 | kEnd, 1 | kLast}},
  };
  for (const Case& c : tables) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendTable(c.table), (Reply{kCommandRowTable, 20013, 0}));
    EXPECT_EQ(Start(), (Reply{kCommandStart, 20013, 0}));
  }

  // A block of 29 words, a start with DMA addresses the driver did not map, a
  // buffer the host does not know.
  EXPECT_EQ(
      FirstReply(driver_->Exchange({kCommandBlock, 116, 0, 0}, std::vector<std::uint32_t>(29))),
      (Reply{kCommandBlock, 20013, 0}));
  ASSERT_EQ(SendBlock({.mode = 1})[0], kCommandBlock | kAccepted);
  ASSERT_EQ(SendTable(kWholeImage)[0], kCommandRowTable | kAccepted);
  EXPECT_EQ(FirstReply(driver_->Exchange({kCommandStart, dma_[0], dma_[0] + 4, 0})),
            (Reply{kCommandStart, 20013, 0}));
  std::vector<std::uint32_t> reply;
  ASSERT_EQ(driver_->Control(kAcquisitionBuffer, {0x7777, 24, 96}, 2, &reply), 1);
  EXPECT_EQ(reply, (std::vector<std::uint32_t>{20018, 0}));
  EXPECT_EQ(Acquisition().card_starts, 0u);

  // The tables the card received are kept for inspection, the refused ones too.
  EXPECT_EQ(tarvo_sim_row_table(0, nullptr, 0), kWholeImage.size());
}

}  // namespace
}  // namespace tarvo::simtest
