// What the exports do to a camera's settings besides storing a value: marking
// them changed, and rebuilding the list of read-out areas. Call with the
// camera's API lock held.
#pragma once

#include "api/guard.h"
#include "tarvo.h"

namespace tarvo {

// The camera's settings no longer match what was last sent to the hardware:
// the next preparation sends them again, and the next start prepares buffers
// and device parameters that match them.
void MarkSettingsChanged(Camera& camera);

// Rebuilds the camera's read-out areas from its settings. ST_SUCCESS, or
// ST_ARG1_INVALID for a read mode that does not exist.
TarvoStatus BuildReadoutAreas(Camera& camera);

}  // namespace tarvo
