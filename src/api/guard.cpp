#include "api/guard.h"

namespace tarvo {

TarvoStatus CheckGuard(Needs needs, CameraState state) {
  if (needs == Needs::kNothing) return ST_SUCCESS;
  if (state == CameraState::kNotInitialized) return ST_NOT_INITIALIZED;
  bool needsIdle = needs == Needs::kIdle || needs == Needs::kController;
  if (needsIdle && state == CameraState::kAcquiring) return ST_ACQUIRING;
  bool needsController = needs == Needs::kController || needs == Needs::kControllerAnyState;
  if (needsController && state == CameraState::kOpened) return ST_HARDWARE_ERROR;
  return ST_SUCCESS;
}

}  // namespace tarvo
