// The set-up of an intensified head (`Pryzm` in the settings): its gate
// generator and internal delay generator brought into line with the camera's
// settings. Call with the camera's API lock held.
#pragma once

#include "api/guard.h"

namespace tarvo {

// The gain, gate block, trigger selection and, in gate mode 5, the delay
// generator's times and integrate-on-chip pulse train of the camera's
// settings (intensified_head_program.h). Rebuilds the read-out areas for the
// exposure time of the pulse train. Nothing is reported: the head is set up
// again before every acquisition.
void SetupIntensifiedHead(Camera& camera);

// Initialize's part: the fan at full speed, the set-up, then the delay
// generator's register 1 := 5 and register 7 := 0.
void StartUpIntensifiedHead(Camera& camera);

}  // namespace tarvo
