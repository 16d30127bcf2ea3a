// How much memory a save takes beside the acquisition: the program counts
// every allocation through operator new, and each export of a 1024 x 1024
// image may hold at most one further copy of its 32-bit pixels at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <thread>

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
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::int32_t status = ST_ACQUIRING;
    while (GetStatus(&status) == ST_SUCCESS && status == static_cast<std::int32_t>(ST_ACQUIRING)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the acquisition did not end";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(status, static_cast<std::int32_t>(ST_IDLE));
  }

  // The most that `save` held beyond what was allocated before it.
  static std::size_t PeakGrowthOf(const std::function<TarvoStatus()>& save) {
    const std::size_t before = liveBytes.load();
    peakBytes.store(before);
    EXPECT_EQ(save(), ST_SUCCESS);
    return peakBytes.load() - before;
  }
};

TEST_F(SaveMemory, EachSaveHoldsAtMostOneFurtherCopyOfTheImage) {
  AcquireWholeSensor();
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tarvo_memory";
  std::filesystem::create_directories(dir);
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

}  // namespace
}  // namespace tarvo::test
