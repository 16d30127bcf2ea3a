// The background frame that the float conversion subtracts; one for the
// process, whatever camera is current.
#include <span>

#include "api/guard.h"
#include "api/reference_frames.h"
#include "tarvo.h"

using namespace tarvo;

extern "C" {

TarvoStatus TARVO_CALL SetBackground(const int32_t* array, uint32_t size) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (array == nullptr) return ST_ARG1_INVALID;
    if (size == 0) return ST_ARG2_INVALID;
    camera.library.Frames().SetBackground(std::span(array, size));
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetBackground(int32_t* array, uint32_t size) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (array == nullptr) return ST_ARG1_INVALID;
    return camera.library.Frames().CopyBackground(std::span(array, size)) ? ST_SUCCESS
                                                                          : ST_ARG2_INVALID;
  });
}

}  // extern "C"
