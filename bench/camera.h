// The camera the benchmarks measure: a simulated PCI camera whose head is
// given a 1024 x 1024 sensor, looking at the ramp scene, with the simulator's
// waits switched off so that an acquisition takes only the work it does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvo::bench {

inline constexpr std::int32_t kSide = 1024;
inline constexpr std::uint32_t kPixels = kSide * kSide;

class BenchCamera {
 public:
  // Attaches the camera, writes its configuration directory under `root`
  // and initialises it; Ok() tells whether all of that worked.
  explicit BenchCamera(const std::filesystem::path& root);
  ~BenchCamera();
  BenchCamera(const BenchCamera&) = delete;
  BenchCamera& operator=(const BenchCamera&) = delete;

  bool Ok() const { return ok_; }
  // One whole-sensor image in a kinetic series of one; true once it ended well.
  bool AcquireOneImage();
  // Starts a run till abort that delivers one image and then holds; true once
  // the waiter has had that image.
  bool StartHeldRun();
  bool Abort();

 private:
  bool ok_ = false;
  std::filesystem::path configDir_;
};

}  // namespace tarvo::bench
