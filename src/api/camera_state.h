// The state of one camera, as every export sees it.
#pragma once

#include <cstdint>

namespace tarvo {

enum class CameraState : std::int32_t {
  kIdle = 0,            // started up; settings may change
  kAcquiring = 1,       // an acquisition runs
  kOpened = 2,          // settings record and controller exist, the device is open,
                        // start-up not (yet) complete
  kNotInitialized = 3,  // at load and after ShutDown
};

}  // namespace tarvo
