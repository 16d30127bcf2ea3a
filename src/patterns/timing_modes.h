// The settings values that only the timing model and the table builder tell
// apart; the modes they share with the rest are in settings/acquisition_modes.h.
#pragma once

#include "settings/acquisition_modes.h"

namespace tarvo::timing {

// FastExtTrigger 1 skips the keep-clean cycles before an external trigger.
inline constexpr int kFastExtTriggerNoKeepClean = 1;
inline constexpr int kFastExtTriggerMax = 2;

inline constexpr bool IsFrameTransfer(int acquisitionMode) {
  return acquisitionMode == acq_mode::kFrameTransfer ||
         acquisitionMode == acq_mode::kRunTillAbortFrameTransfer;
}

}  // namespace tarvo::timing
