// The one door of every export: it applies the export's guard, takes the
// camera's API lock where due, and stops exceptions.
//
// An export then reads as: guard, argument checks, one call.
//
//   TarvoStatus TARVO_CALL GetID(int32_t device, int32_t* id) {
//     return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) { ... });
//   }
//
// Guard checks, in order, at the first match: a camera that was never
// initialised (state 3) answers 20075; one that is acquiring (state 1) answers
// 20072 where the export needs an idle camera; one that is only opened (state 2)
// answers 20013 where the export talks to the controller. A failed allocation
// inside an export answers 20010; any other exception 20049.
#pragma once

#include <exception>
#include <new>

#include "api/camera_slot.h"
#include "api/library.h"
#include "tarvo.h"

namespace tarvo {

enum class Needs {
  kNothing,             // no state check
  kInitialised,         // 3 -> 20075
  kIdle,                // 3 -> 20075, 1 -> 20072
  kController,          // 3 -> 20075, 1 -> 20072, 2 -> 20013
  kControllerAnyState,  // 3 -> 20075, 2 -> 20013 (allowed while acquiring)
};

enum class Lock { kNone, kApi };

// What an export's body is handed: the current camera and the library.
struct Camera {
  Library& library;
  CameraSlot& slot;
  std::int32_t index;

  // The camera's settings, there from InitializeDevice to ShutDown: for exports
  // whose guard needs an initialised camera.
  AcqData& settings() const { return *slot.settings; }
};

// The guard's answer for a camera in `state`, or ST_SUCCESS when it passes.
TarvoStatus CheckGuard(Needs needs, CameraState state);

// Runs `body` and turns any exception into a status.
template <class Body>
TarvoStatus Safely(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ST_MEMORY_ERROR;
  } catch (...) {
    return ST_ERROR;
  }
}

template <class Body>
TarvoStatus WithCamera(Needs needs, Lock lock, Body&& body) noexcept {
  return Safely([&]() -> TarvoStatus {
    Library& library = TheLibrary();
    std::int32_t index = library.CurrentIndex();
    CameraSlot& slot = library.Slot(index);
    TarvoStatus guard = CheckGuard(needs, slot.State());
    if (guard != ST_SUCCESS) return guard;
    Camera camera{library, slot, index};
    if (lock == Lock::kApi) {
      std::lock_guard<std::recursive_mutex> held(slot.apiLock);
      return body(camera);
    }
    return body(camera);
  });
}

// For the exports that act on no camera.
template <class Body>
TarvoStatus WithLibrary(Body&& body) noexcept {
  return Safely([&]() -> TarvoStatus { return body(TheLibrary()); });
}

}  // namespace tarvo
