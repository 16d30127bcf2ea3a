// Events: the system's manual- or auto-reset event objects.
//
// Set, Reset and the waits may be called from any thread. An Event must outlive
// every wait on it. Time-outs are real time: a test clock (SetClockForTesting)
// does not shorten them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tarvo::platform {

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

class Event {
 public:
  enum class Reset { kManual, kAuto };
  explicit Event(Reset reset, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  // Does not consume an auto-reset event.
  bool IsSet() const;
  // True when the event was (or became) set within `timeoutMs` (kInfinite: no limit).
  // An auto-reset event is reset by the wait that sees it.
  bool Wait(std::uint32_t timeoutMs);

  // The word that stands for this event in a block handed to the kernel driver:
  // the handle value on Windows, a token that the stand-in driver resolves
  // elsewhere. Never 0. Once the event is destroyed its token names nothing, so
  // a late set from the driver is ignored.
  std::uint32_t DriverWord() const;
  // The system's handle (a HANDLE on Windows); for handing to system calls.
  void* NativeHandle() const;

  // A client program's own event, handed in by its handle, that Set signals
  // as well: on Windows an event handle (the driver's word then names the
  // client's event), on Linux a file descriptor open for writing, normally an
  // eventfd, to which Set adds 1 (include/tarvo.h). The event keeps its own
  // copy of the handle, so the client may close its one. nullptr: none.
  // False when the handle names nothing that can be signalled; the event then
  // keeps the client object it had. Any thread.
  bool SignalClient(void* handle);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// Waits until one of `events` is set; answers its index, or -1 when `timeoutMs`
// passed first. When several are set the lowest index wins, and only that one
// is reset if it is an auto-reset event. At most kMaxWaitEvents events, none
// null; any other list answers -1 at once.
inline constexpr std::size_t kMaxWaitEvents = 64;
int WaitForAny(std::span<Event* const> events, std::uint32_t timeoutMs);

}  // namespace tarvo::platform
