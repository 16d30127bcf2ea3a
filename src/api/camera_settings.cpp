/*
 * Flags a camera's settings as out of step with the hardware, telling the controller too if there
 * is one, and rebuilds the read-out areas.
 */
#include "api/camera_settings.h"

#include "controller/micro.h"
#include "settings/acq_data.h"
#include "settings/readout_areas.h"

namespace tarvo {

void MarkSettingsChanged(Camera& camera) {
  camera.slot.settingsChanged.store(true);
  if (camera.slot.micro) camera.slot.micro->InvalidatePreparation();
}

TarvoStatus BuildReadoutAreas(Camera& camera) {
  return tarvo::BuildReadoutAreas(*camera.slot.settings) ? ST_SUCCESS : ST_ARG1_INVALID;
}

}  // namespace tarvo
