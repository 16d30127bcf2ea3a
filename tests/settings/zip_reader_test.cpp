#include "settings/zip_reader.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "settings/builtin_archive.h"
#include "settings/config_archive.h"
#include "settings/zip_fixtures.h"

namespace tarvo {
namespace {

using test::ZipFixture;

// The contents that make_zip_fixtures.py gives its members.
const std::string kLongName =
    "a_member_whose_name_is_longer_than_eighty_characters_" + std::string(60, 'x') + ".txt";

std::string Repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::string ShortText() { return Repeated("The quick brown fox jumps over the lazy dog.\n", 10); }

std::string LargeText() {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += fmt::format("line {:06d} {}\n", i, (i * 7919) % 10007);
  return text;
}

std::string ReadAll(std::istream& in) {
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArchiveMemberTest, MembersAreFoundByFileNameWithoutRegardToCase) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"first.cof", Repeated("first member\n", 3)},   // first entry: no skip
      {"C:\\configs\\Master.TXT", LargeText()},       // last entry, after "Master.txt.bak"
      {"/opt/camera/FIRMWARE.HEX", ":00000001FF\n"},  // an entry with an extra field
      {"pci\\" + kLongName, "after the long name\n"},
  };
  for (const Case& c : cases) {
    const auto stream = ExtractArchiveMember(ZipFixture("walk"), c.path);
    ASSERT_NE(stream, nullptr) << c.path;
    EXPECT_EQ(ReadAll(*stream), c.expected) << c.path;
  }
  EXPECT_EQ(ExtractArchiveMember(ZipFixture("walk"), "master.tx"), nullptr);
  EXPECT_EQ(ExtractArchiveMember(ZipFixture("walk"), "C:\\configs\\"), nullptr);
}

TEST(ArchiveMemberTest, UnusableMembersGiveCodesAndNoStream) {
  struct Case {
    const char* fixture;
    ZipResult expected;
  };
  const Case cases[] = {
      {"walk", ZipResult::kNotFound},  // asked for member.txt, which it lacks
      {"length_plus_one", ZipResult::kLengthMismatch},
      {"length_minus_one", ZipResult::kLengthMismatch},
      {"length_huge", ZipResult::kLengthMismatch},
      {"bad_crc", ZipResult::kMemberDamaged},
      {"stored", ZipResult::kUnsupportedMethod},
      {"version_63", ZipResult::kVersionTooNew},
  };
  for (const Case& c : cases) {
    std::string contents = "left over";
    EXPECT_EQ(TZipReader(ZipFixture(c.fixture)).Extract("member.txt", contents), c.expected)
        << c.fixture;
    EXPECT_TRUE(contents.empty()) << c.fixture;
    EXPECT_EQ(ExtractArchiveMember(ZipFixture(c.fixture), "member.txt"), nullptr) << c.fixture;
  }
  std::string contents;
  EXPECT_EQ(TZipReader(ZipFixture("single")).Extract("MEMBER.txt", contents), ZipResult::kSuccess);
  EXPECT_EQ(contents, ShortText());
}

// Whatever an archive holds, the reader answers a code and hands out nothing
// but a member's true contents.
void ExpectTrueContentsOrFailure(std::span<const std::uint8_t> archive, const std::string& member,
                                 const std::string& expected, const std::string& what) {
  std::string contents;
  const ZipResult result = TZipReader(archive).Extract(member, contents);
  if (result == ZipResult::kSuccess) {
    EXPECT_EQ(contents, expected) << what;
  } else {
    EXPECT_TRUE(contents.empty()) << what;
  }
}

TEST(ArchiveMemberTest, CutShortArchivesEndInACode) {
  const auto single = ZipFixture("single");
  for (std::size_t length = 0; length < single.size(); ++length) {
    ExpectTrueContentsOrFailure(single.first(length), "member.txt", ShortText(),
                                fmt::format("cut at {}", length));
  }
  // The header and name are whole, the deflate data is cut off.
  std::string contents;
  EXPECT_EQ(TZipReader(single.first(30 + 10)).Extract("member.txt", contents),
            ZipResult::kArchiveDamaged);
  const auto walk = ZipFixture("walk");
  const std::string large = LargeText();
  for (std::size_t length = 0; length < walk.size(); length += 997) {
    ExpectTrueContentsOrFailure(walk.first(length), "master.txt", large,
                                fmt::format("cut at {}", length));
  }
}

TEST(ArchiveMemberTest, DamagedArchivesNeverHandOutWrongBytes) {
  const auto walk = ZipFixture("walk");
  const std::string large = LargeText();
  std::mt19937 random(20240611);
  for (int round = 0; round < 150; ++round) {
    std::vector<std::uint8_t> damaged(walk.begin(), walk.end());
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] ^= 1u << (random() % 8);
    const std::string what = fmt::format("round {}", round);
    ExpectTrueContentsOrFailure(damaged, "master.txt", large, what);
    ExpectTrueContentsOrFailure(damaged, "firmware.hex", ":00000001FF\n", what);
  }
}

// A local header with the given sizes and name length and no name bytes.
std::vector<std::uint8_t> Header(std::uint32_t compressed, std::uint16_t nameLength) {
  std::vector<std::uint8_t> header(30, 0);
  const auto put32 = [&header](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put32(0, 0x04034B50);
  header[8] = 8;  // deflate
  put32(18, compressed);
  header[26] = static_cast<std::uint8_t>(nameLength);
  header[27] = static_cast<std::uint8_t>(nameLength >> 8);
  return header;
}

TEST(ArchiveMemberTest, GarbageHeadersEndTheWalkWithACode) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> archive;
    ZipResult expected;
  };
  std::vector<std::uint8_t> zeroSizes;
  for (int i = 0; i < 1000; ++i) {
    const auto header = Header(0, 0);
    zeroSizes.insert(zeroSizes.end(), header.begin(), header.end());
  }
  std::vector<std::uint8_t> zeroSizesThenJunk = zeroSizes;
  zeroSizesThenJunk.insert(zeroSizesThenJunk.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<std::uint8_t> oversized = Header(0xFFFFFFFF, 0);
  oversized.resize(200, 0xAB);
  const Case cases[] = {
      {"empty", {}, ZipResult::kArchiveDamaged},
      {"no signature", std::vector<std::uint8_t>(64, 0x55), ZipResult::kNotFound},
      {"zero sizes to the end", zeroSizes, ZipResult::kArchiveDamaged},
      {"zero sizes then junk", zeroSizesThenJunk, ZipResult::kNotFound},
      {"data past the end", oversized, ZipResult::kArchiveDamaged},
      {"name past the end", Header(0, 0xFFFF), ZipResult::kArchiveDamaged},
  };
  for (const Case& c : cases) {
    std::string contents;
    EXPECT_EQ(TZipReader(c.archive).Extract("member.txt", contents), c.expected) << c.what;
  }
}

TEST(BuiltinArchiveTest, EmptyArchiveGivesNoStream) {
  std::string contents;
  EXPECT_EQ(TZipReader(BuiltinArchiveBytes()).Extract("master.txt", contents),
            ZipResult::kNotFound);
  EXPECT_EQ(ExtractConfigFile("C:\\cameras\\master.txt"), nullptr);
}

}  // namespace
}  // namespace tarvo
