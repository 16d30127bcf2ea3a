#include "platform/system_clock.h"

#include <chrono>
#include <thread>

namespace tarvo::platform {
namespace {

// The stand-in counts from the monotonic clock, in nanoseconds.
class PosixClock final : public Clock {
 public:
  std::uint32_t TickCountMs() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Now()).count();
    return static_cast<std::uint32_t>(ms);
  }

  std::uint64_t PerformanceCounter() override {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Now()).count();
    return static_cast<std::uint64_t>(ns);
  }

  std::uint64_t PerformanceFrequency() override { return 1'000'000'000u; }

  void SleepMs(std::uint32_t ms) override {
    if (ms == 0) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }

  void PollPause() override { std::this_thread::yield(); }

 private:
  static std::chrono::steady_clock::duration Now() {
    return std::chrono::steady_clock::now().time_since_epoch();
  }
};

}  // namespace

// Never destroyed: threads that end at exit may still sleep on it.
Clock& SystemClock() {
  static auto* const clock = new PosixClock;
  return *clock;
}

}  // namespace tarvo::platform
