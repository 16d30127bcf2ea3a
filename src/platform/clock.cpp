#include "platform/clock.h"

#include <atomic>

#include "platform/system_clock.h"

namespace tarvo::platform {
namespace {

std::atomic<Clock*> testClock{nullptr};

}  // namespace

Clock& GetClock() {
  Clock* installed = testClock.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : SystemClock();
}

void SetClockForTesting(Clock* clock) { testClock.store(clock, std::memory_order_release); }

}  // namespace tarvo::platform
