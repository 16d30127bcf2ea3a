/*
 * unload_client.c - a 32-bit Windows client that leaves without ShutDown.
 *
 * It loads tarvo.dll by LoadLibrary, starts the simulated USB camera from the
 * configuration directory in argv[2] and switches its cooler on, so that the
 * library's own end of the process has a cooler to switch off (an idle camera)
 * or to leave alone (an acquiring one). It then leaves as argv[1] says:
 *   idle-free       FreeLibrary while the camera is idle;
 *   acquiring-free  FreeLibrary while a run-till-abort acquisition runs;
 *   acquiring-exit  returns from main while that acquisition runs.
 * After FreeLibrary it goes on for a while: a thread of the library's that had
 * outlived the DLL's code would crash it then. Exit code 0 when all went as it
 * should; the caller puts a time limit on the run, so a hang shows as well.
 */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "tarvo.h"

enum { kFramesFlowMs = 1000, kAfterFreeMs = 2000 };

typedef TarvoStatus(TARVO_CALL* InitializeFunction)(const char* directory);
typedef TarvoStatus(TARVO_CALL* SetIntegerFunction)(int32_t value);
typedef TarvoStatus(TARVO_CALL* SetFloatFunction)(float value);
typedef TarvoStatus(TARVO_CALL* ActionFunction)(void);
typedef TarvoStatus(TARVO_CALL* GetIntegerFunction)(int32_t* value);

/* An export of `module` as the generic function type, or NULL. */
static void (*find(HMODULE module, const char* name))(void) {
  void (*function)(void) = (void (*)(void))GetProcAddress(module, name);
  if (function == NULL) fprintf(stderr, "tarvo.dll has no %s\n", name);
  return function;
}

static int failed(const char* call, TarvoStatus status) {
  if (status == ST_SUCCESS) return 0;
  fprintf(stderr, "%s failed: status %u\n", call, (unsigned)status);
  return 1;
}

/* Starts the camera with its cooler on, and with `acquire` a run-till-abort
 * acquisition of full-vertical-binning spectra that is still running when this
 * answers. */
static int start_camera(HMODULE module, const char* directory, int acquire) {
  InitializeFunction initialize = (InitializeFunction)find(module, "Initialize");
  SetIntegerFunction set_temperature = (SetIntegerFunction)find(module, "SetTemperature");
  ActionFunction cooler_on = (ActionFunction)find(module, "CoolerON");
  SetIntegerFunction set_mode = (SetIntegerFunction)find(module, "SetAcquisitionMode");
  SetIntegerFunction set_read_mode = (SetIntegerFunction)find(module, "SetReadMode");
  SetFloatFunction set_exposure = (SetFloatFunction)find(module, "SetExposureTime");
  ActionFunction start = (ActionFunction)find(module, "StartAcquisition");
  GetIntegerFunction get_status = (GetIntegerFunction)find(module, "GetStatus");
  int32_t status = 0;
  if (!initialize || !set_temperature || !cooler_on || !set_mode || !set_read_mode ||
      !set_exposure || !start || !get_status)
    return 1;
  if (failed("Initialize", initialize(directory)) ||
      failed("SetTemperature", set_temperature(-20)) || failed("CoolerON", cooler_on())) {
    return 1;
  }
  if (!acquire) return 0;
  if (failed("SetAcquisitionMode", set_mode(5)) || failed("SetReadMode", set_read_mode(0)) ||
      failed("SetExposureTime", set_exposure(0.01f)) || failed("StartAcquisition", start())) {
    return 1;
  }
  Sleep(kFramesFlowMs);
  if (failed("GetStatus", get_status(&status))) return 1;
  if ((TarvoStatus)status != ST_ACQUIRING) {
    fprintf(stderr, "the acquisition is not running: status %d\n", (int)status);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  const char* how = argc > 2 ? argv[1] : "";
  int acquire = strcmp(how, "acquiring-free") == 0 || strcmp(how, "acquiring-exit") == 0;
  int unload = strcmp(how, "idle-free") == 0 || strcmp(how, "acquiring-free") == 0;
  HMODULE module = NULL;
  if (!acquire && !unload) {
    fprintf(stderr, "usage: unload_client idle-free|acquiring-free|acquiring-exit DIRECTORY\n");
    return 2;
  }
  module = LoadLibraryA("tarvo.dll");
  if (module == NULL) {
    fprintf(stderr, "LoadLibrary(tarvo.dll) failed: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  if (start_camera(module, argv[2], acquire)) return 1;
  if (!unload) {
    printf("%s: returning from main with the camera acquiring\n", how);
    return 0; /* the library's own exit work runs */
  }
  if (!FreeLibrary(module)) {
    fprintf(stderr, "FreeLibrary failed: %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  Sleep(kAfterFreeMs);
  printf("%s: freed tarvo.dll and went on\n", how);
  return 0;
}
