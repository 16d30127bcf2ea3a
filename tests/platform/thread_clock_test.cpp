// A thread's processor clock, read by another thread.
#include "platform/thread_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace tarvo::platform {
namespace {

using namespace std::chrono_literals;

std::chrono::microseconds Total(const ThreadClock& clock) {
  const std::optional<ThreadCpuTimes> times = clock.Read();
  return times ? times->user + times->kernel : std::chrono::microseconds(-1);
}

TEST(ThreadClock, CountsTheBusyThreadOnlyAndIsReadableFromAnother) {
  EXPECT_FALSE(ThreadClock().Read().has_value());

  const ThreadClock own = ThreadClock::OfCurrentThread();
  const std::chrono::microseconds ownBefore = Total(own);
  ASSERT_GE(ownBefore.count(), 0);

  std::promise<ThreadClock> handedOver;
  std::promise<void> read;
  std::thread busy([&] {
    ThreadClock clock = ThreadClock::OfCurrentThread();
    // Busy until its own clock says 50 ms, or for 5 s of real time at most.
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (Total(clock) < 50ms && std::chrono::steady_clock::now() < giveUp) {
    }
    handedOver.set_value(std::move(clock));
    read.get_future().wait();  // alive while it is read
  });
  ThreadClock busyClock = handedOver.get_future().get();
  const std::chrono::microseconds busyTotal = Total(busyClock);
  const std::chrono::microseconds ownAfter = Total(own);
  read.set_value();
  busy.join();

  EXPECT_GE(busyTotal, 50ms);
  EXPECT_LT(busyTotal, 5s);
  // This thread only waited meanwhile.
  EXPECT_LT(ownAfter - ownBefore, busyTotal / 2);
}

}  // namespace
}  // namespace tarvo::platform
