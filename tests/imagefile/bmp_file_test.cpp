// The 8-bit palette bitmaps: the headers and padding, the index scale, the
// row order, and which acquired values each frame's bitmap shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "imagefile/bmp_export.h"
#include "imagefile/bmp_file.h"
#include "imagefile/image_data_set.h"

namespace tarvo {
namespace {

std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
  return value;
}

TEST(BitmapFile, AnAreaOf1022By1HasAStrideOf1024AndPaddingOfTen) {
  const std::vector<std::int32_t> values(1022, 5);
  const std::optional<std::vector<std::uint8_t>> file =
      EncodeBitmap({1022, 1}, values, BitmapScale({0, 9}), GreyPalette());
  ASSERT_TRUE(file);
  const std::vector<std::uint8_t>& b = *file;
  ASSERT_EQ(b.size(), 2102u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // offset, width, value: the file and information headers.
  const struct {
    std::size_t at;
    int width;
    std::uint32_t value;
  } fields[] = {{2, 4, 2102},  {6, 2, 0},  {8, 2, 0},  {10, 4, 1078}, {14, 4, 40},
                {18, 4, 1022}, {22, 4, 1}, {26, 2, 1}, {28, 2, 8},    {30, 4, 0},
                {34, 4, 1024}, {38, 4, 0}, {42, 4, 0}, {46, 4, 256},  {50, 4, 256}};
  for (const auto& field : fields) EXPECT_EQ(Le(b, field.at, field.width), field.value) << field.at;
  // Value 5 between 0 and 9: 5 x 200 / 10 + 28 = 128.
  EXPECT_EQ(b[1078], 128);
  EXPECT_EQ(b[1078 + 1021], 128);
  EXPECT_EQ(b[1078 + 1022], 10);
  EXPECT_EQ(b[1078 + 1023], 10);
}

TEST(BitmapFile, ValuesMapOntoTheScaleBetweenTheLimits) {
  const BitmapScale scale({100, 299});  // 200 / 200: one index per count
  const struct {
    float value;
    int index;
  } cases[] = {{99, 10}, {100, 28}, {150, 78}, {299, 227}, {300, 245}, {-5000, 10}, {1e9f, 245}};
  for (const auto& c : cases) EXPECT_EQ(scale.IndexOf(c.value), c.index) << c.value;

  // One count wide: 200 / 1, so the only value inside is 28.
  EXPECT_EQ(BitmapScale({7, 7}).IndexOf(7), 28);
  // Limits that enclose nothing, and the widest pair, stay on the palette.
  EXPECT_EQ(BitmapScale({10, 5}).IndexOf(7), 10);
  EXPECT_EQ(BitmapScale({10, 5}).IndexOf(12), 245);
  EXPECT_EQ(BitmapScale({INT32_MIN, INT32_MAX}).IndexOf(2147483647.0f), 227);
  EXPECT_EQ(BitmapScale({INT32_MIN, INT32_MAX}).IndexOf(-2147483648.0f), 28);
}

TEST(BitmapFile, StoresThePaletteAndTheBottomRowFirst) {
  Palette palette = GreyPalette();
  palette[1] = {10, 20, 30};
  // Rows bottom first: the bottom row holds 0 and 1, the top row 2 and 3; the
  // limits 0..199 give index v + 28.
  const std::vector<std::int32_t> values = {0, 1, 2, 3};
  const std::vector<std::uint8_t> b =
      EncodeBitmap({2, 2}, values, BitmapScale({0, 199}), palette).value();
  ASSERT_EQ(b.size(), 1078u + 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54 + 4, b.begin() + 54 + 8),
            (std::vector<std::uint8_t>{30, 20, 10, 0}));  // blue, green, red, 0
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 54 + 4 * 200, b.begin() + 54 + 4 * 201),
            (std::vector<std::uint8_t>{200, 200, 200, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 1078, b.end()),
            (std::vector<std::uint8_t>{28, 29, 10, 10, 30, 31, 10, 10}));
}

TEST(BitmapFile, RefusesAnEmptySizeOrTooFewValues) {
  const std::vector<std::int32_t> values(6, 0);
  EXPECT_FALSE(EncodeBitmap({0, 3}, values, BitmapScale({0, 1}), GreyPalette()));
  EXPECT_FALSE(EncodeBitmap({3, 3}, values, BitmapScale({0, 1}), GreyPalette()));
}

TEST(BitmapFrames, FrameKStartsAtKFramesAndShowsTheFirstAreaOnly) {
  // Two tracks of 3 x 2 and 2 x 1 pixels: 8 pixels a frame, three frames.
  const std::vector<SubImage> areas = {{1, 2, 3, 1, 1, 1}, {1, 5, 2, 5, 1, 1}};
  const TTarvoImage dataSet(ImageFormat{1, 5, 3, 1}, areas, 3, false, true);
  std::vector<std::int32_t> acquired(24);
  std::iota(acquired.begin(), acquired.end(), 0);
  const BitmapFrames frames = BitmapFrames::Of(dataSet, acquired);
  EXPECT_EQ(frames.Size().Width, 3);
  EXPECT_EQ(frames.Size().Height, 2);
  const std::span<const std::int32_t> second = frames.FrameArea(1);
  EXPECT_EQ(std::vector<std::int32_t>(second.begin(), second.end()),
            (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13}));
  EXPECT_TRUE(frames.FrameArea(3).empty());
  EXPECT_FALSE(EncodeFrameBitmap(frames, 3, BitmapScale({0, 1}), GreyPalette()));

  // 0 and 0: the extremes of frame 1, its second track included.
  const BitmapLimits limits = ResolveLimits({0, 0}, frames);
  EXPECT_EQ(limits.Lower, 0);
  EXPECT_EQ(limits.Upper, 7);
  EXPECT_EQ(ResolveLimits({0, 3}, frames).Upper, 3);
}

TEST(BitmapFrames, APartialBinIsNoPixel) {
  // Five columns in bins of 2 and three rows in bins of 2: 2 x 1 whole bins.
  const std::vector<SubImage> areas = {{1, 3, 5, 1, 2, 2}};
  const TTarvoImage dataSet(ImageFormat{1, 3, 5, 1}, areas, 1, false, true);
  const std::vector<std::int32_t> acquired = {4, 6};
  const BitmapFrames frames = BitmapFrames::Of(dataSet, acquired);
  EXPECT_EQ(frames.Size().Width, 2);
  EXPECT_EQ(frames.Size().Height, 1);
  const std::vector<std::uint8_t> b =
      EncodeFrameBitmap(frames, 0, BitmapScale({4, 203}), GreyPalette()).value();
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 1078, b.end()),
            (std::vector<std::uint8_t>{28, 30, 10, 10}));
}

TEST(BitmapFrames, SeveralFramesNumberTheirFilesBeforeTheExtension) {
  const struct {
    const char* path;
    std::int32_t k;
    std::int32_t frames;
    const char* name;
  } cases[] = {
      {"run.bmp", 0, 3, "run000.bmp"},
      {"run.bmp", 2, 3, "run002.bmp"},
      {"run.bmp", 0, 1, "run.bmp"},
      {"C:\\data.v2\\run", 1, 2, "C:\\data.v2\\run001"},
      {"/tmp/a.b/run.x.bmp", 12, 20, "/tmp/a.b/run.x012.bmp"},
      {"run.bmp", 1234, 2000, "run1234.bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(BitmapFrameFileName(c.path, c.k, c.frames), c.name);
}

}  // namespace
}  // namespace tarvo
