// The EM gain of an electron-multiplying head.
#include <cstdint>
#include <mutex>

#include "api/guard.h"
#include "controller/micro.h"
#include "settings/acq_data.h"

using namespace tarvo;

namespace {

// USB camera types that may change the gain while they acquire.
constexpr std::int32_t kGainWhileAcquiringTypes[] = {4, 6, 8, 10};

bool ChangesGainWhileAcquiring(Micro& micro) {
  if (!micro.IsUsb()) return false;
  std::int32_t type = 0;
  micro.GetUsbCameraType(type);
  for (std::int32_t allowed : kGainWhileAcquiringTypes) {
    if (type == allowed) return true;
  }
  return false;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetEMCCDGain(int32_t gain) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    CameraSlot& slot = camera.slot;
    const CameraState state = slot.State();
    if (state == CameraState::kAcquiring && !ChangesGainWhileAcquiring(*slot.micro))
      return ST_ACQUIRING;
    if (state == CameraState::kOpened) return ST_HARDWARE_ERROR;
    AcqData& acq = *slot.settings;
    const std::int64_t largest = (std::int64_t{1} << (acq.GainDAC % 32)) - 1;
    if (gain < 0 || gain > largest) return ST_ARG1_INVALID;
    std::lock_guard<std::recursive_mutex> held(slot.apiLock);
    acq.Gain = gain;
    // The answer is that of the gain's own write to the head.
    return slot.micro->SetEMCCDGain(acq);
  });
}

}  // extern "C"
