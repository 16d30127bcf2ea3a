// NotifyNewImage: what happens once for every frame the hardware completes, and
// for every notification code the driver reports.
//
// The device threads call it (a PCI event thread for each block done and each
// driver notification; a USB event thread for each image), one thread per
// camera, without a lock.
#pragma once

#include <cstdint>

#include "device/camera_records.h"

namespace tarvo {

// Code 0 reports progress: `imagesDone` complete images, and `accumulationsDone`
// accumulations of the image in progress (0: the image is complete). The
// progress counters of the notification record take these values, the gate
// delay of a gated acquisition moves on after each complete image, and a
// client message window (when one is set) is told.
//
// Any other code is a notification of the driver: it is recorded for GetStatus
// (an acquisition error, 20017, 20018, 20019, 20022 or 20025, or a temperature
// status, 20034 to 20040) and passed to the message window; the progress
// counters keep their values.
void NotifyNewImage(CameraRecords& records, std::int32_t code, std::uint32_t imagesDone,
                    std::uint32_t accumulationsDone);

// The notification codes that end an acquisition as failed.
bool IsAcquisitionError(std::uint32_t code);

}  // namespace tarvo
