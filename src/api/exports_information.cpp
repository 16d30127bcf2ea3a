// What the camera is: sensor size, head and card models, versions.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "api/guard.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr int32_t kLibraryRevision = 73;
constexpr int32_t kLibraryVersion = 2;
constexpr std::size_t kHeadModelCapacity = 260;
constexpr std::size_t kControllerCardModelLength = 10;

// An export's out arguments: the position of the first null one, or 0.
template <class... Pointers>
TarvoStatus FirstNull(Pointers*... pointers) {
  constexpr TarvoStatus kByPosition[] = {ST_ARG1_INVALID, ST_ARG2_INVALID, ST_ARG3_INVALID,
                                         ST_ARG4_INVALID, ST_ARG5_INVALID, ST_ARG6_INVALID,
                                         ST_ARG7_INVALID};
  const void* all[] = {pointers...};
  for (std::size_t i = 0; i < sizeof...(pointers); ++i) {
    if (all[i] == nullptr) return kByPosition[i];
  }
  return ST_SUCCESS;
}

// Copies `text` with its terminator, at most `capacity` characters of it.
void CopyText(const std::string& text, std::size_t capacity, char* out) {
  std::size_t length = std::min(text.size(), capacity);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL GetDetector(int32_t* width, int32_t* height) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (TarvoStatus status = FirstNull(width, height); status != ST_SUCCESS) return status;
    *width = camera.slot.settings->DetectorWidth;
    *height = camera.slot.settings->DetectorHeight;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetHeadModel(char* model) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (model == nullptr) return ST_ARG1_INVALID;
    CopyText(camera.slot.settings->HeadModel, kHeadModelCapacity, model);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetControllerCardModel(char* model) {
  // No state check, but there is nothing to read before the camera was opened.
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    if (model == nullptr) return ST_ARG1_INVALID;
    CopyText(camera.slot.micro->GetControllerCardModel(), kControllerCardModelLength, model);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetHardwareVersion(int32_t* pcb, int32_t* decode, int32_t* dummy1,
                                          int32_t* dummy2, int32_t* cameraFirmwareVersion,
                                          int32_t* cameraFirmwareBuild) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    TarvoStatus status =
        FirstNull(pcb, decode, dummy1, dummy2, cameraFirmwareVersion, cameraFirmwareBuild);
    if (status != ST_SUCCESS) return status;
    HardwareVersion version = camera.slot.micro->GetHardwareVersion();
    *pcb = version.Numbers[0];
    *decode = version.Numbers[1];
    *dummy1 = version.Numbers[2];
    *dummy2 = version.Numbers[3];
    *cameraFirmwareVersion = static_cast<int32_t>(version.Extra >> 16);
    *cameraFirmwareBuild = static_cast<int32_t>(version.Extra & 0xFFFFu);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetSoftwareVersion(int32_t* eprom, int32_t* coffFile,
                                          int32_t* driverRevision, int32_t* driverVersion,
                                          int32_t* libraryRevision, int32_t* libraryVersion) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    TarvoStatus status =
        FirstNull(eprom, coffFile, driverRevision, driverVersion, libraryRevision, libraryVersion);
    if (status != ST_SUCCESS) return status;
    FirmwareVersion firmware = camera.slot.micro->GetFirmwareVersion();
    std::uint32_t driver = camera.slot.micro->GetDriverVersion();
    *eprom = firmware.EpromVersion;
    *coffFile = firmware.ProgramVersion;
    *driverRevision = static_cast<int32_t>(driver & 0xFFu);
    *driverVersion = static_cast<int32_t>((driver >> 8) & 0xFFu);
    *libraryRevision = kLibraryRevision;
    *libraryVersion = kLibraryVersion;
    return ST_SUCCESS;
  });
}

}  // extern "C"
