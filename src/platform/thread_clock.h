// The processor time that one thread has used, readable from any thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace tarvo::platform {

// Time a thread has spent in its own code and in the system.
struct ThreadCpuTimes {
  std::chrono::microseconds user{0};
  std::chrono::microseconds kernel{0};
};

// The times the system keeps for one thread. A thread takes its own clock
// (OfCurrentThread) and may hand it, or copies of it, to others; any thread
// may read it. On Windows the clock holds the thread object, so an ended
// thread's times stay readable. The POSIX stand-in reads the thread's one
// processor clock and counts all of it as user time; it is to be read only
// while the thread runs (the system may give an ended thread's number to a
// new one).
class ThreadClock {
 public:
  // A clock of no thread: it reads nothing.
  ThreadClock() = default;

  // The calling thread's clock; one that reads nothing when the system gives
  // none.
  static ThreadClock OfCurrentThread();

  // Nothing when the system can't tell.
  std::optional<ThreadCpuTimes> Read() const;

  struct State;

 private:
  // Shared by the copies of a clock; each side of the system says what it
  // holds and how it is let go.
  std::shared_ptr<const State> state_;
};

}  // namespace tarvo::platform
