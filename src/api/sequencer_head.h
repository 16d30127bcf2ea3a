// The steps of the life cycle and the preparation that only a head with the
// I2C sequencer has. Call with the camera's API lock held, on the current
// camera.
#pragma once

#include "api/guard.h"
#include "tarvo.h"

namespace tarvo {

struct AcqData;

// Start-up: reads the head record from the head (or its INI form) and applies
// it, then selects the default speeds and programs the head. ST_SUCCESS, or
// ST_LOAD_FAILED when the record can't be read or applied.
TarvoStatus SetUpSequencerHead(Camera& camera);

// Preparation of changed settings: programs the head and downloads the
// program for them. The download's status; ST_INVALID_MODE when the settings
// give no program, or a program that reads out another number of pixels than
// the acquisition's buffers are made for.
TarvoStatus ApplySequencerSettings(Camera& camera);

// Whether the device would wait for no more frames than the head's program
// makes. Frame transfer counts its exposures by the series it came from: the
// accumulations of an accumulation, the images of a kinetic series, so the
// other count must be 1.
bool SequencerFramesFit(const AcqData& settings);

}  // namespace tarvo
