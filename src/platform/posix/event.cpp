// Events of the POSIX stand-in. All events share one lock and one condition
// variable: a process has a few dozen of them, and one lock makes WaitForAny
// as plain as a single wait.
#include "platform/event.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/posix/driver_host.h"
#include "platform/posix/token_table.h"

namespace tarvo::platform {

// `enum` names the type: inside Event, plain Reset is the member function.
struct Event::State {
  enum Event::Reset reset;
  bool set;            // guarded by EventLock()
  std::uint32_t word;  // constant after construction
  int clientFd = -1;   // the client's descriptor (our copy), -1 none; guarded by EventLock()
};

namespace {

// The shared objects below are never destroyed: objects that are destroyed at
// exit may still set, reset or destroy their events then.

std::mutex& EventLock() {
  static auto* const lock = new std::mutex;
  return *lock;
}

std::condition_variable& EventChanged() {
  static auto* const changed = new std::condition_variable;
  return *changed;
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

void SetLocked(Event::State& state) {
  {
    std::lock_guard lock(EventLock());
    state.set = true;
    if (state.clientFd >= 0) SignalClientDescriptor(state.clientFd);
  }
  EventChanged().notify_all();
}

// True when `state` is set; an auto-reset event is reset by being seen.
// Needs EventLock().
bool TakeLocked(Event::State& state) {
  if (!state.set) return false;
  if (state.reset == Event::Reset::kAuto) state.set = false;
  return true;
}

// Waits on EventLock() until `ready` answers true or the time-out passes;
// answers the last answer of `ready`.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::uint32_t timeoutMs, Ready ready) {
  if (timeoutMs == kInfinite) {
    EventChanged().wait(lock, ready);
    return true;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  return EventChanged().wait_until(lock, deadline, ready);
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
  return WaitUntil(lock, timeoutMs, [this] { return TakeLocked(*state_); });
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
  for (const Event* event : events) {
    if (event == nullptr) return -1;
  }

  int winner = -1;
  auto anySet = [&] {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (TakeLocked(*static_cast<Event::State*>(events[i]->NativeHandle()))) {
        winner = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  std::unique_lock lock(EventLock());
  WaitUntil(lock, timeoutMs, anySet);
  return winner;
}

void SetEventFromDriver(std::uint32_t eventWord) {
  EventTokens().With(eventWord, [](Event::State* state) { SetLocked(*state); });
}

}  // namespace tarvo::platform
