#include "platform/thread_clock.h"

#include "platform/win32/windows_api.h"

namespace tarvo::platform {
namespace {

// FILETIME durations count 100 ns.
std::chrono::microseconds Duration(const FILETIME& time) {
  ULARGE_INTEGER value{};
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return std::chrono::microseconds(value.QuadPart / 10);
}

}  // namespace

struct ThreadClock::State {
  UniqueHandle thread;
};

ThreadClock ThreadClock::OfCurrentThread() {
  ThreadClock own;
  // GetCurrentThread's handle means whichever thread uses it: others need a
  // real one.
  HANDLE thread = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0,
                      FALSE, DUPLICATE_SAME_ACCESS)) {
    own.state_ = std::make_shared<const State>(State{UniqueHandle(thread)});
  }
  return own;
}

std::optional<ThreadCpuTimes> ThreadClock::Read() const {
  FILETIME creation{}, exit{}, kernel{}, user{};
  if (!state_ || !GetThreadTimes(state_->thread.Get(), &creation, &exit, &kernel, &user))
    return std::nullopt;
  return ThreadCpuTimes{Duration(user), Duration(kernel)};
}

}  // namespace tarvo::platform
