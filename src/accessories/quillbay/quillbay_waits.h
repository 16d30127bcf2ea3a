// How long the spectrograph's waits may last. Every wait for a motor (busy
// polls, sensor searches) gives up after the longest move the instrument makes,
// with a wide margin: a full turn of the grating turret at the slowest homing
// speed takes a few minutes, a slit or filter move seconds. A wait that gives
// up reports a failure; it never hangs its caller on a stuck sensor, a status
// read that keeps failing or a bus with nothing on it.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace tarvo::accessories {
class EEQuilData;
}

namespace tarvo::accessories::quillbay {

inline constexpr std::uint32_t kLongestMoveMs = 10 * 60 * 1000;

// Started when a wait begins; Expired once kLongestMoveMs have passed on the
// clock in use. A poll loop without sleeps of its own calls Pause between two
// polls, which gives up the processor (and lets a test clock move on).
class MoveDeadline {
 public:
  MoveDeadline() : start_(platform::GetClock().TickCountMs()) {}
  bool Expired() const { return platform::GetClock().TickCountMs() - start_ >= kLongestMoveMs; }
  static void Pause() { platform::GetClock().PollPause(); }

 private:
  std::uint32_t start_;
};

// Polls the busy bits of `axis`'s motor group (EEQuilData::IsBusy, 10 ms a
// poll) until the group is idle: true then; false when the longest move has
// passed first. A failed status read counts as busy.
bool WaitUntilIdle(EEQuilData& record, int axis);

}  // namespace tarvo::accessories::quillbay
