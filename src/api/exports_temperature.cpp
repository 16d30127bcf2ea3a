// The cooler: set point, on and off, the temperature and its status, and
// whether ShutDown switches the cooler off.
#include <cmath>
#include <mutex>

#include "api/argument_checks.h"
#include "api/cooler_control.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr std::int32_t kNoRange = -999;

bool InCoolerRange(const CoolerRecord& cooler, std::int32_t celsius) {
  return celsius >= cooler.Lowest && celsius <= cooler.Highest;
}

// The temperature and its status, under the API lock.
TarvoStatus ReadTemperature(Camera& camera, float& celsius) {
  CameraSlot& slot = camera.slot;
  TarvoStatus status = slot.micro->GetTemperature(celsius);
  // No reading, on any head, is a hardware error, never a temperature status.
  if (std::trunc(celsius) == kNoTemperatureReading) return ST_HARDWARE_ERROR;
  if (slot.config.Cooler.On == 0) return ST_TEMP_OFF;
  if (slot.micro->records().RecordedTemperatureStatus.load() == ST_TEMP_NOT_REACHED) {
    // The controller found the head away from its set point after reaching it:
    // the set point becomes where the head is.
    const std::int32_t here = TruncatedToInt32(celsius);
    if (InCoolerRange(slot.config.Cooler, here)) ChangeSetPoint(camera, here);
    return ST_TEMP_OUT_OF_RANGE;
  }
  return status;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetTemperature(int32_t celsius) {
  return WithCamera(Needs::kControllerAnyState, Lock::kApi, [&](Camera& camera) {
    if (camera.slot.State() == CameraState::kAcquiring) return ST_ACQUIRING;
    if (!InCoolerRange(camera.slot.config.Cooler, celsius)) return ST_ARG1_INVALID;
    return ChangeSetPoint(camera, celsius);
  });
}

TarvoStatus TARVO_CALL GetTemperatureRange(int32_t* lowest, int32_t* highest) {
  if (lowest != nullptr) *lowest = kNoRange;
  if (highest != nullptr) *highest = kNoRange;
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (TarvoStatus status = FirstNull({{1, lowest}, {2, highest}}); status != ST_SUCCESS)
      return status;
    *lowest = camera.slot.config.Cooler.Lowest;
    *highest = camera.slot.config.Cooler.Highest;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL CoolerON(void) {
  return WithCamera(Needs::kController, Lock::kNone,
                    [](Camera& camera) { return SwitchCoolerOn(camera); });
}

TarvoStatus TARVO_CALL CoolerOFF(void) {
  return WithCamera(Needs::kController, Lock::kNone,
                    [](Camera& camera) { return SwitchCoolerOff(camera); });
}

TarvoStatus TARVO_CALL GetTemperatureF(float* celsius) {
  if (celsius != nullptr) *celsius = kNoTemperatureReading;
  return WithCamera(Needs::kControllerAnyState, Lock::kApi, [&](Camera& camera) {
    if (camera.slot.State() == CameraState::kAcquiring) return ST_ACQUIRING;
    if (celsius == nullptr) return ST_ARG1_INVALID;
    return ReadTemperature(camera, *celsius);
  });
}

TarvoStatus TARVO_CALL GetTemperature(int32_t* celsius) {
  float reading = kNoTemperatureReading;
  TarvoStatus status = GetTemperatureF(celsius != nullptr ? &reading : nullptr);
  if (celsius != nullptr) *celsius = TruncatedToInt32(reading);
  return status;
}

TarvoStatus TARVO_CALL SetCoolerMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (mode != 0 && mode != 1) return ST_ARG1_INVALID;
    camera.slot.micro->identity.CoolerMode = mode;
    return ST_SUCCESS;
  });
}

}  // extern "C"
