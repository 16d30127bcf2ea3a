// A camera's life cycle: opening (InitializeDevice), start-up (Initialize) and
// shutting down (ShutDown). Each acts on the camera it is given; the exports
// hand them the current camera. Call them from one thread at a time.
#pragma once

#include <cstdint>

#include "tarvo.h"

namespace tarvo {

class Library;

// Opens the camera: settings record, controller object, configuration, device.
TarvoStatus OpenCamera(Library& library, std::int32_t index, const char* directory);

// Opens the camera when needed and completes its start-up (controller program and
// FPGA, versions, head set-up, DMA buffer, geometry, temperature range, acquisition
// event, temperature monitor).
TarvoStatus StartUpCamera(Library& library, std::int32_t index, const char* directory);

// Everything ShutDown does for the camera after the process-wide objects: the
// cooler (unless the client keeps it running), the monitor thread, a thread
// waiting for the acquisition, a running acquisition, the controller object,
// the settings record, and the process's background and reference frames; the
// camera is then not initialised.
void TearDownCamera(Library& library, std::int32_t index);

// The library's part in the end of a process that left its cameras open, once
// the system has ended every other thread (platform::ProcessIsEnding): the
// current camera's cooler is switched off when its cooler mode is 0, the camera
// is idle and its API lock is free, and every camera's monitor thread gets its
// stop request. Nothing waits for a lock, a thread or a device; the cameras
// stay as they are, for the system to close with the process.
void LeaveAtProcessEnd(Library& library);

}  // namespace tarvo
