#include "imagefile/tiff_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tarvo {
namespace {

// Reads a little-endian TIFF file the way a baseline reader does: the header,
// the first directory, and the samples through the strip tables.
class TestTiff {
 public:
  struct Entry {
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;  // or position
  };

  explicit TestTiff(std::string bytes) : bytes_(std::move(bytes)) {
    EXPECT_EQ(bytes_.substr(0, 4), std::string("II*\0", 4));
    directory_ = U32(4);
    const std::uint32_t count = U16(directory_);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t at = directory_ + 2 + 12 * i;
      const std::uint16_t type = U16(at + 2);
      const std::uint32_t n = U32(at + 4);
      order_.push_back(U16(at));
      entries_[U16(at)] = {type, n, type == 3 && n == 1 ? U16(at + 8) : U32(at + 8)};
    }
    nextDirectory_ = U32(directory_ + 2 + 12 * count);
  }

  std::uint32_t U16(std::size_t at) const { return Byte(at) | Byte(at + 1) << 8; }
  std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
  const Entry& At(std::uint16_t tag) const { return entries_.at(tag); }
  bool Has(std::uint16_t tag) const { return entries_.count(tag) != 0; }
  const std::vector<std::uint16_t>& Tags() const { return order_; }
  std::uint32_t NextDirectory() const { return nextDirectory_; }
  std::string Text(std::uint16_t tag) const {
    return bytes_.substr(At(tag).value, At(tag).count - 1);
  }
  std::uint32_t Width() const { return At(256).value; }
  std::uint32_t Height() const { return At(257).value; }
  // The values of a LONG array entry (one value stands in the entry itself).
  std::vector<std::uint32_t> Longs(std::uint16_t tag) const {
    const Entry& e = At(tag);
    if (e.count == 1) return {e.value};
    std::vector<std::uint32_t> values;
    for (std::uint32_t i = 0; i < e.count; ++i) values.push_back(U32(e.value + 4 * i));
    return values;
  }
  // Sample (column, row) counted from the top-left corner.
  std::uint32_t Sample(std::uint32_t column, std::uint32_t row) const {
    const std::uint32_t bytes = At(258).value / 8;
    const std::uint32_t rowsPerStrip = At(278).value;
    const std::uint32_t strip = row / rowsPerStrip;
    const std::size_t at =
        Longs(273)[strip] + std::size_t{(row % rowsPerStrip) * Width() + column} * bytes;
    return bytes == 2 ? U16(at) : Byte(at);
  }

 private:
  std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(bytes_.at(at)); }

  std::string bytes_;
  std::uint32_t directory_ = 0;
  std::uint32_t nextDirectory_ = 0;
  std::map<std::uint16_t, Entry> entries_;
  std::vector<std::uint16_t> order_;
};

TestTiff Export(const TGundleImage& image, TiffType type, std::int32_t frame = 1,
                const Palette& palette = GreyPalette()) {
  TiffRequest request;
  request.frame = frame;
  request.type = type;
  TiffExportSettings settings;
  const TExportTIFF page(image, request, palette, settings);
  EXPECT_TRUE(page.CanWrite());
  std::ostringstream out;
  page.Write(out);
  return TestTiff(out.str());
}

TEST(TiffExportTest, TrackRepeatsItsSpectrumOnEachOfItsDetectorRowsInOneStrip) {
  // A single track over rows 100..110 of a 1024 x 256 sensor, values
  // (x - 1) mod 256: the frame spans 0..255, so the 8-bit samples are the values.
  const SubImage track[] = {{1, 110, 1024, 100, 11, 1}};
  TGundleImage image({1, 256, 1024, 1}, track, 1, false, true);
  ASSERT_EQ(image.Header.ReadPattern, 3);
  std::vector<float> values(1024);
  for (std::size_t x = 0; x < values.size(); ++x) values[x] = static_cast<float>(x % 256);
  image.SetFrame(values, 1);

  // The page covers the track's detector rows, each repeating the spectrum.
  const TestTiff tiff = Export(image, TiffType::kGrey8);
  EXPECT_EQ(tiff.Width(), 1024u);
  EXPECT_EQ(tiff.Height(), 11u);
  const std::vector<std::uint16_t> tags = {254, 256, 257, 258, 259, 262, 270, 273,
                                           277, 278, 279, 282, 283, 305, 306};
  EXPECT_EQ(tiff.Tags(), tags);
  EXPECT_EQ(tiff.At(258).value, 8u);
  EXPECT_EQ(tiff.At(262).value, 1u);  // black is zero
  EXPECT_EQ(tiff.At(278).value, 12u);
  EXPECT_EQ(tiff.At(273).count, 1u);
  EXPECT_EQ(tiff.At(273).value, 40u);
  EXPECT_EQ(tiff.At(279).value, 11u * 1024u);
  EXPECT_EQ(tiff.NextDirectory(), 0u);
  for (std::uint32_t x : {0u, 1u, 200u, 255u, 256u, 1023u}) {
    EXPECT_EQ(tiff.Sample(x, 0), x % 256) << x;
    EXPECT_EQ(tiff.Sample(x, 10), x % 256) << x;
  }
}

TEST(TiffExportTest, OneRowSpectrumTakesOneStripOfItsWidth) {
  const SubImage row[] = {{1, 1, 1024, 1, 1, 1}};
  TGundleImage image({1, 1, 1024, 1}, row, 1, false, true);
  const TestTiff tiff = Export(image, TiffType::kGrey8);
  EXPECT_EQ(tiff.Height(), 1u);
  EXPECT_EQ(tiff.Longs(273), (std::vector<std::uint32_t>{40}));
  EXPECT_EQ(tiff.Longs(279), (std::vector<std::uint32_t>{1024}));
}

TEST(TiffExportTest, ImageIn16BitsRunsFromTheTopRowInStripsOfSixRows) {
  // 512 x 512: value (x - 1) + (y - 1), with 65535 at the top-left corner, so
  // the frame spans 0..65535 and each sample is its value.
  const SubImage whole[] = {{1, 512, 512, 1, 1, 1}};
  TGundleImage image({1, 512, 512, 1}, whole, 1, false, true);
  ASSERT_EQ(image.Header.ReadPattern, 4);
  std::vector<float> values(512 * 512);
  for (std::size_t y = 0; y < 512; ++y) {
    for (std::size_t x = 0; x < 512; ++x) values[y * 512 + x] = static_cast<float>(x + y);
  }
  values[511 * 512] = 65535.0f;
  image.SetFrame(values, 1);

  const TestTiff tiff = Export(image, TiffType::kGrey16);
  EXPECT_EQ(tiff.At(258).value, 16u);
  EXPECT_EQ(tiff.At(278).value, 6u);
  const std::vector<std::uint32_t> offsets = tiff.Longs(273);
  const std::vector<std::uint32_t> counts = tiff.Longs(279);
  ASSERT_EQ(offsets.size(), 86u);
  ASSERT_EQ(counts.size(), 86u);
  EXPECT_EQ(offsets[0], 40u);
  EXPECT_EQ(offsets[85], 40u + 85u * 6144u);
  EXPECT_EQ(counts[0], 6144u);
  EXPECT_EQ(counts[84], 6144u);
  EXPECT_EQ(counts[85], 2048u);  // the last two rows
  EXPECT_EQ(tiff.Sample(0, 0), 65535u);
  EXPECT_EQ(tiff.Sample(5, 0), 5u + 511u);
  EXPECT_EQ(tiff.Sample(0, 511), 0u);
  EXPECT_EQ(tiff.Sample(511, 511), 511u);
  EXPECT_EQ(tiff.Sample(100, 300), 100u + 211u);
}

TEST(TiffExportTest, PaletteSamplesSpan28To227AndTheMapHoldsThePaletteTimes256) {
  // Values 0..199 with 199 at the last column: index = value + 28.
  const SubImage row[] = {{1, 1, 200, 1, 1, 1}};
  TGundleImage image({1, 1, 200, 1}, row, 1, false, true);
  std::vector<float> values(200);
  for (std::size_t x = 0; x < values.size(); ++x) values[x] = static_cast<float>(x);
  image.SetFrame(values, 1);
  Palette palette = GreyPalette();
  palette[0] = {255, 0, 0};
  palette[28] = {1, 2, 3};
  palette[255] = {0, 0, 255};

  const TestTiff tiff = Export(image, TiffType::kPalette8, 1, palette);
  EXPECT_EQ(tiff.Tags().size(), 16u);
  EXPECT_EQ(tiff.Tags().back(), 320);
  EXPECT_EQ(tiff.At(262).value, 3u);
  EXPECT_EQ(tiff.At(320).count, 768u);
  EXPECT_EQ(tiff.At(320).value, 40u + 200u);  // right after the rows
  EXPECT_EQ(tiff.Sample(0, 0), 28u);
  EXPECT_EQ(tiff.Sample(100, 0), 128u);
  EXPECT_EQ(tiff.Sample(199, 0), 227u);
  const std::uint32_t map = tiff.At(320).value;
  EXPECT_EQ(tiff.U16(map + 2 * 0), 255u * 256u);            // red 0
  EXPECT_EQ(tiff.U16(map + 2 * (256 + 28)), 2u * 256u);     // green 28
  EXPECT_EQ(tiff.U16(map + 2 * (512 + 255)), 255u * 256u);  // blue 255
  EXPECT_EQ(tiff.U16(map + 2 * (512 + 100)), 100u * 256u);  // grey elsewhere
}

TEST(TiffExportTest, FullVerticalBinningRepeatsTheSpectrumOnEveryDetectorRow) {
  const SubImage fvb[] = {{1, 8, 16, 1, 8, 1}};
  TGundleImage image({1, 8, 16, 1}, fvb, 1, false, true);
  ASSERT_EQ(image.Header.ReadPattern, 0);
  std::vector<float> values(16);
  for (std::size_t x = 0; x < 16; ++x) values[x] = static_cast<float>(17 * x);  // 0..255
  image.SetFrame(values, 1);
  const TestTiff tiff = Export(image, TiffType::kGrey8);
  ASSERT_EQ(tiff.Width(), 16u);
  ASSERT_EQ(tiff.Height(), 8u);
  for (std::uint32_t row = 0; row < 8; ++row) {
    for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(tiff.Sample(x, row), 17u * x);
  }
}

TEST(TiffExportTest, BinningThatDoesNotDivideTheImageTakesWholeBinsOnly) {
  // Columns 1..5 in bins of 2 and rows 1..5 in bins of 2: two whole bins
  // each way; the fifth column and row are no sample.
  const SubImage binned[] = {{1, 5, 5, 1, 2, 2}};
  TGundleImage image({1, 5, 5, 1}, binned, 1, false, true);
  ASSERT_EQ(image.Header.ReadPattern, 4);
  image.SetFrame(std::vector<float>{0, 85, 170, 255}, 1);  // bottom row, then top row
  const TestTiff tiff = Export(image, TiffType::kGrey8);
  ASSERT_EQ(tiff.Width(), 2u);
  ASSERT_EQ(tiff.Height(), 2u);
  EXPECT_EQ(tiff.Sample(0, 0), 170u);
  EXPECT_EQ(tiff.Sample(1, 0), 255u);
  EXPECT_EQ(tiff.Sample(0, 1), 0u);
  EXPECT_EQ(tiff.Sample(1, 1), 85u);
}

TEST(TiffExportTest, ChosenFrameIsScaledByItsOwnRange) {
  const SubImage row[] = {{1, 1, 4, 1, 1, 1}};
  TGundleImage image({1, 1, 4, 1}, row, 2, false, true);
  image.SetFrame(std::vector<float>{0, 1, 2, 3}, 1);
  image.SetFrame(std::vector<float>{100, 355, 200, 300}, 2);
  const TestTiff tiff = Export(image, TiffType::kGrey8, 2);
  EXPECT_EQ(tiff.Sample(0, 0), 0u);
  EXPECT_EQ(tiff.Sample(1, 0), 255u);
  EXPECT_EQ(tiff.Sample(2, 0), 100u);
  EXPECT_EQ(tiff.Sample(3, 0), 200u);
}

TEST(TiffExportTest, FileStartsWithItsDescriptionAndEndsWithItsTexts) {
  const SubImage row[] = {{1, 1, 3, 1, 1, 1}};
  TGundleImage image({1, 1, 3, 1}, row, 1, false, true);
  TiffRequest request;
  TiffExportSettings settings;
  const TExportTIFF page(image, request, GreyPalette(), settings);
  std::ostringstream out;
  page.Write(out);
  const std::string bytes = out.str();
  const TestTiff tiff(bytes);
  EXPECT_EQ(bytes.substr(8, 32), std::string("Tarvo KSV") + std::string(23, '\0'));
  EXPECT_EQ(tiff.At(270).count, 32u);
  EXPECT_EQ(tiff.At(270).value, 8u);
  EXPECT_EQ(tiff.Text(305), "Tarvo Technology");
  EXPECT_EQ(tiff.At(306).count, 20u);
  EXPECT_TRUE(std::regex_match(tiff.Text(306), std::regex(R"(\d{4}:\d\d:\d\d \d\d:\d\d:\d\d)")));
  EXPECT_EQ(tiff.Longs(282).size(), 1u);
  EXPECT_EQ(tiff.U32(tiff.At(282).value), 100u);
  EXPECT_EQ(tiff.U32(tiff.At(282).value + 4), 1u);
  EXPECT_EQ(tiff.At(283).value, tiff.At(282).value + 8);
  // The directory is the last thing in the file.
  EXPECT_EQ(bytes.size(), tiff.U32(4) + 2 + 15 * 12 + 4);
  EXPECT_EQ(settings.type.load(), 0);
  EXPECT_EQ(settings.pageMode.load(), 1);
}

TEST(TiffExportTest, SamplesHoldAtTheEndsOfTheirRange) {
  struct Case {
    TiffType type;
    float minimum, maximum, value;
    std::uint32_t sample;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {TiffType::kGrey8, 10, 20, 5, 0},    {TiffType::kGrey8, 10, 20, 25, 255},
      {TiffType::kGrey8, 10, 20, 15, 127}, {TiffType::kGrey16, 0, 2, 1, 32767},
      {TiffType::kPalette8, 0, 1, -1, 28}, {TiffType::kPalette8, 0, 1, 7, 227},
      {TiffType::kGrey8, 5, 5, 5, 0},      {TiffType::kGrey8, 5, 5, 6, 255},  // no range
      {TiffType::kGrey16, 0, 10, nan, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TiffSampleScale(c.type, c.minimum, c.maximum).Sample(c.value), c.sample)
        << static_cast<int>(c.type) << " " << c.value;
  }
}

TEST(TiffExportTest, PageTooWideForTheFormatCannotBeWritten) {
  const SubImage row[] = {{1, 1, 70000, 1, 1, 1}};
  TGundleImage image({1, 1, 70000, 1}, row, 1, false, false);
  TiffExportSettings settings;
  EXPECT_FALSE(TExportTIFF(image, TiffRequest{}, GreyPalette(), settings).CanWrite());
}

}  // namespace
}  // namespace tarvo
