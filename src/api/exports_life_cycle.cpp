// Initialize, InitializeDevice and ShutDown: each has its own state rule.
#include "api/guard.h"
#include "api/life_cycle.h"
#include "tarvo.h"

using namespace tarvo;

extern "C" {

TarvoStatus TARVO_CALL InitializeDevice(const char* directory) {
  return WithLibrary(
      [&](Library& library) { return OpenCamera(library, library.CurrentIndex(), directory); });
}

TarvoStatus TARVO_CALL Initialize(const char* directory) {
  return WithLibrary([&](Library& library) {
    library.EnsureCameraCounts();
    library.SelectCameraIndex(library.CurrentIndex());
    return StartUpCamera(library, library.CurrentIndex(), directory);
  });
}

TarvoStatus TARVO_CALL ShutDown(void) {
  return WithLibrary([&](Library& library) {
    // The spectrograph object of the process goes first, whatever camera is current;
    // the accessories that need one attach it when they land.
    TearDownCamera(library, library.CurrentIndex());
    return ST_SUCCESS;
  });
}

}  // extern "C"
