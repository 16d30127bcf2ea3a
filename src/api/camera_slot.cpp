/*
 * Constructs and destroys the slot where its unique_ptr members' types are complete.
 */
#include "api/camera_slot.h"

#include "controller/micro.h"
#include "settings/acq_data.h"

namespace tarvo {

CameraSlot::CameraSlot() = default;
CameraSlot::~CameraSlot() = default;

}  // namespace tarvo
