/*
 * Checks a frame cache that keeps a limited number of frames in memory slots and moves written
 * ones out to spool files. Fetching a frame holds its slot until the frame is released; a later
 * load may then reuse that slot, after saving its contents if they were written to. Most tests
 * load from a source whose pixels can be computed from the frame number, so a wrong frame or a
 * stale slot shows in the values. The last test reads a real raw file through an image object
 * instead.
 */
#include "imagefile/spool_handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "imagefile/image_data_set.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test's spool files.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    // There is a current test only while one runs, so this object has to be created inside a test
    // body.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path_ = fs::temp_directory_path() /
            ("tarvo_" + test + "_" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~ScratchDirectory() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor,
    // which would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // The cache appends the frame number and ".dat", so frame 11 spools to "frame11.dat" in this
  // directory.
  std::string Stem() const { return (path_ / "frame").string(); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Frame n holds n x 1000 + i at pixel i.
class NumberedFrames : public TFileImageAccess {
 public:
  // Frames count from 1: pixel 5 of frame 17 is 17005. The values used here are small enough for a
  // float to hold exactly.
  bool ReadImage(std::span<float> buffer, std::int32_t index) override {
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      buffer[i] = static_cast<float>(index * 1000 + static_cast<std::int32_t>(i));
    }
    return true;
  }
  std::string FileName() const override { return "frames.raw"; }
};

std::unique_ptr<SpoolHandler> CacheOfNumberedFrames(std::int32_t frames, std::uint32_t pixels,
                                                    std::int32_t budgetMB,
                                                    const std::string& stem) {
  auto cache = std::make_unique<SpoolHandler>(frames, pixels, budgetMB);
  cache->SetFileImageAccess(std::make_unique<NumberedFrames>());
  cache->MarkAllInDataFile();
  cache->SetSpoolStem(stem);
  return cache;
}

// A file that cannot be opened gives an empty vector, and trailing bytes short of a whole float
// are dropped.
std::vector<float> ReadFloats(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<float> values;
  float value = 0.0f;
  while (file.read(reinterpret_cast<char*>(&value), sizeof value)) values.push_back(value);
  return values;
}

// Frame 1 written and given back, frames 2..10 held: the next load can only
// reuse frame 1's slot.
void FillSlotsAroundDirtyFrameOne(SpoolHandler& cache) {
  std::span<float> first = cache.GetImageForWrite(1);
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(first.size(), 4u);
  std::fill(first.begin(), first.end(), 7.0f);
  cache.ReleaseImage(1);
  for (std::int32_t n = 2; n <= 10; ++n) ASSERT_FALSE(cache.GetImage(n).empty());
}

TEST(SpoolHandlerTest, SlotCountFollowsTheBudget) {
  struct Case {
    std::uint32_t pixels;
    std::int32_t budgetMB;
    std::int32_t slots;
  };
  // A pixel takes 4 bytes, so 1024 x 1024 pixels are 4 MB and 64 MB hold 16 frames. The count is
  // kept within 10..1000: 256 pixels in 1 MB would give 1024, and a 4 MB frame in 1 MB would give
  // none.
  for (const Case& c : {Case{1024 * 1024, 64, 16}, Case{256, 1, 1000}, Case{16, 1, 1000},
                        Case{1024 * 1024, 1, 10}, Case{16384, 1, 16}}) {
    EXPECT_EQ(SpoolHandler::PrimarySlotCount(c.pixels, c.budgetMB), c.slots)
        << c.pixels << " pixels, " << c.budgetMB << " MB";
  }
  // The 16 primary slots and as many again, although the data set has just four frames.
  EXPECT_EQ(SpoolHandler(4, 16384, 1).NumberSlots(), 32);
}

TEST(SpoolHandlerTest, SeventeenthFrameReusesTheFirstSlotRoundRobin) {
  auto cache = CacheOfNumberedFrames(17, 16384, 1, {});
  for (std::int32_t n = 1; n <= 17; ++n) {
    std::span<const float> frame = cache->GetImage(n);
    ASSERT_EQ(frame.size(), 16384u);
    EXPECT_FLOAT_EQ(frame[5], static_cast<float>(n * 1000 + 5));
    cache->ReleaseImage(n);
  }
  // Frames 1..16 took slots 0..15, so the search wraps to slot 0 and next starts at 1.
  EXPECT_EQ(cache->SlotOf(17), 0);
  EXPECT_EQ(cache->RoundRobinPosition(), 1);
  EXPECT_EQ(cache->Location(1), FrameLocation::kDataFile);  // clean: nothing written
  EXPECT_EQ(cache->Location(2), FrameLocation::kSlot);
}

TEST(SpoolHandlerTest, WrittenFrameReachesItsSpoolFileAndReadsBack) {
  const ScratchDirectory directory;
  auto cache = CacheOfNumberedFrames(20, 4, 0, directory.Stem());
  ASSERT_EQ(cache->PrimarySlots(), 10);
  FillSlotsAroundDirtyFrameOne(*cache);
  ASSERT_FALSE(cache->GetImage(11).empty());
  EXPECT_EQ(cache->SlotOf(11), 0);
  EXPECT_EQ(cache->Location(1), FrameLocation::kSpoolFile);
  EXPECT_EQ(ReadFloats(directory.Stem() + "1.dat"), (std::vector<float>{7, 7, 7, 7}));

  // Frees slots so that frame 1 can be loaded again.
  for (std::int32_t n = 2; n <= 11; ++n) cache->ReleaseImage(n);
  std::span<const float> again = cache->GetImage(1);
  ASSERT_EQ(again.size(), 4u);
  // The data file would give 1003 here, so 7 shows that the spool file was read.
  EXPECT_FLOAT_EQ(again[3], 7.0f);
}

TEST(SpoolHandlerTest, FrameWhoseWriteBackFailsStaysInItsSlot) {
  const ScratchDirectory directory;
  // The directory "missing" is never created, so a spool file cannot be opened under this stem.
  auto cache = CacheOfNumberedFrames(20, 4, 0, directory.File("missing/frame"));
  FillSlotsAroundDirtyFrameOne(*cache);
  EXPECT_TRUE(cache->GetImage(11).empty());  // no slot can be freed, no spool file made
  EXPECT_EQ(cache->Location(1), FrameLocation::kSlot);
  EXPECT_EQ(cache->SlotOf(1), 0);
  std::span<const float> kept = cache->GetImage(1);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_FLOAT_EQ(kept[0], 7.0f);
  // The fetch above took hold of frame 1 again; unless it is released, its slot could not be
  // reused for frame 11 below.
  cache->ReleaseImage(1);

  cache->SetSpoolStem(directory.Stem());
  ASSERT_FALSE(cache->GetImage(11).empty());
  EXPECT_EQ(cache->Location(1), FrameLocation::kSpoolFile);
}

TEST(SpoolHandlerTest, OverflowSlotWorksOnTheSpoolFileWhileEveryPrimaryIsTaken) {
  const ScratchDirectory directory;
  {
    auto cache = CacheOfNumberedFrames(11, 4, 0, directory.Stem());
    for (std::int32_t n = 1; n <= 10; ++n) ASSERT_FALSE(cache->GetImage(n).empty());
    std::span<float> overflow = cache->GetImageForWrite(11);
    ASSERT_EQ(overflow.size(), 4u);
    // The primary slots are 0..9, so 10 is the first overflow slot.
    EXPECT_EQ(cache->SlotOf(11), 10);
    // The spool file already holds the frame's data before the caller changes anything.
    EXPECT_EQ(ReadFloats(directory.Stem() + "11.dat"),
              (std::vector<float>{11000, 11001, 11002, 11003}));
    overflow[2] = -5.0f;
    cache->ReleaseImage(11);
  }
  // Read after the inner scope has destroyed the cache, so the change must have reached the file
  // by then.
  EXPECT_EQ(ReadFloats(directory.Stem() + "11.dat"), (std::vector<float>{11000, 11001, -5, 11003}));
}

TEST(SpoolHandlerTest, SpooledDataSetReadsFramesFromARawFile) {
  const ScratchDirectory directory;
  const std::string path = directory.File("raw.dat");
  {
    // An 8-byte header, then two frames of three big-endian 16-bit values.
    std::ofstream raw(path, std::ios::binary);
    const unsigned char bytes[] = {'h', 'e', 'a', 'd', 'e', 'r', '!', '!', 0,   1,
                                   0,   2,   0,   3,   1,   0,   2,   1,   255, 255};
    raw.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  const std::vector<SubImage> row = {{1, 1, 3, 1, 1, 1}};
  TTarvoImage image({1, 1, 3, 1}, row, 2, true, true);
  image.SetHeaderLength(8);
  ASSERT_TRUE(image.AttachDataFile(path, 1, static_cast<std::int32_t>(RawFormat::kUInt16), false));
  EXPECT_TRUE(image.IsDataFile(path));
  // Frame 2 is asked for first, so its place must come from the header and frame length: 8 + 6 =
  // byte 14, where 1, 0 is 256 and 2, 1 is 513.
  EXPECT_EQ(image.CopyRow(1, 1, 2), (std::vector<float>{256, 513, 65535}));
  EXPECT_EQ(image.CopyRow(1, 1, 1), (std::vector<float>{1, 2, 3}));

  const TTarvoImage copy(image);  // frame 1 alone, in memory
  EXPECT_EQ(copy.GetNumberImages(), 1);
  EXPECT_EQ(copy.CopyRow(1, 1, 1), (std::vector<float>{1, 2, 3}));

  // Three frames need 8 + 3 x 6 = 26 bytes and the file has 20. Attaching still succeeds; the
  // shortage shows when frame 3 is fetched, as an empty span.
  TTarvoImage cut({1, 1, 3, 1}, row, 3, true, true);
  cut.SetHeaderLength(8);
  ASSERT_TRUE(cut.AttachDataFile(path, 1, static_cast<std::int32_t>(RawFormat::kUInt16), false));
  EXPECT_TRUE(cut.GetFrame(3).empty());
}

}  // namespace
}  // namespace tarvo
