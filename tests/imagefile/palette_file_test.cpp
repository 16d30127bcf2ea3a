// The palette text file: the colours it gives, where they run out, and what
// a file without numbers, with junk or with huge numbers gives.
#include "imagefile/palette_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_dir.h"

namespace tarvo {
namespace {

// Valid for i in 0..255, which the callers keep to; the cast would wrap 256 round to black.
PaletteColour Grey(int i) {
  const auto level = static_cast<std::uint8_t>(i);
  return {level, level, level};
}

Palette FromText(const std::string& text) {
  std::istringstream stream(text);
  return ReadPalette(stream);
}

TEST(PaletteFile, TenColoursFillTheirEntriesTheNextRepeatsTheLastAndTheRestAreGrey) {
  for (const char* ending : {"\n", ""}) {
    std::string text;
    for (int i = 0; i < 10; ++i)
      text += std::to_string(i) + " " + std::to_string(100 + i) + "\t200\n";
    // Each row ends in a newline, so the last one is dropped here and put back by the first ending
    // only. With the empty ending the final 200 stops at the end of the text and must still
    // complete its colour.
    text.pop_back();
    text += ending;
    const Palette palette = FromText(text);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(
          palette[static_cast<std::size_t>(i)],
          (PaletteColour{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i), 200}))
          << i;
    }
    // Entry 10 is {9, 109, 200} again, not Grey(10), so the ramp starts one entry after the last
    // colour read.
    EXPECT_EQ(palette[10], palette[9]);
    for (int i = 11; i < 256; ++i) EXPECT_EQ(palette[static_cast<std::size_t>(i)], Grey(i)) << i;
  }
}

TEST(PaletteFile, TextsWithoutAFullColourGiveWhatTheyHoldThenGrey) {
  struct Case {
    const char* text;
    PaletteColour entry0;
    PaletteColour entry1;
    PaletteColour entry2;
  };
  // A colour cut short is dropped whole: in the fourth case 4 and 5 are lost at the x, and entry 1
  // repeats {1, 2, 3}. Without a first colour there is nothing to repeat, so the ramp starts at
  // entry 0.
  const Case cases[] = {
      {"", Grey(0), Grey(1), Grey(2)},  // no number at all: the grey ramp
      {"   \n\n", Grey(0), Grey(1), Grey(2)},
      {"1 2", Grey(0), Grey(1), Grey(2)},                     // no whole colour
      {"1 2 3\n4 5 x 7 8 9", {1, 2, 3}, {1, 2, 3}, Grey(2)},  // junk ends the colours
      {"1 2 3 -4 5 6", {1, 2, 3}, {1, 2, 3}, Grey(2)},        // numbers are unsigned
  };
  for (const Case& c : cases) {
    const Palette palette = FromText(c.text);
    EXPECT_EQ(palette[0], c.entry0) << c.text;
    EXPECT_EQ(palette[1], c.entry1) << c.text;
    EXPECT_EQ(palette[2], c.entry2) << c.text;
    EXPECT_EQ(palette[255], Grey(255)) << c.text;
  }
}

TEST(PaletteFile, ValuesKeepTheirLowEightBitsHoweverLong) {
  // 300 = 256 + 44; 10^20 - 1 leaves 255, as 10^20 is a multiple of 256.
  const Palette palette = FromText("256 300 99999999999999999999\r\n0 0 0");
  EXPECT_EQ(palette[0], (PaletteColour{0, 44, 255}));
  // Black here is neither Grey(1) nor a repeat of entry 0, so the second colour was read across
  // the carriage return.
  EXPECT_EQ(palette[1], (PaletteColour{0, 0, 0}));
}

TEST(PaletteFile, ReadsNoMoreThan256Colours) {
  std::string text;
  // The 300 rows exceed the 256 entries by 44, which leaves no entry for a grey tail.
  for (int i = 0; i < 300; ++i) text += "7 8 9\n";
  const Palette palette = FromText(text);
  for (const PaletteColour& colour : palette) EXPECT_EQ(colour, (PaletteColour{7, 8, 9}));
}

TEST(PaletteFile, AMissingFileGivesNothingAndAFileItsColours) {
  const test::ScratchDir dir;
  EXPECT_FALSE(ReadPaletteFile((dir / "absent.pal").string()));
  const std::filesystem::path path = dir / "two.pal";
  // The unnamed stream closes at the end of this statement, so the text is on disk before the file
  // is read.
  std::ofstream(path) << "255 0 0\n0 255 0\n";
  const std::optional<Palette> palette = ReadPaletteFile(path.string());
  ASSERT_TRUE(palette);
  EXPECT_EQ((*palette)[0], (PaletteColour{255, 0, 0}));
  EXPECT_EQ((*palette)[1], (PaletteColour{0, 255, 0}));
  EXPECT_EQ((*palette)[2], (PaletteColour{0, 255, 0}));
  EXPECT_EQ((*palette)[3], Grey(3));
}

}  // namespace
}  // namespace tarvo
