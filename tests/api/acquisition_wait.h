// The wait of a test for the end of an acquisition, bounded in real time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "tarvo.h"

namespace tarvo::test {

// Polls GetStatus every millisecond while the current camera is acquiring,
// `beforeEachPoll` (selecting a camera, say) first each time. Answers the
// status that ended the wait: what GetStatus wrote, or ST_ACQUIRING when it
// failed or when the camera still acquired after `limit`; in that case the
// acquisition is aborted first.
inline std::int32_t WaitWhileAcquiring(std::chrono::milliseconds limit,
                                       const std::function<void()>& beforeEachPoll = {}) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  constexpr auto kAcquiring = static_cast<std::int32_t>(ST_ACQUIRING);
  for (;;) {
    if (beforeEachPoll) beforeEachPoll();
    std::int32_t status = kAcquiring;
    if (GetStatus(&status) != ST_SUCCESS) return kAcquiring;
    if (status != kAcquiring) return status;
    if (std::chrono::steady_clock::now() > deadline) {
      AbortAcquisition();
      return kAcquiring;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace tarvo::test
