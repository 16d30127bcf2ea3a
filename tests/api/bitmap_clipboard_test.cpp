// Frame 1 of an acquisition onto the clipboard, through its bitmap file, on
// the system's own clipboard under Windows (Wine) and on the stand-in
// elsewhere: the picture that reads back, and what a file that cannot be
// written leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "api/save_bitmaps.h"
#include "platform/clipboard.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

class BitmapClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tarvo_bitmap_clipboard_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Two frames of a 3 x 2 area. Frame 1 spans 0..25, so its scale is 200 / 26
  // indices a count; frame 2 lies far above it.
  BitmapFrames Frames() {
    frames_.area = SubImage{1, 2, 3, 1, 1, 1};
    frames_.pixelsPerFrame = 6;
    frames_.frames = 2;
    frames_.acquired = values_;
    return frames_;
  }

  const std::vector<std::int32_t> values_ = {0, 5, 10, 15, 20, 25, 900, 900, 900, 900, 900, 900};
  BitmapFrames frames_;
  fs::path dir_;
};

std::uint32_t Grey(std::uint32_t index) { return index * 0x010101u; }

TEST_F(BitmapClipboard, FrameOneReadsBackFromTheClipboardTopRowFirst) {
  const std::string path = (dir_ / "x.bmp").string();
  ASSERT_EQ(CopyBitmapToClipboard(Frames(), GreyPalette(), path), ST_SUCCESS);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir_ / "x000.bmp"));

  std::optional<platform::Clipboard> clipboard = platform::Clipboard::Open();
  ASSERT_TRUE(clipboard);
  const std::optional<platform::ClipboardBitmap> bitmap = clipboard->GetBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->height, 2);
  // v x 7.6923 + 28: 15 -> 143, 20 -> 181, 25 -> 220; 0 -> 28, 5 -> 66, 10 -> 104.
  EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{Grey(143), Grey(181), Grey(220),  //
                                                        Grey(28), Grey(66), Grey(104)}));
}

TEST_F(BitmapClipboard, AFileThatCannotBeWrittenLeavesTheClipboardAsItWas) {
  Palette red = GreyPalette();
  for (PaletteColour& colour : red) colour = {255, 0, 0};
  ASSERT_EQ(CopyBitmapToClipboard(Frames(), red, (dir_ / "x.bmp").string()), ST_SUCCESS);

  EXPECT_EQ(CopyBitmapToClipboard(Frames(), GreyPalette(), (dir_ / "absent" / "x.bmp").string()),
            ST_ARG1_INVALID);
  std::optional<platform::Clipboard> clipboard = platform::Clipboard::Open();
  ASSERT_TRUE(clipboard);
  const std::optional<platform::ClipboardBitmap> bitmap = clipboard->GetBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->pixels.at(0), 0xFF0000u);
}

}  // namespace
}  // namespace tarvo
