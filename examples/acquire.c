/*
 * acquire.c - the smallest Tarvo client: find a camera, start it up, say what it
 * is, and shut it down.
 *
 * Build:  cc -I include examples/acquire.c -L build/release -ltarvo -o acquire
 * Run:    scripts/simulate pci-classic ./acquire
 * The configuration directory comes from $TARVO_CONFIG_DIR (or the first argument).
 */
#include <stdio.h>
#include <stdlib.h>

#include "tarvo.h"

/* Prints what failed and answers 1, so that main can stop. */
static int failed(const char* call, TarvoStatus status) {
  if (status == ST_SUCCESS) return 0;
  fprintf(stderr, "%s failed: status %u\n", call, (unsigned)status);
  return 1;
}

int main(int argc, char** argv) {
  const char* directory = argc > 1 ? argv[1] : getenv("TARVO_CONFIG_DIR");
  int32_t cameras = 0;
  int32_t handle = 0;

  if (failed("GetAvailableCameras", GetAvailableCameras(&cameras))) return 1;
  printf("Cameras found: %d\n", (int)cameras);
  if (cameras < 1) return 1;

  if (failed("GetCameraHandle", GetCameraHandle(0, &handle))) return 1;
  if (failed("SetCurrentCamera", SetCurrentCamera(handle))) return 1;
  printf("Camera 0 has handle %d\n", (int)handle);

  if (failed("Initialize", Initialize(directory))) {
    ShutDown();
    return 1;
  }
  printf("Camera 0 is ready\n");

  if (failed("ShutDown", ShutDown())) return 1;
  printf("Camera 0 is shut down\n");
  return 0;
}
