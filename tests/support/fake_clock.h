// A clock for tests whose time moves only when the code under test waits: a
// SleepMs advances it by the time asked for, a PollPause by one millisecond.
// So a test of a multi-second hardware pause takes no real time, and a wait
// that polls still times out. Every member is safe from any thread.
//
//   ScopedFakeClock clock;          // installed until the end of the scope
//   ... code that sleeps ...
//   EXPECT_EQ(clock->NowMs(), 4000u);
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/clock.h"

// Not tarvo::testing: inside namespace tarvo that would hide GoogleTest's.
namespace tarvo::test {

class FakeClock final : public platform::Clock {
 public:
  static constexpr std::uint32_t kPollStepMs = 1;
  // The counter runs in microseconds.
  static constexpr std::uint64_t kCounterFrequency = 1'000'000;

  std::uint32_t TickCountMs() override { return static_cast<std::uint32_t>(NowMs()); }
  std::uint64_t PerformanceCounter() override { return NowMs() * 1000; }
  std::uint64_t PerformanceFrequency() override { return kCounterFrequency; }

  // Real threads still run beside the test, so a sleeper gives them the
  // processor instead of spinning.
  void SleepMs(std::uint32_t ms) override {
    Advance(ms);
    std::this_thread::yield();
  }

  void PollPause() override {
    Advance(kPollStepMs);
    std::this_thread::yield();
  }

  // Milliseconds since the clock was made.
  std::uint64_t NowMs() const { return nowMs_.load(); }
  void Advance(std::uint64_t ms) { nowMs_.fetch_add(ms); }

 private:
  std::atomic<std::uint64_t> nowMs_{0};
};

// Installs a FakeClock for the lifetime of this object and puts the system
// clock back afterwards. Make it while no other thread uses the clock.
class ScopedFakeClock {
 public:
  ScopedFakeClock() { platform::SetClockForTesting(&clock_); }
  ~ScopedFakeClock() { platform::SetClockForTesting(nullptr); }
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

  FakeClock* operator->() { return &clock_; }
  FakeClock& clock() { return clock_; }

 private:
  FakeClock clock_;
};

}  // namespace tarvo::test
