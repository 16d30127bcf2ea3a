// Acquisition control: prepare, start, follow, wait for and abort an
// acquisition, and give its buffers back.
#include <mutex>

#include "api/acquisition_control.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "tarvo.h"

using namespace tarvo;

extern "C" {

// PrepareCamera runs under the API lock. StartAcquisition and GetSizeOfCircularBuffer come through
// this export too, so a change to its guard or answers reaches both.
TarvoStatus TARVO_CALL PrepareAcquisition(void) {
  return WithCamera(Needs::kController, Lock::kApi,
                    [](Camera& camera) { return PrepareCamera(camera); });
}

TarvoStatus TARVO_CALL StartAcquisition(void) {
  TarvoStatus status = PrepareAcquisition();
  if (status != ST_SUCCESS) return status;
  return WithCamera(Needs::kController, Lock::kApi, [](Camera& camera) {
    // Reset before the start: done afterwards, it could wipe out the signal of an acquisition that
    // ends at once. It also clears a signal left by CancelWait.
    camera.slot.acquisitionEvent.Reset();
    TarvoStatus started = camera.slot.micro->StartAcquisition();
    // A start that fails leaves the state as it was.
    if (started == ST_SUCCESS) camera.slot.state.store(CameraState::kAcquiring);
    return started;
  });
}

TarvoStatus TARVO_CALL AbortAcquisition(void) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [](Camera& camera) {
    // Answered before the lock is taken, so a call with nothing to abort does not wait for another
    // thread's copy.
    if (camera.slot.State() == CameraState::kIdle) return ST_IDLE;
    if (camera.slot.State() == CameraState::kOpened) return ST_HARDWARE_ERROR;
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    // GetStatus in another thread may have ended it meanwhile.
    if (camera.slot.State() != CameraState::kAcquiring) return ST_IDLE;
    TarvoStatus status = camera.slot.micro->AbortAcquisition();
    // The state goes back to idle even when the controller's abort fails; the caller still
    // receives that failure.
    camera.slot.state.store(CameraState::kIdle);
    return status;
  });
}

TarvoStatus TARVO_CALL GetStatus(int32_t* status) {
  // Not a pure query: AcquisitionStatus can end a finished acquisition and so change the camera's
  // state.
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    if (status == nullptr) return ST_ARG1_INVALID;
    *status = static_cast<int32_t>(AcquisitionStatus(camera));
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL WaitForAcquisition(void) {
  // The slot is picked once, at the call, so a later SetCurrentCamera does not move the wait to
  // another camera.
  return WithLibrary(
      [](Library& library) { return WaitOnAcquisitionEvent(library.CurrentSlot()); });
}

TarvoStatus TARVO_CALL WaitForAcquisitionByHandle(int32_t handle) {
  return WithLibrary([&](Library& library) {
    std::int32_t index = library.IndexOfHandle(static_cast<std::uint32_t>(handle));
    if (index < 0) return ST_ARG1_INVALID;
    return WaitOnAcquisitionEvent(library.Slot(index));
  });
}

TarvoStatus TARVO_CALL CancelWait(void) {
  return WithLibrary([](Library& library) {
    CameraSlot& slot = library.CurrentSlot();
    // The flag goes first: a waiter woken by the event must already find it set.
    slot.cancelWait.store(true);
    slot.acquisitionEvent.Set();
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL FreeInternalMemory(void) {
  return WithCamera(Needs::kController, Lock::kApi,
                    [](Camera& camera) { return camera.slot.micro->FreeInternalMemory(); });
}

TarvoStatus TARVO_CALL SetMessageWindow(void* window) {
  // The window is not kept: the library posts no messages to its client.
  (void)window;
  // The window is ignored, null included, but the idle guard still applies.
  return WithCamera(Needs::kIdle, Lock::kNone, [](Camera&) { return ST_SUCCESS; });
}

}  // extern "C"
