// How much memory a save takes beside the acquisition: the program counts
// every allocation through operator new, and each export of a 1024 x 1024
// image may hold at most one further copy of its 32-bit pixels at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "api/acquisition_wait.h"
#include "api/sequencer_head_fixture.h"
#include "api/simulated_camera.h"
#include "tarvo.h"

namespace {

// Each block starts with its size, in a header that keeps the caller's part
// aligned as operator new must.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* CountedAllocate(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t live = liveBytes.fetch_add(size) + size;
  std::size_t peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* pointer) {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  liveBytes.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* pointer = CountedAllocate(size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocate(size);
}
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { CountedFree(pointer); }

namespace tarvo::test {
namespace {

constexpr std::int32_t kSide = 1024;
constexpr std::size_t kOneCopy = std::size_t{kSide} * kSide * sizeof(std::int32_t);
// The writers' buffers of a few hundred KiB at most, whatever the image's
// size, and the header records.
constexpr std::size_t kAllowance = 512 * 1024;

// The most that `save` held beyond what was allocated before it.
std::size_t PeakGrowthOf(const std::function<TarvoStatus()>& save) {
  const std::size_t before = liveBytes.load();
  peakBytes.store(before);
  EXPECT_EQ(save(), ST_SUCCESS);
  return peakBytes.load() - before;
}

void Acquire() {
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  ASSERT_EQ(WaitWhileAcquiring(std::chrono::seconds(60)), static_cast<std::int32_t>(ST_IDLE));
}

class SaveMemory : public SimulatedCamera {
 protected:
  void SetUp() override {
    SimulatedCamera::SetUp();
    Attach("pci-classic");
    // The card reads out whatever frame the library sends it.
    SetConfigKey("Classic1024", "Format", "1024x1024");
    ASSERT_EQ(tarvo_sim_set_scene(0, TARVO_SIM_SCENE_RAMP), 1);
    ASSERT_EQ(tarvo_sim_set_time_scale(0.001), 1);
    SelectCameraZero();
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    std::int32_t width = 0;
    std::int32_t height = 0;
    ASSERT_EQ(GetDetector(&width, &height), ST_SUCCESS);
    ASSERT_EQ(width, kSide);
    ASSERT_EQ(height, kSide);
  }

  static void AcquireWholeSensor() {
    ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
    ASSERT_EQ(SetImage(1, 1, 1, kSide, 1, kSide), ST_SUCCESS);
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    Acquire();
  }
};

TEST_F(SaveMemory, EachSaveHoldsAtMostOneFurtherCopyOfTheImage) {
  AcquireWholeSensor();
  const std::filesystem::path dir = ConfigDir();
  const std::string sif = (dir / "image.sif").string();
  const std::string edf = (dir / "image.edf").string();
  const std::string tiff = (dir / "image.tif").string();
  const std::string bmp = (dir / "image.bmp").string();
  const struct {
    const char* name;
    std::function<TarvoStatus()> save;
  } saves[] = {
      {"SaveAsSif", [&] { return SaveAsSif(sif.c_str()); }},
      {"SaveAsEDF", [&] { return SaveAsEDF(edf.c_str(), 0); }},
      {"SaveAsTiff 8-bit", [&] { return SaveAsTiff(tiff.c_str(), nullptr, 1, 0); }},
      {"SaveAsTiff 16-bit", [&] { return SaveAsTiff(tiff.c_str(), nullptr, 1, 1); }},
      {"SaveAsBmp", [&] { return SaveAsBmp(bmp.c_str(), nullptr, 0, 0); }},
  };
  for (const auto& [name, save] : saves) {
    EXPECT_LT(PeakGrowthOf(save), kOneCopy + kAllowance) << name;
  }
}

// An image of `rows` rows across the sensor, in values.
constexpr std::size_t Rows(std::int32_t rows) { return std::size_t{kSide} * rows; }

// The pixels of the multi-channel file at `path` that holds `values` floats
// (acquisition type 0: they end the file but for its four empty slots).
std::vector<float> SavedPixels(const std::string& path, std::size_t values) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  constexpr std::size_t kEmptySlots = 8;  // "0\n" four times
  if (bytes.size() < values * sizeof(float) + kEmptySlots) return {};
  std::vector<float> pixels(values);
  std::memcpy(pixels.data(), bytes.data() + bytes.size() - kEmptySlots - values * sizeof(float),
              values * sizeof(float));
  return pixels;
}

// An acquisition whose reading, for a save, takes more room than the data
// set keeps, or whose data are filtered.
struct ReadingCase {
  const char* name;
  std::function<void()> configure;
  std::size_t frames;        // that GetAcquiredData answers
  std::size_t readPerFrame;  // values of each
  std::size_t keptPerFrame;  // of those, in the data set (its whole bins)
  std::size_t room;          // values that reading the answer takes
};

// The save still reads the data into the data set's own store: beside it the
// save holds only the room that the reading takes (the filters keep no copy
// of their own), and the file holds exactly what GetAcquiredData answers (its
// whole bins).
// The files go to `dir`, the test's own.
void ExpectSavedInItsStore(const ReadingCase& c, const std::filesystem::path& dir) {
  SCOPED_TRACE(c.name);
  const std::string sif = (dir / "read.sif").string();
  const std::string bmp = (dir / "read.bmp").string();
  ASSERT_EQ(SetFilterMode(0), ST_SUCCESS);
  c.configure();
  Acquire();
  std::vector<std::int32_t> answer(c.frames * c.readPerFrame);
  ASSERT_EQ(GetAcquiredData(answer.data(), static_cast<std::uint32_t>(answer.size())), ST_SUCCESS);

  const std::size_t bound = c.room * sizeof(std::int32_t) + kAllowance;
  EXPECT_LT(PeakGrowthOf([&] { return SaveAsSif(sif.c_str()); }), bound) << "SaveAsSif";
  EXPECT_LT(PeakGrowthOf([&] { return SaveAsBmp(bmp.c_str(), nullptr, 0, 0); }), bound)
      << "SaveAsBmp";

  std::vector<float> expected;
  for (std::size_t frame = 0; frame < c.frames; ++frame) {
    const auto first = answer.begin() + static_cast<std::ptrdiff_t>(frame * c.readPerFrame);
    std::transform(first, first + static_cast<std::ptrdiff_t>(c.keptPerFrame),
                   std::back_inserter(expected),
                   [](std::int32_t value) { return static_cast<float>(value); });
  }
  EXPECT_EQ(SavedPixels(sif, expected.size()), expected);
}

TEST_F(SaveMemory, SavesThatFilterDropOrSumFramesHoldNoSecondArray) {
  auto image = [](std::int32_t rows) {
    ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
    ASSERT_EQ(SetImage(1, 1, 1, kSide, 1, rows), ST_SUCCESS);
  };
  const ReadingCase cases[] = {
      // The first of three frames is read, and overwritten by the second.
      {"series dropping its first frame",
       [&] {
         image(512);
         ASSERT_EQ(SetAcquisitionMode(9), ST_SUCCESS);
         ASSERT_EQ(SetNumberKinetics(2), ST_SUCCESS);
       },
       2, Rows(512), Rows(512), 2 * Rows(512)},
      // The spike filter keeps the baselines of a few columns at a time.
      {"spike-filtered image",
       [&] {
         image(kSide);
         ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
         ASSERT_EQ(SetFilterMode(1), ST_SUCCESS);
       },
       1, Rows(kSide), Rows(kSide), Rows(kSide)},
      // The accumulation filter compares the frames in place.
      {"series through the accumulation filter",
       [&] {
         image(256);
         ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
         ASSERT_EQ(SetNumberKinetics(4), ST_SUCCESS);
         ASSERT_EQ(SetFilterMode(2), ST_SUCCESS);
       },
       4, Rows(256), Rows(256), 4 * Rows(256)},
      // Both exposures are read and filtered against each other, and their
      // sum, made a block of pixels at a time, is answered.
      {"accumulation summed through the accumulation filter",
       [&] {
         image(512);
         ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
         ASSERT_EQ(SetNumberAccumulations(2), ST_SUCCESS);
         ASSERT_EQ(SetFilterMode(2), ST_SUCCESS);
       },
       1, Rows(512), Rows(512), 2 * Rows(512)},
  };
  for (const ReadingCase& c : cases) ExpectSavedInItsStore(c, ConfigDir());
}

// Only a head with the I2C sequencer bins its fast-kinetics frames, and bins
// of three columns do not divide its 512: each frame of 256 rows reads
// 512 x 256 / 3 = 43690 values, of which the data set keeps the 170 whole
// bins of each row.
class SaveMemoryOfSequencerHead : public SequencerHeadCamera {};

TEST_F(SaveMemoryOfSequencerHead, PartialBinsAreLeftOutInTheStoreItself) {
  ExpectSavedInItsStore({"fast kinetics in partial bins",
                         [] {
                           ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
                           ASSERT_EQ(SetImage(1, 1, 1, kEmWidth, 1, kEmHeight), ST_SUCCESS);
                           ASSERT_EQ(SetAcquisitionMode(4), ST_SUCCESS);
                           ASSERT_EQ(SetFastKineticsEx(256, 2, 0.01f, 4, 3, 1, 0), ST_SUCCESS);
                         },
                         2, 43690, 170 * 256, 2 * 43690},
                        ConfigDir());
}

}  // namespace
}  // namespace tarvo::test
