// The clipboard: a bitmap file put on it reads back as its picture, and a
// file that is no bitmap leaves it as it was. On Windows (Wine) these are the
// system's own calls.
#include "platform/clipboard.h"

#include "platform/small_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::platform {
namespace {

TEST_F(ClipboardTest, ABitmapFileReadsBackAsItsPictureTopRowFirst) {
  const std::string path = Write("small.bmp", SmallBitmap());
  {
    std::optional<Clipboard> clipboard = Clipboard::Open();
    ASSERT_TRUE(clipboard);
    ASSERT_TRUE(clipboard->SetBitmapFromFile(path));
  }
  std::optional<Clipboard> clipboard = Clipboard::Open();
  ASSERT_TRUE(clipboard);
  std::optional<ClipboardBitmap> bitmap = clipboard->GetBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->height, 2);
  EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{0x405080, 0x405080, 0xFF0000,  //
                                                        0xFF0000, 0x00FF00, 0x405080}));
}

TEST_F(ClipboardTest, AFileThatIsNoBitmapLeavesTheClipboardAsItWas) {
  const std::string good = Write("small.bmp", SmallBitmap());
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'};
  std::optional<Clipboard> clipboard = Clipboard::Open();
  ASSERT_TRUE(clipboard);
  ASSERT_TRUE(clipboard->SetBitmapFromFile(good));
  EXPECT_FALSE(clipboard->SetBitmapFromFile(Write("text.bmp", text)));
  EXPECT_FALSE(clipboard->SetBitmapFromFile((dir_ / "absent.bmp").string()));
  std::optional<ClipboardBitmap> bitmap = clipboard->GetBitmap();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width, 3);
  EXPECT_EQ(bitmap->pixels.at(2), 0xFF0000u);
}

}  // namespace
}  // namespace tarvo::platform
