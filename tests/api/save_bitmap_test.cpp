// SaveAsBmp, SaveToClipBoard and GetMostRecentColorImage16 on a simulated
// camera looking at the ramp scene: what the files and the clipboard show,
// checked against a hand calculation and read back with Pillow, and the
// answers when there is nothing to save, the camera is busy, or a file or
// the clipboard cannot be written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "api/acquisition_fixture.h"
#include "api/library.h"
#include "platform/clipboard.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The palette index of binned pixel (i, j) (j from the bottom) of a bitmap
// file, read straight from its rows.
struct BitmapFile {
  explicit BitmapFile(const fs::path& path) : bytes(ReadBytes(path)) {}
  std::uint32_t Le(std::size_t at) const {
    return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
  }
  std::uint32_t Width() const { return Le(18); }
  std::uint32_t Height() const { return Le(22); }
  int Index(std::uint32_t i, std::uint32_t j) const {
    const std::uint32_t stride = (Width() + 3) / 4 * 4;
    return bytes.at(1078 + j * stride + i);
  }
  std::vector<std::uint8_t> bytes;
};

// The index of value v between limits whose span divides 200, so that the
// hand calculation needs no rounding: 28 + (v - lower) x 200 / span.
int IndexOf(std::int64_t v, std::int64_t lower, std::int64_t upper) {
  if (v < lower) return 10;
  if (v > upper) return 245;
  return static_cast<int>(28 + (v - lower) * (200 / (upper - lower + 1)));
}

class SavedBitmaps : public AcquiringCamera {
 protected:
  void SetUp() override {
    AcquiringCamera::SetUp();
    dir_ =
        fs::temp_directory_path() / ("tarvo_save_bitmap_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    TheLibrary().SetClipboardBitmapPath((dir_ / "x.bmp").string());
  }
  void TearDown() override {
    fs::remove_all(dir_);
    AcquiringCamera::TearDown();
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Acquires `area` once as an image.
  void AcquireImage(const RampArea& area) {
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    UseImage(area);
    ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  }

  fs::path dir_;
};

// Columns 11..30, rows 5..14 in one exposure: values 33..79. Between 40 and
// 64 the scale is 8 indices a count, so all three ranges of the palette show.
const RampArea kWindow{11, 30, 5, 14};

TEST_F(SavedBitmaps, AnImageShowsTheRampBetweenTheLimitsBottomRowAtTheBottom) {
  AcquireImage(kWindow);
  const std::string path = PathOf("image.bmp");
  ASSERT_EQ(SaveAsBmp(path.c_str(), nullptr, 40, 64), ST_SUCCESS);

  const BitmapFile bitmap(path);
  ASSERT_EQ(bitmap.bytes.size(), 1078u + 20u * 10u);
  ASSERT_EQ(bitmap.Width(), 20u);
  ASSERT_EQ(bitmap.Height(), 10u);
  for (std::uint32_t j = 0; j < 10; ++j) {
    for (std::uint32_t i = 0; i < 20; ++i) {
      const std::int64_t v =
          RampPixel(kWindow, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), 1, 1);
      ASSERT_EQ(bitmap.Index(i, j), IndexOf(v, 40, 64)) << i << ", " << j;
    }
  }
}

TEST_F(SavedBitmaps, PillowReadsTheRampInThePaletteFilesColours) {
  AcquireImage(kWindow);
  const std::string path = PathOf("pillow.bmp");
  const std::string palette = PathOf("colours.pal");
  {
    std::ofstream file(palette);
    for (int i = 0; i < 256; ++i) file << i << ' ' << 255 - i << ' ' << 7 * i % 256 << '\n';
  }
  ASSERT_EQ(SaveAsBmp(path.c_str(), palette.c_str(), 40, 64), ST_SUCCESS);
  const std::string command = std::string("PATH=$(getconf PATH) python3 ") + TARVO_TESTS_DIR +
                              "/api/check_bitmap.py " + path + " 11 30 5 14 1 1 1 1 40 64";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(SavedBitmaps, ASeriesOfTracksGivesOneFilePerFrameOfItsFirstTrack) {
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(1), ST_SUCCESS);
  std::int32_t bottom = 0;
  std::int32_t gap = 0;
  ASSERT_EQ(SetMultiTrack(2, 4, 0, &bottom, &gap), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  const RampArea firstTrack{1, kWidth, bottom, bottom + 3, 1, 4};

  const std::string path = PathOf("run.bmp");
  ASSERT_EQ(SaveAsBmp(path.c_str(), nullptr, 0, 199), ST_SUCCESS);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(PathOf("run003.bmp")));
  for (std::int32_t k = 0; k < 3; ++k) {
    const BitmapFile bitmap(dir_ / ("run00" + std::to_string(k) + ".bmp"));
    ASSERT_EQ(bitmap.Width(), 1024u);
    ASSERT_EQ(bitmap.Height(), 1u);
    int wrong = 0;
    for (std::int32_t i = 0; i < kWidth; ++i) {
      const std::int64_t v = RampPixel(firstTrack, i, 0, k + 1, k + 1);
      if (bitmap.Index(static_cast<std::uint32_t>(i), 0) != IndexOf(v, 0, 199)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "frame " << k;
  }
}

TEST_F(SavedBitmaps, WithoutLimitsTheScaleSpansFrameOne) {
  // Columns 1..23, rows 1..10: values 11 to 60, a span of 50, 4 indices a count.
  const RampArea area{1, 23, 1, 10};
  AcquireImage(area);
  const std::string path = PathOf("auto.bmp");
  ASSERT_EQ(SaveAsBmp(path.c_str(), nullptr, 0, 0), ST_SUCCESS);
  const BitmapFile bitmap(path);
  EXPECT_EQ(bitmap.Index(0, 0), 28);    // 11, the smallest
  EXPECT_EQ(bitmap.Index(22, 9), 224);  // 60, the largest: 28 + 49 x 4
  EXPECT_EQ(bitmap.Index(1, 2), 28 + 4 * 7);
  EXPECT_EQ(bitmap.Index(23, 0), 10);  // padding
}

TEST_F(SavedBitmaps, NothingToSaveBusyOrUnwritableIsAnsweredAndWritesNothing) {
  const std::string path = PathOf("never.bmp");
  // Nothing acquired yet.
  EXPECT_EQ(SaveAsBmp(path.c_str(), nullptr, 0, 0), ST_NOT_INITIALIZED);
  EXPECT_EQ(SaveToClipBoard(nullptr), ST_NOT_INITIALIZED);

  // Acquiring: a long exposure that is still running.
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  UseImage(kWindow);
  ASSERT_EQ(SetExposureTime(1000.0f), ST_SUCCESS);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  EXPECT_EQ(SaveAsBmp(path.c_str(), nullptr, 0, 0), ST_ACQUIRING);
  EXPECT_EQ(SaveToClipBoard(nullptr), ST_ACQUIRING);
  ASSERT_EQ(AbortAcquisition(), ST_SUCCESS);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(PathOf("x.bmp")));

  // A path that cannot be opened, and a disk that is full.
  ASSERT_EQ(SetExposureTime(0.01f), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  EXPECT_EQ(SaveAsBmp(PathOf("absent/image.bmp").c_str(), nullptr, 0, 0), ST_ARG1_INVALID);
  EXPECT_EQ(SaveAsBmp(nullptr, nullptr, 0, 0), ST_ARG1_INVALID);
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(SaveAsBmp("/dev/full", nullptr, 0, 0), ST_ARG1_INVALID);
  }
  // The data can still be saved elsewhere.
  EXPECT_EQ(SaveAsBmp(path.c_str(), nullptr, 0, 0), ST_SUCCESS);

  ShutDown();
  EXPECT_EQ(SaveAsBmp(path.c_str(), nullptr, 0, 0), ST_NOT_INITIALIZED);
  EXPECT_EQ(SaveToClipBoard(nullptr), ST_NOT_INITIALIZED);
}

// The clipboard's colour of palette index `index` of the grey ramp.
std::uint32_t Grey(int index) { return static_cast<std::uint32_t>(index) * 0x010101u; }

TEST_F(SavedBitmaps, TheClipboardGetsFrameOneBetweenItsExtremes) {
  ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
  ASSERT_EQ(SetNumberKinetics(2), ST_SUCCESS);
  const RampArea area{1, 23, 1, 10};  // frame 1: 11 to 60, 4 indices a count
  UseImage(area);
  ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  ASSERT_EQ(SaveToClipBoard(nullptr), ST_SUCCESS);

  EXPECT_TRUE(fs::exists(PathOf("x.bmp")));
  EXPECT_FALSE(fs::exists(PathOf("x000.bmp")));
  std::optional<platform::Clipboard> clipboard = platform::Clipboard::Open();
  ASSERT_TRUE(clipboard);
  const std::optional<platform::ClipboardBitmap> bitmap = clipboard->GetBitmap();
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->width, 23);
  ASSERT_EQ(bitmap->height, 10);
  int wrong = 0;
  for (std::int32_t j = 0; j < 10; ++j) {
    for (std::int32_t i = 0; i < 23; ++i) {
      const std::int64_t v = RampPixel(area, i, j, 1, 1);
      const std::size_t top = static_cast<std::size_t>(9 - j) * 23 + static_cast<std::size_t>(i);
      if (bitmap->pixels[top] != Grey(IndexOf(v, 11, 60))) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SavedBitmaps, AClipboardThatCannotBeTakenOrFilledKeepsWhatItHeld) {
  AcquireImage(RampArea{1, 23, 1, 10});
  ASSERT_EQ(SaveToClipBoard(nullptr), ST_SUCCESS);
  fs::remove(PathOf("x.bmp"));

  // Another holder has the clipboard open: nothing is written.
  {
    std::promise<void> opened;
    std::promise<void> release;
    std::thread holder([&] {
      std::optional<platform::Clipboard> held = platform::Clipboard::Open();
      opened.set_value();
      release.get_future().wait();
    });
    opened.get_future().wait();
    EXPECT_EQ(SaveToClipBoard(nullptr), ST_ERROR);
    release.set_value();
    holder.join();
  }
  EXPECT_FALSE(fs::exists(PathOf("x.bmp")));

  // The bitmap file cannot be written: the clipboard keeps the first picture.
  AcquireImage(kWindow);
  TheLibrary().SetClipboardBitmapPath(PathOf("absent/x.bmp"));
  EXPECT_EQ(SaveToClipBoard(nullptr), ST_ARG1_INVALID);
  std::optional<platform::Clipboard> clipboard = platform::Clipboard::Open();
  ASSERT_TRUE(clipboard);
  EXPECT_EQ(clipboard->GetBitmap()->width, 23);
}

// ---- The colour image ---------------------------------------------------------------

TEST_F(SavedBitmaps, TheColourImageRefusesItsArgumentsInOrder) {
  std::vector<std::uint16_t> r(1), g(1), b(1);
  const std::uint32_t sensor = kWidth * kHeight;
  EXPECT_EQ(GetMostRecentColorImage16(0, 4, nullptr, nullptr, nullptr), ST_ARG2_INVALID);
  EXPECT_EQ(GetMostRecentColorImage16(0, -1, r.data(), g.data(), b.data()), ST_ARG2_INVALID);
  EXPECT_EQ(GetMostRecentColorImage16(sensor, 0, nullptr, g.data(), b.data()), ST_ARG3_INVALID);
  EXPECT_EQ(GetMostRecentColorImage16(sensor, 0, r.data(), nullptr, b.data()), ST_ARG4_INVALID);
  EXPECT_EQ(GetMostRecentColorImage16(sensor, 0, r.data(), g.data(), nullptr), ST_ARG5_INVALID);
  EXPECT_EQ(GetMostRecentColorImage16(sensor - 1, 0, r.data(), g.data(), b.data()),
            ST_ARG1_INVALID);
  // The sensor's size, but the acquisition's image is smaller.
  AcquireImage(kWindow);
  std::vector<std::uint16_t> plane(sensor);
  EXPECT_EQ(GetMostRecentColorImage16(sensor, 0, plane.data(), plane.data(), plane.data()),
            ST_ARG1_INVALID);
  ShutDown();
  EXPECT_EQ(GetMostRecentColorImage16(sensor, 0, r.data(), g.data(), b.data()), ST_NOT_INITIALIZED);
}

TEST_F(SavedBitmaps, TheColourImageOfTheWholeSensorFollowsTheMosaic) {
  AcquireImage(FullSensor());
  const std::size_t sensor = kWidth * kHeight;
  std::vector<std::uint16_t> r(sensor), g(sensor), b(sensor);
  ASSERT_EQ(GetMostRecentColorImage16(sensor, 0, r.data(), g.data(), b.data()), ST_SUCCESS);
  // Pixel (x, y) from 0 holds v = x + 3y + 11 here. At (0, 0), phases 1 and 3:
  // a = v(1,1) 15, b = v(0,0) 11, c = v(0,1) 14, d = v(1,0) 12.
  EXPECT_EQ(r[0], 14);  // a - d + b
  EXPECT_EQ(g[0], 14);  // 2 (d - a + b + c) / 3 = 44 / 3
  EXPECT_EQ(b[0], 16);  // a + d - b
  // At (1, 0), phases 0 and 3: a = v(1,1) 15, b = v(2,0) 13, c = v(2,1) 16, d = v(1,0) 12.
  EXPECT_EQ(r[1], 16);
  EXPECT_EQ(g[1], 17);  // 52 / 3
  EXPECT_EQ(b[1], 14);
  // The last column and the last row are 0.
  EXPECT_EQ(r[kWidth - 1], 0);
  EXPECT_EQ(b[(kHeight - 1) * kWidth + 5], 0);

  ASSERT_EQ(GetMostRecentColorImage16(sensor, 1, r.data(), g.data(), b.data()), ST_SUCCESS);
  // The dark region, columns 2..11 and rows 0..24, averages 53.5, taken as 53.
  // At (200, 10), phases 1 and 1: a = v(200,11) 244, b = v(200,10) 241,
  // c = v(201,11) 245, d = v(201,10) 242; R 243, G 968 / 3 = 322, B 245.
  const std::size_t at = 10 * kWidth + 200;
  EXPECT_EQ(r[at], 243 - 53);
  EXPECT_EQ(g[at], 322 - 53);
  EXPECT_EQ(b[at], 245 - 53);
  EXPECT_EQ(r[0], 0);  // 14 - 53 is below 0
}

}  // namespace
}  // namespace tarvo::test
