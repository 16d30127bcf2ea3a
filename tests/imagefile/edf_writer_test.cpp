/*
 * Pins down the text and data that the EDF writer puts out for one-file and file-per-frame saves.
 * OneFile() and FrameFile() write an image to a string with a fixed clock, SplitEdf() cuts that
 * string into blocks, and EdfValue() and EdfData() pick out a key's value or a block's floats.
 * EdfValue() ignores how far the equals sign is indented, so where exact spacing matters the tests
 * search the header for a whole line. Frames are filled with ramps where pixels are compared,
 * which makes a value tell its own place.
 */
#include "imagefile/edf_writer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "imagefile/edf_test_file.h"

namespace tarvo {
namespace {

using test::EdfData;
using test::EdfValue;
using test::SplitEdf;

// 5 March 2024, 07:08:09.
std::tm FixedTime() {
  // std::tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024.
  std::tm when{};
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  return when;
}

std::vector<float> Ramp(std::size_t count, float first) {
  std::vector<float> values(count);
  std::iota(values.begin(), values.end(), first);
  return values;
}

// FixedTime replaces the clock, so the Date and Time lines are the same in each run and can be
// compared as text.
std::string OneFile(const TGundleImage& image) {
  std::ostringstream out;
  WriteEdfFile(out, image, FixedTime);
  return out.str();
}

std::string FrameFile(const TGundleImage& image, std::int32_t frame) {
  std::ostringstream out;
  WriteEdfFrameFile(out, image, frame, FixedTime);
  return out.str();
}

// A spectrum of 8 columns in two frames: frame 1 holds 0..7, frame 2 10..17.
class TwoFrameSpectrum : public ::testing::Test {
 protected:
  TwoFrameSpectrum() : image_({1, 4, 8, 1}, kArea, 2, false, true) {
    image_.SetFrame(Ramp(8, 0.0f), 1);
    image_.SetFrame(Ramp(8, 10.0f), 2);
    image_.SetImageTime(2, 1234);
  }
  // The four rows fall in one bin of 4 and the columns are not binned, so a frame is 8 floats, 32
  // bytes.
  static constexpr SubImage kArea[] = {{1, 4, 8, 1, 4, 1}};
  TGundleImage image_;
};

TEST_F(TwoFrameSpectrum, OneFileHoldsABlockPerFrameEachFollowedByALineFeed) {
  const std::string file = OneFile(image_);
  const auto blocks = SplitEdf(file);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].headerStart, 0u);
  EXPECT_EQ(EdfValue(blocks[1].header, "HeaderID"), "EH:000002:000000:000000");
  EXPECT_EQ(EdfValue(blocks[1].header, "Image"), "2");
  EXPECT_EQ(EdfValue(blocks[1].header, "ImageTime"), "1234");
  EXPECT_EQ(EdfValue(blocks[0].header, "NumberImages"), "2");
  EXPECT_EQ(EdfValue(blocks[0].header, "EDFSaveMode"), "0");

  // Each frame's block ends with its data and one line feed.
  EXPECT_EQ(blocks[1].headerStart, blocks[0].dataStart + 32 + 1);
  // Size counts the 32 bytes of pixels and not this line feed, so whoever walks the file has to
  // step over it; SplitEdf does so by searching for the next opening brace.
  EXPECT_EQ(file[blocks[0].dataStart + 32], '\n');
  EXPECT_EQ(file.size(), blocks[1].dataStart + 32 + 1);
  EXPECT_EQ(file.back(), '\n');
  // The second header starts 33 bytes past a multiple of 1024, yet its data are aligned too: the
  // padding counts from the start of the file and not from the start of the block.
  for (const auto& block : blocks) EXPECT_EQ(block.dataStart % 1024, 0u);
  EXPECT_EQ(EdfData(file, blocks[0]), Ramp(8, 0.0f));
  EXPECT_EQ(EdfData(file, blocks[1]), Ramp(8, 10.0f));
}

TEST_F(TwoFrameSpectrum, BlockStartsWithItsIdentityLines) {
  const std::string header = SplitEdf(OneFile(image_))[0].header;
  const std::string expected =
      "{\n"
      "HeaderID                  = EH:000001:000000:000000 ;\n"
      "VersionNumber             = 1.000000;\n"
      "ByteOrder                 = LowByteFirst ;\n"
      "DataType                  = Float ;\n"
      "Dim_1                     = 8 ;\n"
      "Size                      = 32 ;\n"
      "Compression               = NoSpecificValue ;\n"
      "Date                      = 05/03/2024 ;\n"
      "Time                      = 07:08:09 ;\n"
      "Image                     = 1 ;\n"
      "DetectorName              = TarvoTechnology ;\n"
      "EDFSaveMode               = 0 ;\n"
      "ProposalNumber            = ;\n"
      "\n"
      "HeaderLength              = 0 ;\n"
      "ImageTime                 = 0 ;\n"
      "Type                      = 0 ;\n";
  // Compared character by character, with keys filled out to 25 characters before the blank and
  // equals sign. The header goes on after these lines, hence the substr.
  EXPECT_EQ(header.substr(0, expected.size()), expected);
}

TEST_F(TwoFrameSpectrum, FilePerFrameHoldsOneFrameNumberedFromOne) {
  const std::string file = FrameFile(image_, 2);
  const auto blocks = SplitEdf(file);
  ASSERT_EQ(blocks.size(), 1u);
  // Block numbers start again in a new file, while Image keeps the frame's number in the series.
  EXPECT_EQ(EdfValue(blocks[0].header, "HeaderID"), "EH:000001:000000:000000");
  EXPECT_EQ(EdfValue(blocks[0].header, "Image"), "2");
  EXPECT_EQ(EdfValue(blocks[0].header, "EDFSaveMode"), "1");
  EXPECT_NE(blocks[0].header.find("\nNumberImages              = 1 ;\n"), std::string::npos);
  EXPECT_EQ(file.size(), blocks[0].dataStart + 32);  // no line feed after the frame
  EXPECT_EQ(EdfData(file, blocks[0]), Ramp(8, 10.0f));
}

TEST(EdfWriterTest, BlocksOfAFrameFollowItsSubImages) {
  // The first track is 4 columns by one bin of rows 2..3, the second two bins of 2 columns by one
  // bin of rows 6..8, so a frame is 4 + 2 = 6 pixels.
  const std::vector<SubImage> tracks = {{1, 3, 4, 2, 2, 1}, {1, 8, 4, 6, 3, 2}};
  TGundleImage image({1, 8, 4, 1}, tracks, 2, false, true);
  image.SetFrame(Ramp(6, 0.0f), 1);
  image.SetFrame(Ramp(6, 100.0f), 2);
  const std::string file = OneFile(image);
  const auto blocks = SplitEdf(file);
  ASSERT_EQ(blocks.size(), 4u);
  const char* ids[] = {"EH:000001:000000:000000", "EH:000002:000000:000000",
                       "EH:000003:000000:000000", "EH:000004:000000:000000"};
  // Numbers run on across frames: frame 2's first track is block 3, after the two tracks of frame
  // 1.
  for (std::size_t b = 0; b < 4; ++b) EXPECT_EQ(EdfValue(blocks[b].header, "HeaderID"), ids[b]);
  EXPECT_EQ(EdfValue(blocks[1].header, "SubImageFormat"), "1 8 4 6");
  EXPECT_EQ(EdfValue(blocks[1].header, "HorizontalBinning"), "2");
  EXPECT_EQ(EdfData(file, blocks[0]), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(EdfData(file, blocks[1]), (std::vector<float>{4, 5}));
  EXPECT_EQ(EdfData(file, blocks[3]), (std::vector<float>{104, 105}));
  // Frame 1's line feed stands between blocks 2 and 3.
  EXPECT_EQ(blocks[2].headerStart, blocks[1].dataStart + 8 + 1);
  EXPECT_EQ(EdfValue(SplitEdf(FrameFile(image, 2))[1].header, "HeaderID"),
            "EH:000002:000000:000000");
}

TEST(EdfWriterTest, DimensionsCoverEverySubImage) {
  struct Case {
    ImageFormat format;
    SubImage area;
    const char* dim1;
    const char* dim2;  // nullptr: no Dim_2 key
    const char* size;
  };
  // Dim_1 and Dim_2 are the binned columns and rows, and Size is their product times 4 bytes: 1024
  // / 4 by 20 / 10 is 256 x 2, or 2048 bytes. A dimension of one is not written, so a single
  // column of 20 rows has 20 as Dim_1 and no Dim_2. In the last case 10 / 3 and 5 / 2 round down
  // to 3 and 2.
  const Case cases[] = {
      {{1, 512, 512, 1}, {1, 512, 512, 1, 1, 1}, "512", "512", "1048576"},      // an image
      {{1, 256, 1024, 1}, {1, 256, 1024, 1, 256, 1}, "1024", nullptr, "4096"},  // a spectrum
      // Several rows and columns outside an image (touching tracks) keep every row.
      {{1, 256, 1024, 1}, {1, 40, 1024, 21, 10, 4}, "256", "2", "2048"},
      {{1, 256, 1024, 1}, {3, 40, 3, 21, 1, 1}, "20", nullptr, "80"},  // one column
      // Binnings that do not divide the area: whole bins only.
      {{1, 5, 10, 1}, {1, 5, 10, 1, 2, 3}, "3", "2", "24"},
  };
  for (const Case& c : cases) {
    const SubImage areas[] = {c.area};
    const TGundleImage image(c.format, areas, 1, false, true);
    const std::string file = OneFile(image);
    const auto blocks = SplitEdf(file);
    ASSERT_EQ(blocks.size(), 1u);
    const std::string& header = blocks[0].header;
    SCOPED_TRACE(header.substr(0, 300));
    EXPECT_EQ(EdfValue(header, "Dim_1"), c.dim1);
    EXPECT_EQ(EdfValue(header, "Dim_2"), c.dim2 == nullptr ? "<missing>" : c.dim2);
    EXPECT_EQ(EdfValue(header, "Size"), c.size);
    EXPECT_EQ(file.size(), blocks[0].dataStart + blocks[0].size + 1);
  }
}

// Where the header text of a one-block file ends, how many blanks pad it
// and where its data start, with a comment of `length` characters moving the
// end of the text.
struct Padded {
  std::size_t textEnd;
  std::size_t blanks;
  std::size_t dataStart;
};
Padded PaddingWithComment(std::size_t length) {
  const SubImage areas[] = {{1, 1, 4, 1, 1, 1}};
  TGundleImage image({1, 1, 4, 1}, areas, 1, false, true);
  image.UserText = TUserText::FromComment(std::string(length, 'c'));
  const std::string file = FrameFile(image, 1);
  const auto block = SplitEdf(file).at(0);
  const std::size_t closing = block.dataStart - 3;  // "\n}\n"
  std::size_t textEnd = closing;
  while (file[textEnd - 1] == ' ') --textEnd;
  return {textEnd, closing - textEnd, block.dataStart};
}

TEST(EdfWriterTest, PaddingPutsTheDataOnA1024ByteBoundaryWithRoomForTheEnd) {
  struct Case {
    std::size_t end;  // of the header text, within its 1024-byte unit
    std::size_t blanks;
  };
  // 1021 leaves exactly room for "\n}\n"; 1022 and 1023 too little, so the
  // padding runs into the next unit.
  const Case cases[] = {{1021, 0}, {1022, 1023}, {1023, 1022}, {0, 1021}, {500, 521}};
  const std::size_t base = PaddingWithComment(1).textEnd % 1024;
  for (const Case& c : cases) {
    // One character more in the comment moves the end of the text by one. With a base of 300, an
    // end of 500 needs a comment of 1 + 200 characters, and an end of 0 needs 1 + 724; adding 1024
    // keeps the unsigned difference from going below zero.
    const std::size_t length = 1 + (c.end + 1024 - base) % 1024;
    const Padded padded = PaddingWithComment(length);
    ASSERT_EQ(padded.textEnd % 1024, c.end);
    // Text end, blanks and the three closing characters add up to a multiple of 1024: 500 + 521 +
    // 3 = 1024 and 1022 + 1023 + 3 = 2048.
    EXPECT_EQ(padded.blanks, c.blanks) << "text ending at " << c.end;
    EXPECT_EQ(padded.dataStart % 1024, 0u);
  }
}

TEST(EdfWriterTest, RecordKeysCarryTheHeaderCalibrationShutterAndSpectrograph) {
  const SubImage areas[] = {{1, 1, 4, 1, 1, 1}};
  TGundleImage image({1, 1, 4, 1}, areas, 1, false, true);
  image.Header.Temperature = -20.5f;
  image.Header.ExposureTime = 0.25f;
  image.Header.VShiftSpeed = 1.6e-5f;
  image.Header.ReadPattern = 3;
  image.SetXCal({1.0, 2.0, 0.0, 0.5});
  image.SetZType(5, "");
  image.SetZUnit(1);
  image.Shutter.SetClosingTime(0.02f);
  image.Quillbay.SetFilterString("UV");
  image.UserText = TUserText::FromComment("sample one");
  const std::string header = SplitEdf(OneFile(image)).at(0).header;

  EXPECT_NE(header.find("\nTemperature               = -20.500000 ;\n"), std::string::npos);
  EXPECT_EQ(EdfValue(header, "ExposureTime"), "0.250000");
  EXPECT_EQ(EdfValue(header, "VShiftSpeed"), "0.000016");
  EXPECT_EQ(EdfValue(header, "ReadPattern"), "3");
  // Not set above, so the name is a new data set's own, as is the 1200 of QuillbayGratBlaze below.
  EXPECT_EQ(EdfValue(header, "HeadModel"), "Unknown");
  EXPECT_EQ(EdfValue(header, "UserText"), "sample one");
  EXPECT_NE(header.find("\nXCal                      = 1.000000 2.000000 0.000000 0.500000 ;\n"),
            std::string::npos);
  EXPECT_EQ(EdfValue(header, "ZType"), "5");
  EXPECT_EQ(EdfValue(header, "ZUnit"), "1");
  EXPECT_EQ(EdfValue(header, "ShutterClosingTime"), "0.020000");
  EXPECT_EQ(EdfValue(header, "QuillbayFilterString"), "UV");
  EXPECT_EQ(EdfValue(header, "QuillbayGratBlaze"), "1200");
  EXPECT_NE(header.find("\nQuillbayOutputSlitPresent = 0 ;\n"), std::string::npos);
  EXPECT_EQ(header.find("ImageType"), std::string::npos);  // an image only

  // The groups in their order, each after the line feed that opens it.
  const std::size_t frameTime = header.find("\nFilename ");
  const std::size_t calibration = header.find("\n\nXType ");
  const std::size_t geometry = header.find("\n\n;Informations on Image and Camera\nImageFormat ");
  const std::size_t subImage = header.find("\n\nSubImageFormat            = 1 1 4 1;\n");
  const std::size_t shutter = header.find("\nHorizontalBinning         = 1 ;\n\nShutterType ");
  const std::size_t spectrograph = header.find("\nQuillbayIsActive ");
  EXPECT_LT(frameTime, calibration);
  EXPECT_LT(calibration, geometry);
  EXPECT_LT(geometry, subImage);
  EXPECT_LT(subImage, shutter);
  EXPECT_LT(shutter, spectrograph);
  // find() gives npos, the largest value, for a group that is missing. In any place but the last
  // that breaks one of the comparisons above; the last would pass as the greater one, so it needs
  // this check.
  EXPECT_NE(spectrograph, std::string::npos);
}

TEST(EdfWriterTest, TextValuesCannotBreakTheHeader) {
  const SubImage areas[] = {{1, 1, 4, 1, 1, 1}};
  TGundleImage image({1, 1, 4, 1}, areas, 1, false, true);
  // A semicolon ends a value and braces and line ends mark a block, so each of them is written as
  // one blank; the brace and line feed before d become two.
  image.SetHeadModel("a;b{c}\nd\re");
  image.UserText = TUserText::FromComment("end}\n{ ;");
  const std::string file = OneFile(image);
  const auto blocks = SplitEdf(file);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(EdfValue(blocks[0].header, "HeadModel"), "a b c  d e");
  // The five characters after "end" turn to blanks, or are one already, and EdfValue drops just
  // the one blank before the semicolon.
  EXPECT_EQ(EdfValue(blocks[0].header, "UserText"), "end" + std::string(5, ' '));
  EXPECT_EQ(blocks[0].dataStart % 1024, 0u);
}

TEST(EdfWriterTest, FramePathReplacesOnlyTheExtensionOfTheFileName) {
  struct Case {
    const char* path;
    std::int32_t frame;
    const char* expected;
  };
  // The number has at least four digits and grows past that, as 12345 shows. The last dot after
  // the last slash or backslash starts the extension, and a name without one still ends in .edf.
  const Case cases[] = {
      {"C:\\data\\run.edf", 1, "C:\\data\\run_0001.edf"},
      {"C:\\data\\run.edf", 3, "C:\\data\\run_0003.edf"},
      {"run", 2, "run_0002.edf"},
      {"C:\\data.v2\\run", 1, "C:\\data.v2\\run_0001.edf"},  // the dot of a folder stays
      {"/tmp/a.b.edf", 1, "/tmp/a.b_0001.edf"},
      {"run.edf", 12345, "run_12345.edf"},
  };
  for (const Case& c : cases) EXPECT_EQ(EdfFramePath(c.path, c.frame), c.expected) << c.path;
}

}  // namespace
}  // namespace tarvo
