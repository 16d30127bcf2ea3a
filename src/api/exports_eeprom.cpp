// The head record's INI form: saving what the head's EEPROM holds, and
// loading a file into the EEPROM (a service operation behind the diagnostic
// gate, key Debug of section "System").
//
// Both apply the record to the camera's settings, which reloads the head's
// clock patterns; the settings count as changed afterwards, so the next
// preparation programs the head again. Neither runs while the camera
// acquires, whose buffers are made for the record it started with.
#include <string>

#include <fmt/printf.h>

#include "api/camera_settings.h"
#include "api/diagnostic_gate.h"
#include "api/guard.h"
#include "controller/head_link.h"
#include "controller/micro.h"
#include "head/head_record.h"
#include "platform/path.h"
#include "settings/acq_data.h"

using namespace tarvo;

namespace {

// A camera that has a controller and settings to work with, and is not
// acquiring.
TarvoStatus CheckHeadRecordCamera(const Camera& camera) {
  if (!camera.slot.micro || !camera.slot.settings) return ST_NOT_INITIALIZED;
  if (camera.slot.State() == CameraState::kAcquiring) return ST_ACQUIRING;
  return ST_SUCCESS;
}

// A bare file name is looked for in the current directory.
std::string IniFileToLoad(const char* path) {
  if (platform::DriveAndDirectory(path).empty()) return fmt::sprintf(".\\%s", path);
  return path;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL LoadEEPROM(const char* path) {
  return WithCamera(Needs::kNothing, Lock::kApi, [&](Camera& camera) {
    if (!DiagnosticGateOpen(camera.library)) return ST_ERROR;
    if (TarvoStatus refused = CheckHeadRecordCamera(camera); refused != ST_SUCCESS) return refused;
    if (path == nullptr) return ST_LOAD_FAILED;
    AcqData& acq = *camera.slot.settings;
    HeadLink link(*camera.slot.micro, acq);
    EEVexaData record(link, acq);
    const std::int32_t result = record.LoadIniIntoHead(IniFileToLoad(path));
    MarkSettingsChanged(camera);
    return result == kHeadRecordOk ? ST_SUCCESS : ST_LOAD_FAILED;
  });
}

TarvoStatus TARVO_CALL SaveEEPROMToFile(const char* path) {
  return WithCamera(Needs::kNothing, Lock::kApi, [&](Camera& camera) {
    if (TarvoStatus refused = CheckHeadRecordCamera(camera); refused != ST_SUCCESS) return refused;
    AcqData& acq = *camera.slot.settings;
    if (acq.Vexa == 0) return ST_NOT_AVAILABLE;
    HeadLink link(*camera.slot.micro, acq);
    EEVexaData record(link, acq);
    const std::int32_t read = record.ReadFromCamera();
    MarkSettingsChanged(camera);
    if (read != kHeadRecordOk) return ST_NOT_INITIALIZED;
    if (path == nullptr || record.SaveToIni(path) != kHeadRecordOk) return ST_ARG1_INVALID;
    return ST_SUCCESS;
  });
}

}  // extern "C"
