#include "platform/thread_clock.h"

#include <pthread.h>
#include <ctime>

namespace tarvo::platform {

struct ThreadClock::State {
  clockid_t clock;
};

ThreadClock ThreadClock::OfCurrentThread() {
  ThreadClock own;
  clockid_t clock{};
  if (pthread_getcpuclockid(pthread_self(), &clock) == 0)
    own.state_ = std::make_shared<const State>(State{clock});
  return own;
}

std::optional<ThreadCpuTimes> ThreadClock::Read() const {
  timespec spent{};
  if (!state_ || clock_gettime(state_->clock, &spent) != 0) return std::nullopt;
  const auto used = std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
  return ThreadCpuTimes{std::chrono::duration_cast<std::chrono::microseconds>(used), {}};
}

}  // namespace tarvo::platform
