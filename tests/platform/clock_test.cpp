/*
 * Checks the clock that GetClock() hands out against a real sleep, then with a fake put in its
 * place for one scope. Both tests move time through SleepMs() and read it back from the clock.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/fake_clock.h"

namespace tarvo::platform {
namespace {

TEST(Clock, SystemSleepAdvancesTheTickCountAndTheCounter) {
  Clock& clock = GetClock();
  ASSERT_GT(clock.PerformanceFrequency(), 0u);
  std::uint32_t startTicks = clock.TickCountMs();
  std::uint64_t startCount = clock.PerformanceCounter();
  SleepMs(40);
  // Unsigned subtraction keeps the difference right even if the 32-bit count wraps between the
  // readings.
  std::uint32_t elapsedTicks = clock.TickCountMs() - startTicks;
  double elapsedSeconds = static_cast<double>(clock.PerformanceCounter() - startCount) /
                          static_cast<double>(clock.PerformanceFrequency());
  // The system tick may be as coarse as 16 ms.
  EXPECT_GE(elapsedTicks, 24u);
  EXPECT_GE(elapsedSeconds, 0.035);
  EXPECT_LT(elapsedSeconds, 5.0);
}

TEST(Clock, InstalledFakeClockTakesNoRealTimeUntilItsScopeEnds) {
  auto realStart = std::chrono::steady_clock::now();
  {
    test::ScopedFakeClock fake;
    SleepMs(5000);
    GetClock().PollPause();
    EXPECT_EQ(GetClock().TickCountMs(), 5001u);
    // Integer division drops the fraction, so 5001 ms still counts as 5 whole seconds.
    EXPECT_EQ(GetClock().PerformanceCounter() / GetClock().PerformanceFrequency(), 5u);
    EXPECT_EQ(&GetClock(), &fake.clock());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
  // The cast gives null for a clock of another type.
  EXPECT_EQ(dynamic_cast<test::FakeClock*>(&GetClock()), nullptr);
}

}  // namespace
}  // namespace tarvo::platform
