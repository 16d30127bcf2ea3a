// Events of the POSIX stand-in. All events share one lock: a process has a
// few dozen of them, and one lock makes WaitForAny as plain as a single wait.
// Each waiting thread sleeps on a condition variable of its own, listed with
// the events it waits for, so that a Set wakes only the threads that wait
// for that event.
#include "platform/event.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/posix/driver_host.h"
#include "platform/posix/token_table.h"

namespace tarvo::platform {

namespace {

// A thread in a wait, woken by a Set of any event it waits for.
struct Sleeper {
  std::condition_variable woken;
};

}  // namespace

// `enum` names the type: inside Event, plain Reset is the member function.
struct Event::State {
  enum Event::Reset reset;
  bool set;            // guarded by EventLock()
  std::uint32_t word;  // constant after construction
  int clientFd = -1;   // the client's descriptor (our copy), -1 none; guarded by EventLock()
  std::vector<Sleeper*> sleepers{};  // the threads waiting for it; guarded by EventLock()
};

namespace {

// The shared objects below are never destroyed: objects that are destroyed at
// exit may still set, reset or destroy their events then.

std::mutex& EventLock() {
  static auto* const lock = new std::mutex;
  return *lock;
}

// Lock order: the token table's lock, then EventLock().
TokenTable<Event::State*>& EventTokens() {
  static auto* const tokens = new TokenTable<Event::State*>(0x1000'0001u);
  return *tokens;
}

// Adds 1 to the client's eventfd. A descriptor that can't take the write
// now (a full pipe) is skipped, so a device thread never blocks on it.
void SignalClientDescriptor(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  if (poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(fd, &one, sizeof one);
}

// A sleeper is told under the lock: once the lock is released it may have
// left its wait and be gone.
void SetLocked(Event::State& state) {
  std::lock_guard lock(EventLock());
  state.set = true;
  if (state.clientFd >= 0) SignalClientDescriptor(state.clientFd);
  for (Sleeper* sleeper : state.sleepers) sleeper->woken.notify_one();
}

// True when `state` is set; an auto-reset event is reset by being seen.
// Needs EventLock().
bool TakeLocked(Event::State& state) {
  if (!state.set) return false;
  if (state.reset == Event::Reset::kAuto) state.set = false;
  return true;
}

// Waits on EventLock() until `ready` answers true or the time-out passes,
// listed with `states` meanwhile; answers the last answer of `ready`.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::span<Event::State* const> states,
               std::uint32_t timeoutMs, Ready ready) {
  if (ready()) return true;
  Sleeper sleeper;
  for (Event::State* state : states) state->sleepers.push_back(&sleeper);
  bool result = true;
  if (timeoutMs == kInfinite) {
    sleeper.woken.wait(lock, ready);
  } else {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    result = sleeper.woken.wait_until(lock, deadline, ready);
  }
  for (Event::State* state : states) std::erase(state->sleepers, &sleeper);
  return result;
}

}  // namespace

Event::Event(enum Reset reset, bool initiallySet)
    : state_(std::make_unique<State>(State{reset, initiallySet, 0})) {
  state_->word = EventTokens().Add(state_.get());
}

Event::~Event() {
  EventTokens().Remove(state_->word);
  if (state_->clientFd >= 0) close(state_->clientFd);
}

void Event::Set() { SetLocked(*state_); }

void Event::Reset() {
  std::lock_guard lock(EventLock());
  state_->set = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(EventLock());
  return state_->set;
}

bool Event::Wait(std::uint32_t timeoutMs) {
  std::unique_lock lock(EventLock());
  Event::State* const states[] = {state_.get()};
  return WaitUntil(lock, states, timeoutMs, [this] { return TakeLocked(*state_); });
}

std::uint32_t Event::DriverWord() const { return state_->word; }

bool Event::SignalClient(void* handle) {
  int copy = -1;
  if (handle != nullptr) {
    const std::intptr_t fd = reinterpret_cast<std::intptr_t>(handle);
    if (fd <= 0 || fd > INT32_MAX) return false;
    const int flags = fcntl(static_cast<int>(fd), F_GETFL);
    if (flags == -1 || (flags & O_ACCMODE) == O_RDONLY) return false;
    copy = fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 0);
    if (copy == -1) return false;
  }
  int previous = -1;
  {
    std::lock_guard lock(EventLock());
    previous = state_->clientFd;
    state_->clientFd = copy;
  }
  if (previous >= 0) close(previous);
  return true;
}

void* Event::NativeHandle() const { return state_.get(); }

int WaitForAny(std::span<Event* const> events, std::uint32_t timeoutMs) {
  if (events.empty() || events.size() > kMaxWaitEvents) return -1;
  std::array<Event::State*, kMaxWaitEvents> states{};
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i] == nullptr) return -1;
    states[i] = static_cast<Event::State*>(events[i]->NativeHandle());
  }
  const std::span<Event::State* const> waited(states.data(), events.size());

  int winner = -1;
  auto anySet = [&] {
    for (std::size_t i = 0; i < waited.size(); ++i) {
      if (TakeLocked(*waited[i])) {
        winner = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  std::unique_lock lock(EventLock());
  WaitUntil(lock, waited, timeoutMs, anySet);
  return winner;
}

void SetEventFromDriver(std::uint32_t eventWord) {
  EventTokens().With(eventWord, [](Event::State* state) { SetLocked(*state); });
}

}  // namespace tarvo::platform
