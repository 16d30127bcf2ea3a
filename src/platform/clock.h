// The clock: tick counts, the performance counter and waiting.
//
// Every pause and time-out in the library goes through Clock(), so that tests
// can install a clock whose sleeps take no real time. The default clock is the
// system's. All members may be called from any thread.
#pragma once

#include <cstdint>

namespace tarvo::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since some fixed moment; wraps at 2^32 like the system tick count.
  virtual std::uint32_t TickCountMs() = 0;
  // A fine-grained counter and its counts per second.
  virtual std::uint64_t PerformanceCounter() = 0;
  virtual std::uint64_t PerformanceFrequency() = 0;
  // Blocks for at least `ms` milliseconds (0: gives up the rest of the time slice).
  virtual void SleepMs(std::uint32_t ms) = 0;
  // Called between two polls of hardware that has not answered yet. The system
  // clock yields the processor; a test clock may advance its time instead.
  virtual void PollPause() = 0;
};

// The clock in use: the system's unless a test installed another.
Clock& GetClock();

// Installs `clock` (not owned; nullptr restores the system clock). For tests;
// call it while no other thread uses the clock.
void SetClockForTesting(Clock* clock);

// Blocks for at least `ms` milliseconds on the clock in use.
inline void SleepMs(std::uint32_t ms) { GetClock().SleepMs(ms); }

}  // namespace tarvo::platform
