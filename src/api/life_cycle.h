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

}  // namespace tarvo
