// The settings values that the timing model and the table builder tell apart.
#pragma once

namespace tarvo::timing {

// Read modes.
inline constexpr int kFullVerticalBinning = 0;
inline constexpr int kImage = 4;

// Acquisition modes.
inline constexpr int kFastKinetics = 4;
inline constexpr int kFrameTransfer = 6;
inline constexpr int kFrameTransferRunTillAbort = 7;

// Trigger modes.
inline constexpr int kInternalTrigger = 0;
inline constexpr int kExternalTrigger = 1;
inline constexpr int kExternalStartTrigger = 6;

// Head class 2 counts its times at 10 kHz in even ticks.
inline constexpr int kOperationClass2 = 2;

// CustomSizeMode once a custom detector size is set.
inline constexpr int kCustomSizeSet = 255;

// FastExtTrigger 1 skips the keep-clean cycles before an external trigger.
inline constexpr int kFastExtTriggerNoKeepClean = 1;
inline constexpr int kFastExtTriggerMax = 2;

inline constexpr bool IsFrameTransfer(int acquisitionMode) {
  return acquisitionMode == kFrameTransfer || acquisitionMode == kFrameTransferRunTillAbort;
}

}  // namespace tarvo::timing
