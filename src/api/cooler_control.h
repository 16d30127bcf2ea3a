// The cooler as the temperature functions, the monitor and ShutDown drive it.
// Each takes the camera's API lock itself (it may be held already).
#pragma once

#include <cstdint>

#include "tarvo.h"

namespace tarvo {

struct Camera;
struct CameraSlot;

// A new set point within the cooler's settable range (the caller checks it):
// kept, and sent when the cooler is on. The controller's status, or ST_SUCCESS
// when nothing was sent.
TarvoStatus ChangeSetPoint(Camera& camera, std::int32_t celsius);

// Sends the set point and marks the cooler on; ST_SUCCESS when it already is.
TarvoStatus SwitchCoolerOn(Camera& camera);

// Switches the cooler off and marks it so; ST_SUCCESS when it already is. When
// the controller refuses, the cooler stays marked on, so a later call tries
// again.
TarvoStatus SwitchCoolerOff(Camera& camera);

// One look of the temperature monitor at the cooler of an idle head with the
// I2C sequencer: a reading, the drift check, and every 25 readings after the
// set point was reached the decision whether it is stable. Call it with the
// API lock held.
void WatchCooler(CameraSlot& slot);

}  // namespace tarvo
