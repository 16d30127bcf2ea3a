// What only the POSIX stand-in of the clipboard shows: it is open to one
// holder at a time, and bitmap files that are cut short or whose headers
// claim more than the file holds fail to load, without reading past the file
// or making what the header claims.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/clipboard.h"
#include "platform/small_bitmap.h"

namespace tarvo::platform {
namespace {

TEST(ClipboardStandIn, WhileAnotherThreadHoldsItOpenItCannotBeOpened) {
  std::promise<void> opened;
  std::promise<void> release;
  std::thread holder([&] {
    std::optional<Clipboard> held = Clipboard::Open();
    opened.set_value();
    release.get_future().wait();
  });
  opened.get_future().wait();
  EXPECT_FALSE(Clipboard::Open());
  release.set_value();
  holder.join();
  EXPECT_TRUE(Clipboard::Open());
}

void Patch(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST_F(ClipboardTest, CutOrLyingBitmapsDoNotLoad) {
  struct Case {
    const char* what;
    std::size_t at;  // 0: cut the file to `value` bytes instead
    std::uint32_t value;
    int width;
  };
  const Case cases[] = {
      {"rows cut off", 0, 1080, 0},
      {"headers cut off", 0, 40, 0},
      {"a huge width", 18, 0x7FFFFFFF, 4},
      {"a huge height", 22, 0x7FFFFFFF, 4},
      {"the most negative height", 22, 0x80000000u, 4},
      {"pixels past the end", 10, 0xFFFFFFF0u, 4},
      {"an information header past the end", 14, 0xFFFFFF00u, 4},
      {"more than 256 colours", 46, 257, 4},
      {"24 bits a pixel", 28, 24, 2},
      {"compressed", 30, 1, 4},
  };
  std::optional<Clipboard> clipboard = Clipboard::Open();
  ASSERT_TRUE(clipboard);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = SmallBitmap();
    if (c.at == 0) {
      bytes.resize(c.value);
    } else {
      Patch(bytes, c.at, c.value, c.width);
    }
    EXPECT_FALSE(clipboard->SetBitmapFromFile(Write("bad.bmp", bytes))) << c.what;
  }
}

TEST_F(ClipboardTest, ATopDownBitmapLoadsItsRowsInStoredOrder) {
  std::vector<std::uint8_t> bytes = SmallBitmap();
  Patch(bytes, 22, static_cast<std::uint32_t>(-2), 4);
  std::optional<Clipboard> clipboard = Clipboard::Open();
  ASSERT_TRUE(clipboard);
  ASSERT_TRUE(clipboard->SetBitmapFromFile(Write("top_down.bmp", bytes)));
  EXPECT_EQ(clipboard->GetBitmap()->pixels,
            (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x405080,  //
                                        0x405080, 0x405080, 0xFF0000}));
}

}  // namespace
}  // namespace tarvo::platform
