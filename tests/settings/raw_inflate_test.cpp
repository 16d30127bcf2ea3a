/*
 * Checks the unpacking of raw deflate data and the block format built around compressed data. A
 * block is two 4-byte lengths, low byte first, followed by the compressed bytes. The tests write a
 * block, check its header, read it back, and then damage copies of it to see that the reader
 * refuses them.
 */
#include "settings/raw_inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "settings/compressed_block.h"
#include "settings/zip_fixtures.h"

namespace tarvo {
namespace {

std::string ShortText() {
  std::string text;
  // Ten lines of 45 bytes, 450 in all. The stored fixture unpacks to exactly this text, so the two
  // must change together.
  for (int i = 0; i < 10; ++i) text += "The quick brown fox jumps over the lazy dog.\n";
  return text;
}

TEST(RawUncompressTest, ReportsZlibCodesForEachOutcome) {
  const auto deflated = test::ZipFixture("raw_short_text");  // written by Python's zlib
  // The first three bits of 0xFF name a block type that deflate reserves, so the data is bad from
  // the start.
  const std::vector<std::uint8_t> garbage(40, 0xFF);
  struct Case {
    const char* what;
    std::span<const std::uint8_t> source;
    std::size_t room;
    int expected;
  };
  const std::size_t length = ShortText().size();
  const Case cases[] = {
      {"whole", deflated, length, Z_OK},
      {"more room than needed", deflated, length + 10, Z_OK},
      {"one byte short of room", deflated, length - 1, Z_BUF_ERROR},
      {"input cut short", deflated.first(deflated.size() - 4), length, Z_DATA_ERROR},
      {"no input", deflated.first(0), length, Z_DATA_ERROR},
      {"garbage", garbage, length, Z_DATA_ERROR},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out(c.room);
    std::size_t produced = 0;
    // Too little room and bad or missing input give different codes, so a caller can tell them
    // apart.
    EXPECT_EQ(RawUncompress(out, c.source, produced), c.expected) << c.what;
    if (c.expected == Z_OK) {
      // With ten bytes to spare the buffer is longer than the text, so only the produced bytes are
      // compared.
      EXPECT_EQ(std::string(out.begin(), out.begin() + produced), ShortText()) << c.what;
    }
  }
}

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Goes from the highest byte down: 10 27 00 00 in hex gives 0x2710 = 10000. Without the cast a
  // byte above 127 could be negative and set all the upper bits.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

TEST(CompressedBlockTest, BlockStatesItsLengthsAndReadsBack) {
  std::string data;
  // The numbers repeat after 977 rows, which leaves enough repetition for the block to come out
  // smaller than the data.
  for (int i = 0; i < 5000; ++i) data += "row " + std::to_string(i * 31 % 977) + "\n";
  std::istringstream source(data);
  std::ostringstream block;
  ASSERT_TRUE(WriteCompressedBlock(source, block));
  const std::string bytes = block.str();
  ASSERT_GE(bytes.size(), 8u);
  // The first length counts the compressed bytes without the 8 bytes of the header; the second is
  // the unpacked size.
  EXPECT_EQ(U32At(bytes, 0), bytes.size() - 8);
  EXPECT_EQ(U32At(bytes, 4), data.size());
  EXPECT_LT(bytes.size(), data.size());

  std::istringstream in(bytes);
  std::ostringstream out;
  ASSERT_TRUE(ReadCompressedBlock(in, out));
  EXPECT_EQ(out.str(), data);
}

TEST(CompressedBlockTest, DamagedBlocksAreRefusedWithNothingWritten) {
  std::istringstream source(ShortText());
  std::ostringstream block;
  ASSERT_TRUE(WriteCompressedBlock(source, block));
  const std::string good = block.str();
  // Works on a copy and overwrites one length: at 0 the compressed one, at 4 the unpacked one.
  const auto withLength = [&good](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  const std::string cases[] = {
      good.substr(0, 6),                                                  // lengths cut short
      good.substr(0, good.size() - 1),                                    // data cut short
      withLength(4, static_cast<std::uint32_t>(ShortText().size() + 1)),  // claims one more byte
      withLength(4, 0xFFFFFFFF),                                          // claims 4 GiB
  };
  for (const std::string& bytes : cases) {
    std::istringstream in(bytes);
    std::ostringstream out;
    EXPECT_FALSE(ReadCompressedBlock(in, out));
    // The output must stay empty even when the fault shows only at the end, so the reader may not
    // write while it unpacks.
    EXPECT_TRUE(out.str().empty());
  }
}

}  // namespace
}  // namespace tarvo
