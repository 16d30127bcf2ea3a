/*
 * acquire.c - a first Tarvo client: start a camera up, cool it, take a kinetic
 * series of spectra while showing its progress, read the series back, save it,
 * take an image of the whole sensor and save that in every file format, and
 * shut the camera down (which switches the cooler off again).
 *
 * Build:  cc -I include examples/acquire.c -L build/release -ltarvo -o acquire
 * Run:    scripts/simulate pci-classic ./acquire
 * The configuration directory comes from $TARVO_CONFIG_DIR (or the first argument).
 */
#ifndef _WIN32
#define _POSIX_C_SOURCE 199309L /* nanosleep */
#endif
#include <stdio.h>
#include <stdlib.h>

#include "tarvo.h"

#ifdef _WIN32
#include <windows.h>
static void pause_ms(unsigned ms) { Sleep(ms); }
#else
#include <time.h>
static void pause_ms(unsigned ms) {
  struct timespec pause = {(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
  nanosleep(&pause, NULL);
}
#endif

enum { kSeriesLength = 10, kCoolingChecks = 240 };
static const int32_t kTargetCelsius = -30;

/* Prints what failed and answers 1, so that the caller can stop. */
static int failed(const char* call, TarvoStatus status) {
  if (status == ST_SUCCESS) return 0;
  fprintf(stderr, "%s failed: status %u\n", call, (unsigned)status);
  return 1;
}

/* Switches the cooler on and waits, up to a minute, for the head to settle.
 * A head's controller reports the temperature stable as soon as it is near the
 * set point. A head with the I2C sequencer has no such report: the library
 * judges its temperature over 25 readings, five seconds apart, so it reports
 * stable only after about two minutes. Within this minute such a head shows
 * "not yet stable", which is no fault. */
static int cool(void) {
  int32_t celsius = 0;
  TarvoStatus status = ST_TEMP_NOT_REACHED;
  if (failed("SetTemperature", SetTemperature(kTargetCelsius))) return 1;
  if (failed("CoolerON", CoolerON())) return 1;
  for (int check = 0; check < kCoolingChecks && status != ST_TEMP_STABILIZED; ++check) {
    status = GetTemperature(&celsius);
    if (status != ST_TEMP_STABILIZED && status != ST_TEMP_NOT_REACHED)
      return failed("GetTemperature", status);
    printf("\rCooling to %d C: now %d C ", (int)kTargetCelsius, (int)celsius);
    fflush(stdout);
    if (status != ST_TEMP_STABILIZED) pause_ms(250);
  }
  printf("%s\n", status == ST_TEMP_STABILIZED
                     ? "(stable)"
                     : "(not yet stable: a head judged over several readings reports stable "
                       "after about two minutes)");
  return 0;
}

/* A kinetic series of full-vertical-binning spectra: one row of pixels each. */
static int take_series(int32_t* pixels) {
  int32_t width = 0;
  int32_t height = 0;
  int32_t status = (int32_t)ST_ACQUIRING;
  if (failed("GetDetector", GetDetector(&width, &height))) return 1;
  *pixels = width;
  if (failed("SetReadMode", SetReadMode(0))) return 1;
  if (failed("SetAcquisitionMode", SetAcquisitionMode(3))) return 1;
  if (failed("SetExposureTime", SetExposureTime(0.05f))) return 1;
  if (failed("SetNumberKinetics", SetNumberKinetics(kSeriesLength))) return 1;
  if (failed("SetKineticCycleTime", SetKineticCycleTime(0.1f))) return 1;

  if (failed("StartAcquisition", StartAcquisition())) return 1;
  while ((TarvoStatus)status == ST_ACQUIRING) {
    int32_t accumulations = 0;
    int32_t images = 0;
    /* Wakes when an image has arrived or the series has ended. */
    if (failed("WaitForAcquisition", WaitForAcquisition())) return 1;
    GetAcquisitionProgress(&accumulations, &images);
    printf("\rImage %d of %d ", (int)images, kSeriesLength);
    fflush(stdout);
    if (failed("GetStatus", GetStatus(&status))) return 1;
  }
  printf("\n");
  /* GetStatus writes how the series ended: ST_IDLE, or the error that ended it. */
  if ((TarvoStatus)status == ST_IDLE) return 0;
  return failed("the series", (TarvoStatus)status);
}

/* Reads the series back and prints a line per spectrum. */
static int read_series(int32_t pixels) {
  uint32_t size = (uint32_t)pixels * kSeriesLength;
  int32_t* data = malloc(size * sizeof *data);
  if (data == NULL) return 1;
  if (failed("GetAcquiredData", GetAcquiredData(data, size))) {
    free(data);
    return 1;
  }
  for (int image = 0; image < kSeriesLength; ++image) {
    const int32_t* spectrum = data + (size_t)image * (size_t)pixels;
    long long sum = 0;
    int32_t peak = 0;
    for (int32_t x = 0; x < pixels; ++x) {
      sum += spectrum[x];
      if (spectrum[x] > spectrum[peak]) peak = x;
    }
    printf("Spectrum %2d: mean %lld counts, peak of %d counts at pixel %d\n", image + 1,
           sum / pixels, (int)spectrum[peak], (int)peak + 1);
  }
  free(data);
  return 0;
}

/* Saves the series as a multi-channel image file, with a comment. */
static int save_series(void) {
  if (failed("SaveAsCommentedSif", SaveAsCommentedSif("series.sif", "first series"))) return 1;
  printf("Saved series.sif\n");
  return 0;
}

/* One image of the whole sensor, saved as a multi-channel image file, an EDF
 * file, a 16-bit grey TIFF and a bitmap (grey, scaled to its own range). */
static int take_and_save_image(void) {
  int32_t width = 0;
  int32_t height = 0;
  int32_t status = (int32_t)ST_ACQUIRING;
  if (failed("GetDetector", GetDetector(&width, &height))) return 1;
  if (failed("SetReadMode", SetReadMode(4))) return 1;
  if (failed("SetImage", SetImage(1, 1, 1, width, 1, height))) return 1;
  if (failed("SetAcquisitionMode", SetAcquisitionMode(1))) return 1;
  if (failed("StartAcquisition", StartAcquisition())) return 1;
  if (failed("WaitForAcquisition", WaitForAcquisition())) return 1;
  while ((TarvoStatus)status == ST_ACQUIRING) {
    if (failed("GetStatus", GetStatus(&status))) return 1;
    if ((TarvoStatus)status == ST_ACQUIRING) pause_ms(10);
  }
  if ((TarvoStatus)status != ST_IDLE) return failed("the image", (TarvoStatus)status);
  if (failed("SaveAsSif", SaveAsSif("image.sif"))) return 1;
  if (failed("SaveAsEDF", SaveAsEDF("image.edf", 0))) return 1;
  if (failed("SaveAsTiff", SaveAsTiff("image.tif", NULL, 1, 1))) return 1;
  if (failed("SaveAsBmp", SaveAsBmp("image.bmp", NULL, 0, 0))) return 1;
  printf("Saved image.sif, image.edf, image.tif and image.bmp\n");
  return 0;
}

int main(int argc, char** argv) {
  const char* directory = argc > 1 ? argv[1] : getenv("TARVO_CONFIG_DIR");
  int32_t cameras = 0;
  int32_t handle = 0;
  int32_t pixels = 0;
  int result = 1;

  if (failed("GetAvailableCameras", GetAvailableCameras(&cameras))) return 1;
  printf("Cameras found: %d\n", (int)cameras);
  if (cameras < 1) return 1;
  if (failed("GetCameraHandle", GetCameraHandle(0, &handle))) return 1;
  if (failed("SetCurrentCamera", SetCurrentCamera(handle))) return 1;

  if (!failed("Initialize", Initialize(directory))) {
    printf("Camera 0 is ready\n");
    if (cool() == 0 && take_series(&pixels) == 0 && read_series(pixels) == 0 &&
        save_series() == 0 && take_and_save_image() == 0)
      result = 0;
  }
  if (failed("ShutDown", ShutDown())) return 1;
  printf("Camera 0 is shut down\n");
  return result;
}
