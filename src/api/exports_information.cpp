// What the camera is: sensor size, head and card models, versions, serial
// numbers, pixel size, and the description records.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "api/argument_checks.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "device/usb_requests.h"
#include "platform/byte_order.h"
#include "settings/acq_data.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr int32_t kLibraryRevision = 73;
constexpr int32_t kLibraryVersion = 2;
constexpr std::size_t kHeadModelCapacity = 260;
constexpr std::size_t kControllerCardModelLength = 10;

// The camera description record of GetDICameraInfo: three model bytes, the
// company text with its terminator in 30 bytes, the serial number (u32,
// little-endian); 37 bytes, packed.
constexpr std::size_t kModelBytesOffset = 0;
constexpr std::size_t kCompanyOffset = 3;
constexpr std::size_t kSerialNumberOffset = 33;
constexpr std::size_t kCameraInfoBytes = 37;

// GetCameraInformation's bits.
constexpr int32_t kInfoUsbCamera = 1;
constexpr int32_t kInfoUsbLibraryLoaded = 2;
constexpr int32_t kInfoHighSpeedUsb = 4;

// Copies `text` with its terminator, at most `capacity` characters of it.
void CopyText(const std::string& text, std::size_t capacity, char* out) {
  std::size_t length = std::min(text.size(), capacity);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

void WriteCameraInfo(const AcqData& s, std::uint8_t* record) {
  std::memset(record, 0, kCameraInfoBytes);
  std::memcpy(record + kModelBytesOffset, s.DIModelBytes.data(), s.DIModelBytes.size());
  const std::string company = CutText(s.Company, AcqData::kCompanyCapacity);
  // A fixed-width field of the zeroed record: a shorter name ends in zeros, a
  // full-width one runs up to the serial number.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(record + kCompanyOffset, company.data(), company.size());
  const auto serial = static_cast<std::uint32_t>(s.SerialNumber);
  PutLittleEndian(record, kSerialNumberOffset, serial);
}

// What the USB connection of a camera offers, as GetCameraInformation's bits.
TarvoStatus UsbCameraInformation(Micro& micro, int32_t& information) {
  information = kInfoUsbCamera;
  if (!micro.IsUsbLibraryLoaded()) return ST_NO_DEVICE;
  information |= kInfoUsbLibraryLoaded;
  if (micro.GetMaxPacketSize() != kHighSpeedPacketSize) return ST_USB_LIMIT;
  information |= kInfoHighSpeedUsb;
  // A USB head with intensifier electronics adds its status bits; any other
  // head has none to add.
  const TarvoStatus status = micro.GetCameraInformation(information);
  return status == ST_NOT_INTENSIFIED_USB ? ST_SUCCESS : status;
}

}  // namespace

extern "C" {

int32_t TARVO_CALL IdTarvoDll(void) { return 1; }

TarvoStatus TARVO_CALL GetDetector(int32_t* width, int32_t* height) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (TarvoStatus status = FirstNull({{1, width}, {2, height}}); status != ST_SUCCESS) {
      return status;
    }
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
    TarvoStatus status = FirstNull({{1, pcb},
                                    {2, decode},
                                    {3, dummy1},
                                    {4, dummy2},
                                    {5, cameraFirmwareVersion},
                                    {6, cameraFirmwareBuild}});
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
    TarvoStatus status = FirstNull({{1, eprom},
                                    {2, coffFile},
                                    {3, driverRevision},
                                    {4, driverVersion},
                                    {5, libraryRevision},
                                    {6, libraryVersion}});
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

TarvoStatus TARVO_CALL GetCameraSerialNumber(int32_t* number) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (number == nullptr) return ST_ARG1_INVALID;
    *number = camera.slot.micro->identity.SerialNumber;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetDICameraInfo(void* info) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (info == nullptr) return ST_ARG1_INVALID;
    WriteCameraInfo(*camera.slot.settings, static_cast<std::uint8_t*>(info));
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetPixelSize(float* width, float* height) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    if (TarvoStatus status = FirstNull({{1, width}, {2, height}}); status != ST_SUCCESS) {
      return status;
    }
    *width = camera.slot.settings->PixelWidth;
    *height = camera.slot.settings->PixelHeight;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetCameraInformation(int32_t, int32_t* information) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    if (information == nullptr) return ST_ARG2_INVALID;
    *information = 0;
    if (!camera.slot.micro->IsUsb()) return ST_SUCCESS;
    return UsbCameraInformation(*camera.slot.micro, *information);
  });
}

}  // extern "C"
