// A started PCI camera (pci-classic, 1024 x 256) looking at the ramp scene,
// with the simulator's time running fast, and the helpers that the
// acquisition tests share.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "api/acquisition_wait.h"
#include "api/ramp_scene.h"
#include "api/simulated_camera.h"
#include "tarvo.h"

namespace tarvo::test {

inline constexpr std::int32_t kWidth = 1024;
inline constexpr std::int32_t kHeight = 256;

// The whole sensor, unbinned.
inline RampArea FullSensor() { return RampArea{1, kWidth, 1, kHeight}; }

class AcquiringCamera : public SimulatedCamera {
 protected:
  // The simulator runs its acquisitions this many times faster than real time.
  static constexpr double kDefaultTimeScale = 0.001;

  void SetUp() override;
  void TearDown() override;

  // Starts an acquisition and polls GetStatus until it is no longer acquiring
  // (aborting it after `limit`); answers the last status GetStatus wrote.
  std::int32_t AcquireAndWait(std::chrono::seconds limit = std::chrono::seconds(60));
};

// Reads out `area` as an image (read mode 4), binned as it says.
void UseImage(const RampArea& area);

// Calls CancelWait every 100 ms once `limit` has passed, so that a wait for an
// image that never comes fails the test instead of hanging it.
class WaitWatchdog {
 public:
  explicit WaitWatchdog(std::chrono::seconds limit);
  ~WaitWatchdog();
  WaitWatchdog(const WaitWatchdog&) = delete;
  WaitWatchdog& operator=(const WaitWatchdog&) = delete;
  bool Fired() const { return fired_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// Expects `got` (n values per frame, `frames` frames) to equal the ramp image
// of `areas`, frame f (from 0) over exposures exposuresOf(f). `mask` keeps the
// low bits that the data form carries.
template <class T, class Exposures>
void ExpectRampFrames(const std::vector<T>& got, const std::vector<RampArea>& areas,
                      std::int32_t frames, Exposures exposuresOf,
                      std::int64_t mask = ~std::int64_t{0}) {
  const std::size_t n = static_cast<std::size_t>(PixelsOf(areas));
  ASSERT_EQ(got.size(), n * static_cast<std::size_t>(frames));
  int reported = 0;
  for (std::int32_t f = 0; f < frames; ++f) {
    auto [first, last] = exposuresOf(f);
    std::vector<std::int64_t> expected = RampImage(areas, first, last);
    for (std::size_t i = 0; i < n; ++i) {
      const auto value = static_cast<std::int64_t>(got[f * n + i]);
      if (value != (expected[i] & mask) && reported++ < 5) {
        ADD_FAILURE() << "frame " << f << " pixel " << i << ": " << value << ", expected "
                      << (expected[i] & mask);
      }
    }
  }
  EXPECT_EQ(reported, 0) << "pixels differ";
}

}  // namespace tarvo::test
