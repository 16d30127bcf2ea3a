// Spool files: their names and their bytes in each format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/camera_records.h"
#include "device/spool_files.h"

namespace tarvo::test {
namespace {

// Any directory left by an earlier run is deleted first, so a file found afterwards was written
// since this call. A second call with the same name wipes what the first one's user wrote, so
// tests that run side by side need different names.
std::filesystem::path FreshDirectory(const char* name) {
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tarvo_spool" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Reads through stream buffer iterators, which skip no whitespace bytes. A file that is missing
// gives an empty vector, so a comparison with expected bytes fails instead of stopping the test.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(SpoolFileNameTest, TheImageNumberFollowsTheStemWithoutPadding) {
  EXPECT_EQ(SpoolFileName("C:\\run\\img", 12), "C:\\run\\img12.dat");
  EXPECT_EQ(SpoolFileName("a", 1), "a1.dat");
}

struct FormatCase {
  std::int32_t format;
  std::vector<std::uint8_t> bytes;
};

class SpoolFormatBytesTest : public ::testing::TestWithParam<FormatCase> {};

// The pixels 65538, -1, 0 and -2^31, as each format writes them (little-endian;
// 65538.0f is 0x47800100, -1.0f 0xBF800000, -2^31 as a float 0xCF000000).
TEST_P(SpoolFormatBytesTest, EachFormatWritesThePixelsAsItSays) {
  // Each case empties the same directory again, so the bytes compared are not those of the case
  // before.
  const std::filesystem::path dir = FreshDirectory("formats");
  const std::vector<std::uint32_t> pixels{0x00010002, 0xFFFFFFFF, 0, 0x80000000};
  ASSERT_EQ(SpoolImageToFile((dir / "img").string(), 3, pixels, GetParam().format), ST_SUCCESS);
  EXPECT_EQ(FileBytes(dir / "img3.dat"), GetParam().bytes);
}

// The 16-bit format keeps the low half of each pixel: 65538 (0x00010002) becomes 2 and -2^31
// becomes 0. Format 7 is none of the named ones; it still gives a file, with two zero bytes for
// each of the four pixels.
INSTANTIATE_TEST_SUITE_P(
    Formats, SpoolFormatBytesTest,
    ::testing::Values(FormatCase{kSpool32BitIntegers,
                                 {0x02, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0x80}},
                      FormatCase{kSpool16BitWords,
                                 {0x02, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
                      FormatCase{kSpool32BitFloats,
                                 {0x00, 0x01, 0x80, 0x47, 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0x00, 0xCF}},
                      FormatCase{7, std::vector<std::uint8_t>(8, 0)}));

TEST(SpoolImageToFileTest, AThousandWordImageIn16BitWordsTakesTwoThousandBytes) {
  const std::filesystem::path dir = FreshDirectory("size");
  const std::vector<std::uint32_t> pixels(1000, 0x12345678);
  ASSERT_EQ(SpoolImageToFile((dir / "a").string(), 1, pixels, kSpool16BitWords), ST_SUCCESS);
  EXPECT_EQ(std::filesystem::file_size(dir / "a1.dat"), 2000u);
}

TEST(SpoolImageToFileTest, AFileThatCannotBeCreatedAnswersZero) {
  const std::filesystem::path dir = FreshDirectory("unwritable");
  const std::vector<std::uint32_t> pixels(4, 1);
  // FreshDirectory makes only the directory itself, so the missing parents "no" and "such" are
  // what keep the file from being created.
  EXPECT_EQ(SpoolImageToFile((dir / "no" / "such" / "img").string(), 1, pixels, 1),
            kSpoolFileNotWritten);
}

// Spooling writes each waiting image once, from its ring slot, and counts it.
TEST(WritePendingSpoolFilesTest, EachImageDoneIsWrittenOnceFromItsRingSlot) {
  const std::filesystem::path dir = FreshDirectory("pending");
  std::vector<std::uint32_t> ring{11, 12, 21, 22};  // two slots of two words
  CameraRecords records;
  records.Ring.RingBuffer = ring.data();
  records.Ring.RingImages = 2;
  records.Ring.ImageWords = 2;
  // Three images go through two slots, so image 3 wraps round to slot (3 - 1) mod 2 = 0.
  records.Notification.AcquisitionMode = 3;
  records.Notification.NumberImages = 3;
  records.Spool.Stem = (dir / "s").string();
  records.Spool.SpoolFormat = kSpool16BitWords;

  // ImagesDone rises by one before each call, so just one image is waiting each time and its slot
  // is written out before the ring comes round to it.
  records.Notification.ImagesDone = 1;
  EXPECT_EQ(WritePendingSpoolFiles(records), ST_SUCCESS);
  records.Notification.ImagesDone = 2;
  EXPECT_EQ(WritePendingSpoolFiles(records), ST_SUCCESS);
  // Slot 0 is reused only after image 1 is in its file. If a later call wrote image 1 again,
  // s1.dat would hold 31 and 32 and the check below would fail.
  ring[0] = 31;  // image 3 in slot 0
  ring[1] = 32;
  records.Notification.ImagesDone = 3;
  EXPECT_EQ(WritePendingSpoolFiles(records), ST_SUCCESS);

  EXPECT_EQ(FileBytes(dir / "s1.dat"), (std::vector<std::uint8_t>{11, 0, 12, 0}));
  EXPECT_EQ(FileBytes(dir / "s2.dat"), (std::vector<std::uint8_t>{21, 0, 22, 0}));
  EXPECT_EQ(FileBytes(dir / "s3.dat"), (std::vector<std::uint8_t>{31, 0, 32, 0}));
  EXPECT_EQ(records.Spool.ImagesSpooled, 3u);
  EXPECT_EQ(records.Spool.SpoolFailed, 0);
}

TEST(WritePendingSpoolFilesTest, ImagesTheRingMayHaveOverwrittenFailTheSpoolButAreWritten) {
  const std::filesystem::path dir = FreshDirectory("overflow");
  std::vector<std::uint32_t> ring{1, 2};
  CameraRecords records;
  records.Ring.RingBuffer = ring.data();
  records.Ring.RingImages = 2;
  records.Ring.ImageWords = 1;
  records.Notification.AcquisitionMode = 5;  // more images always coming
  records.Notification.NumberImages = 2;
  // Both images are waiting at once and fill the ring. As mode 5 goes on acquiring, image 3 could
  // land in slot 0 before image 1 is written, so the spool is marked as failed although both files
  // are written and counted.
  records.Notification.ImagesDone = 2;
  records.Spool.Stem = (dir / "s").string();

  WritePendingSpoolFiles(records);
  EXPECT_EQ(records.Spool.SpoolFailed, 1);
  EXPECT_EQ(records.Spool.ImagesSpooled, 2u);
  EXPECT_TRUE(std::filesystem::exists(dir / "s2.dat"));
}

}  // namespace
}  // namespace tarvo::test
