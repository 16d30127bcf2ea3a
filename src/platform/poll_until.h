// The bounded poll of a hardware flag: the card's mailboxes and its doorbell.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace tarvo::platform {

// Polls after the time-out has passed before a wait gives up, so that a
// controller program that is merely slow (or a host that was descheduled) is
// not mistaken for a dead one.
inline constexpr std::uint32_t kPollsAfterTimeout = 10000;

// Polls `test` until it holds and answers true. Answers false once at least
// `timeoutMs` milliseconds have passed on the clock in use and
// kPollsAfterTimeout further polls have not met the test. Between two polls it
// gives the processor up (Clock::PollPause), so the wait does not spin.
template <class Test>
bool PollUntil(Test&& test, std::uint32_t timeoutMs) {
  Clock& clock = GetClock();
  const std::uint32_t start = clock.TickCountMs();
  bool late = false;
  std::uint32_t latePolls = 0;
  for (;;) {
    if (test()) return true;
    if (late) {
      if (++latePolls >= kPollsAfterTimeout) return false;
    } else if (clock.TickCountMs() - start >= timeoutMs) {
      late = true;
    }
    clock.PollPause();
  }
}

}  // namespace tarvo::platform
