// Intel HEX firmware files: where their bytes go and which files are refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "device/intel_hex.h"

namespace tarvo::test {
namespace {

// Feeds HEX texts built in memory to ParseIntelHex and checks the FirmwareImage it fills. The
// result is the number of data bytes placed, or -1 for a refused file. Accepted files are checked
// by their bytes at absolute addresses and, where joining matters, by the segment table. Record
// makes the data lines and kEnd supplies the end record that a complete file needs.
constexpr char kEnd[] = ":00000001FF\n";

std::int64_t Parse(const std::string& text, FirmwareImage& image, bool loose = false) {
  std::istringstream in(text);
  return ParseIntelHex(in, image, loose);
}

// A data record of `count` bytes 0, 1, 2, ... at `address` (checksum field 00).
std::string Record(std::uint32_t address, std::uint32_t count) {
  static const char* digits = "0123456789ABCDEF";
  std::string line = ":";
  // Writes a fixed number of digits, highest first, so leading zeros stay: 0x110 at width 4 gives
  // 0110.
  auto hex = [&](std::uint32_t value, int width) {
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
      line += digits[(value >> shift) & 0xF];
  };
  hex(count, 2);
  hex(address, 4);
  hex(0, 2);
  for (std::uint32_t i = 0; i < count; ++i) hex(i & 0xFF, 2);
  line += "00\n";
  return line;
}

TEST(IntelHex, PutsDataAtItsAddressWithoutCheckingTheChecksum) {
  FirmwareImage image;
  // A wrong checksum (00 instead of 0x?) is taken as it stands.
  EXPECT_EQ(Parse(":03003000A1B2C300\r\n" + std::string(kEnd), image), 3);
  EXPECT_EQ(image.bytes[0x30], 0xA1);
  EXPECT_EQ(image.bytes[0x31], 0xB2);
  EXPECT_EQ(image.bytes[0x32], 0xC3);
  EXPECT_EQ(image.bytes[0x33], 0x00);
  ASSERT_EQ(image.segments.size(), 1u);
  EXPECT_EQ(image.segments[0].address, 0x30u);
  EXPECT_EQ(image.segments[0].length, 3u);
}

TEST(IntelHex, JoinsRecordsThatFollowOnIntoSegmentsOfAtMost4096Bytes) {
  FirmwareImage image;
  // The second record starts at 0x100 + 16 = 0x110, right where the first ends, so the two become
  // one segment of 32 bytes. The gap before 0x400 forces a new one.
  std::string text = Record(0x100, 16) + Record(0x110, 16) + Record(0x400, 8);
  // 0x1000 .. 0x1FFF fill one segment exactly; the next record opens another.
  for (std::uint32_t a = 0x1000; a < 0x2010; a += 16) text += Record(a, 16);
  // The loop adds 257 records of 16 bytes: 256 fill 0x1000 to 0x1FFF, and the last, at 0x2000,
  // follows on directly but would exceed 4096.
  EXPECT_EQ(Parse(text + kEnd, image), 32 + 8 + 4096 + 16);
  ASSERT_EQ(image.segments.size(), 4u);
  EXPECT_EQ(image.segments[0].address, 0x100u);
  EXPECT_EQ(image.segments[0].length, 32u);
  EXPECT_EQ(image.segments[1].address, 0x400u);
  EXPECT_EQ(image.segments[2].address, 0x1000u);
  EXPECT_EQ(image.segments[2].length, 4096u);
  EXPECT_EQ(image.segments[3].address, 0x2000u);
  EXPECT_EQ(image.segments[3].length, 16u);
  EXPECT_EQ(image.bytes[0x11F], 15);
}

TEST(IntelHex, ReadsTheLooseFormWithBlanksBetweenFields) {
  // Blanks are accepted with the loose flag on or off, with the same result.
  for (bool loose : {false, true}) {
    FirmwareImage image;
    EXPECT_EQ(Parse(": 02 0010 00 BEEF 00\n: 00 0000 01 FF\n", image, loose), 2);
    EXPECT_EQ(image.bytes[0x10], 0xBE);
    EXPECT_EQ(image.bytes[0x11], 0xEF);
  }
}

// Records of other types, and extended addresses of 0, change nothing.
TEST(IntelHex, SkipsRecordsThatPlaceNoData) {
  FirmwareImage image;
  // Only the third record holds data, one byte at address 5, hence the result of 1.
  EXPECT_EQ(
      Parse(":020000020000FC\n:0400000300000000F9\n:0100050042B8\n" + std::string(kEnd), image), 1);
  EXPECT_EQ(image.bytes[5], 0x42);
}

TEST(IntelHex, RefusesFilesThatMustNotBeDownloaded) {
  // Every text but the first has its end record, so a missing end can't be what gets it refused.
  // In the 64 KiB case the data starts inside and runs over: 0xFFF8 + 16 is 0x10008, 8 bytes too
  // far.
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"no end record", Record(0, 4)},
      {"a line that is not a record", Record(0, 4) + "garbage\n" + kEnd},
      {"a blank line", Record(0, 4) + "\n" + kEnd},
      {"a field that is not hex", ":0300300041G2C300\n" + std::string(kEnd)},
      {"data shorter than its count", ":04003000A1B2\n" + std::string(kEnd)},
      {"data beyond 64 KiB", Record(0xFFF8, 16) + kEnd},
      {"an extended segment address", ":020000021000EC\n" + Record(0, 4) + kEnd},
      {"an extended linear address", ":020000040001F9\n" + Record(0, 4) + kEnd},
  };
  for (const auto& c : cases) {
    FirmwareImage image;
    EXPECT_EQ(Parse(c.text, image), -1) << c.why;
  }
}

TEST(IntelHex, RefusesMoreSegmentsThanTheTableHolds) {
  std::string text;
  // The `<=` makes one record more than the table holds. Single bytes 8 apart leave gaps, so no
  // two of them join.
  for (std::uint32_t i = 0; i <= kMaxHexSegments; ++i) text += Record(i * 8, 1);
  FirmwareImage image;
  EXPECT_EQ(Parse(text + kEnd, image), -1);
}

TEST(IntelHex, AStreamAlreadyInErrorReadsNothing) {
  std::istringstream in(kEnd);
  in.setstate(std::ios::failbit);
  FirmwareImage image;
  // The result is 0, not -1: a stream that can't be read counts as no data rather than as a
  // refused file.
  EXPECT_EQ(ParseIntelHex(in, image), 0);
}

}  // namespace
}  // namespace tarvo::test
