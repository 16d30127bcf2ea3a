// Camera selection and the older single-device functions. None of them checks a
// camera state.
#include "api/guard.h"
#include "tarvo.h"

using namespace tarvo;

namespace {
// Lowest handle that SetCurrentCamera accepts; 99 answers ST_ARG1_INVALID.
constexpr std::uint32_t kFirstHandle = 100;
}

extern "C" {

TarvoStatus TARVO_CALL GetAvailableCameras(int32_t* count) {
  return WithLibrary([&](Library& library) {
    if (count == nullptr) return ST_ARG1_INVALID;
    // The count is read only after this call, as in the other functions here that use it.
    library.EnsureCameraCounts();
    *count = library.AvailableCameraCount();
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetCameraHandle(int32_t cameraIndex, int32_t* handle) {
  return WithLibrary([&](Library& library) {
    library.EnsureCameraCounts();
    // Indexes run from 0: with two cameras 0 and 1 pass and 2 is refused. The index is judged
    // before the pointer, so a bad index with a null pointer answers ST_ARG1_INVALID.
    if (cameraIndex < 0 || cameraIndex >= library.AvailableCameraCount() ||
        cameraIndex >= kMaxCameras) {
      return ST_ARG1_INVALID;
    }
    if (handle == nullptr) return ST_ARG2_INVALID;
    *handle = static_cast<int32_t>(library.GiveOutHandle(cameraIndex));
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetCurrentCamera(int32_t handle) {
  return WithLibrary([&](Library& library) {
    library.EnsureCameraCounts();
    // Compared while still signed: after the cast below, -1 would be looked up as 4294967295.
    if (handle < static_cast<int32_t>(kFirstHandle)) return ST_ARG1_INVALID;
    int32_t index = library.IndexOfHandle(static_cast<uint32_t>(handle));
    if (index < 0) return ST_ARG1_INVALID;
    return library.SelectCameraIndex(index);
  });
}

TarvoStatus TARVO_CALL GetCurrentCamera(int32_t* handle) {
  return WithLibrary([&](Library& library) {
    if (handle == nullptr) return ST_ARG1_INVALID;
    library.EnsureCameraCounts();
    *handle = static_cast<int32_t>(library.HandleOf(library.CurrentIndex()));
    return ST_SUCCESS;
  });
}

// Fixed at one device, whatever GetAvailableCameras counts, which fits SelectDevice and GetID
// taking device 0 alone.
TarvoStatus TARVO_CALL GetNumberDevices(int32_t* count) {
  return WithLibrary([&](Library&) {
    if (count == nullptr) return ST_ARG1_INVALID;
    *count = 1;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SelectDevice(int32_t device) {
  // Selects nothing and does not touch the library.
  return device == 0 ? ST_SUCCESS : ST_ARG1_INVALID;
}

TarvoStatus TARVO_CALL GetID(int32_t device, int32_t* id) {
  // Unlike its neighbours, this one passes the camera guard, which is judged before the arguments.
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera&) {
    if (device != 0) return ST_ARG1_INVALID;
    if (id == nullptr) return ST_ARG2_INVALID;
    *id = 0;
    return ST_SUCCESS;
  });
}

}  // extern "C"
