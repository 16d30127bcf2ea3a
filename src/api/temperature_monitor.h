// The temperature monitor: one thread per initialised camera that watches the
// cooler of an idle head with the I2C sequencer every 5000 ms, under the API lock.
#pragma once

#include <cstdint>

namespace tarvo {

class Library;
struct CameraSlot;

// Starts the camera's monitor thread. The stop request is cleared before the
// thread starts, so a stop given to an earlier thread cannot end the new one.
void StartMonitorThread(Library& library, std::int32_t cameraIndex);

// Asks the camera's monitor thread to end, wakes it and waits until it has ended.
// Call it without holding the camera's API lock.
void StopMonitorThread(CameraSlot& slot);

}  // namespace tarvo
