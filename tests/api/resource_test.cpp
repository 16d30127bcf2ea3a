// What the library costs while it waits and over long runs: an idle open
// camera and the pauses of Initialize take under 1% of a core, and memory stays
// flat over 200,000 streamed images and over 100 cycles of open, acquire and
// close. Process CPU time and resident memory are read from the system; the
// simulated hardware runs in the same process and is counted too.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/library.h"
#include "api/sequencer_head_fixture.h"
#include "api/streaming.h"
#include "controller/micro.h"
#include "sim_control.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of one core that the process used while `work` ran.
template <class Work>
double CoreShareOf(Work&& work) {
  const double cpu = ProcessCpuSeconds();
  const auto began = Clock::now();
  work();
  const double wall = std::chrono::duration<double>(Clock::now() - began).count();
  return (ProcessCpuSeconds() - cpu) / wall;
}

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

constexpr double kOnePercent = 0.01;
constexpr std::int64_t kMiB = 1024 * 1024;

// Under a sanitizer the process's memory also holds the sanitizer's records of
// every allocation and lock, which grow with the work: only the leak checker
// judges there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsOurs = false;
#else
constexpr bool kMemoryIsOurs = true;
#endif

// Expects resident memory to have grown by less than 2 MiB since `before`.
void ExpectFlatSince(std::int64_t before) {
  const std::int64_t grown = ResidentBytes() - before;
  if (kMemoryIsOurs) {
    EXPECT_LT(grown, 2 * kMiB) << "memory grew by " << grown << " bytes";
  }
}

// ---- Waiting: the real clock, a PCI card and a USB camera ----------------------------

TEST(IdleCameras, AnIdleOpenCameraAndThePausesOfInitializeUseUnderOnePercentOfACore) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tarvo-idle-" + std::to_string(getpid()));
  ASSERT_EQ(tarvo_sim_usb_attach("usb-spectro"), 1);
  ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
  ASSERT_EQ(tarvo_sim_set_time_scale(0.001), 1);
  ASSERT_EQ(tarvo_sim_usb_set_time_scale(0.001), 1);
  for (auto [index, profile] : {std::pair{0, "usb-spectro"}, std::pair{1, "pci-classic"}}) {
    const std::string directory = (root / profile).string();
    ASSERT_EQ(tarvo_sim_write_config(profile, directory.c_str(), nullptr), 1);
  }
  ResetLibraryForTesting();
  for (std::int32_t index : {0, 1}) {
    int32_t handle = 0;
    ASSERT_EQ(GetCameraHandle(index, &handle), ST_SUCCESS);
    ASSERT_EQ(SetCurrentCamera(handle), ST_SUCCESS);
    const std::string directory = (root / (index == 0 ? "usb-spectro" : "pci-classic")).string();
    ASSERT_EQ(Initialize(directory.c_str()), ST_SUCCESS);
  }
  // Both cameras open: the monitors, the device threads and the simulator idle.
  const double idle = CoreShareOf([] { std::this_thread::sleep_for(std::chrono::seconds(3)); });
  EXPECT_LT(idle, kOnePercent) << "idle cameras use " << idle * 100 << "% of a core";

  // Initialize's pauses (the settling after start-up, the firmware's start) are
  // the controller's DelayMs.
  Micro* micro = TheLibrary().Slot(1).micro.get();
  ASSERT_NE(micro, nullptr);
  const double pause = CoreShareOf([micro] { micro->DelayMs(2000.0f); });
  EXPECT_LT(pause, kOnePercent) << "a pause uses " << pause * 100 << "% of a core";

  ShutDown();
  int32_t handle = 0;
  ASSERT_EQ(GetCameraHandle(0, &handle), ST_SUCCESS);
  ASSERT_EQ(SetCurrentCamera(handle), ST_SUCCESS);
  ShutDown();
  ResetLibraryForTesting();
  tarvo_sim_attach("");
  tarvo_sim_usb_attach("");
  std::filesystem::remove_all(root);
}

// ---- Streaming: a 16 x 8 sequencer head with the simulator's time at 0 --------------

class StreamingCamera : public SmallSequencerHeadCamera {
 protected:
  void SetUp() override {
    SimulatedCamera::SetUp();
    ASSERT_NO_FATAL_FAILURE(AttachSmallSequencerHead());
    ASSERT_EQ(tarvo_sim_set_time_scale(0.0), 1);
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  }
};

TEST_F(StreamingCamera, MemoryStaysFlatOver200000StreamedImages) {
  constexpr std::int32_t kWarmUp = 20000;
  constexpr std::int32_t kImages = 200000;
  UseImage(RampArea{1, kSmallWidth, 1, kSmallHeight});
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.0f), ST_SUCCESS);
  std::int64_t warm = 0;
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  ASSERT_NO_FATAL_FAILURE(StreamImages(kImages, kSmallWidth * kSmallHeight,
                                       std::chrono::seconds(240),
                                       [&](std::int32_t first, std::int32_t last, const auto&) {
                                         if (first <= kWarmUp && last >= kWarmUp)
                                           warm = ResidentBytes();
                                       }));
  ExpectFlatSince(warm);
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
}

// ---- Cycles: open, acquire, close ---------------------------------------------------

class Cycles : public AcquiringCamera {};

TEST_F(Cycles, MemoryStaysFlatOver100CyclesOfOpenAcquireAndClose) {
  constexpr int kCycles = 100;
  constexpr int kWarmUp = 10;
  const RampArea area{1, kWidth, 1, kHeight};
  std::vector<int32_t> pixels(static_cast<std::size_t>(area.Pixels()));
  std::int64_t warm = 0;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    if (cycle > 1) {
      ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS) << "cycle " << cycle;
    }
    UseImage(area);
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE)) << "cycle " << cycle;
    ASSERT_EQ(GetAcquiredData(pixels.data(), static_cast<uint32_t>(pixels.size())), ST_SUCCESS);
    ASSERT_EQ(ShutDown(), ST_SUCCESS);
    if (cycle == kWarmUp) warm = ResidentBytes();
  }
  ExpectFlatSince(warm);
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);  // as the fixture expects
}

}  // namespace
}  // namespace tarvo::test
