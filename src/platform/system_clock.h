// The system's own clock, which GetClock() answers while no test clock is
// installed. Each system side defines it.
#pragma once

#include "platform/clock.h"

namespace tarvo::platform {

Clock& SystemClock();

}  // namespace tarvo::platform
