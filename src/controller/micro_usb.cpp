// Bringing a USB camera up before its device is opened: the camera's firmware,
// its description and the serial number of its head.
//
// A USB camera that runs no firmware announces an odd product ID. It is given
// the firmware file of its family, and after the download its CPU runs that
// firmware and the camera enumerates again, now with the even ID of the same
// family. The library cannot tell a camera that ignores the download from one
// that is slow to come back, so it gives up after a few rounds rather than
// download for ever.
#include <optional>
#include <string>
#include <string_view>

#include "controller/micro.h"
#include "device/usb_camera_types.h"
#include "device/usb_requests.h"
#include "platform/path.h"
#include "platform/system.h"
#include "platform/text.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

// The pause in which a camera whose firmware was just started enumerates again.
constexpr float kReEnumerationMs = 3000.0f;
// Downloads in a row that may leave the camera without firmware before the
// opening is given up.
constexpr int kMaxFirmwareDownloads = 3;
// The firmware check after the opening's downloads: rounds, and the pause
// before each new look.
constexpr int kFirmwareChecks = 5;
constexpr float kFirmwareCheckPauseMs = 1000.0f;

}  // namespace

std::int32_t Micro::UsbProductId() {
  std::int32_t type = 0;
  GetUsbCameraType(type);
  return type;
}

TarvoStatus Micro::DownloadMissingUsbFirmware(const std::string& directory,
                                              std::int32_t usbDevices) {
  if (usbDevices <= 0) return ST_SUCCESS;
  for (int downloads = 0;; ++downloads) {
    const std::optional<std::string_view> firmware = FirmwareOfUnstartedCamera(UsbProductId());
    if (!firmware) return ST_SUCCESS;
    if (downloads == kMaxFirmwareDownloads) return ST_LOAD_FAILED;
    LoadUsbFirmware(std::string(*firmware), directory);
    DelayMs(kReEnumerationMs);
    RefreshUsb();
  }
}

TarvoStatus Micro::BringUpUsbCamera(const std::string& directory, AcqData& settings,
                                    std::int32_t usbDevices) {
  const TarvoStatus firmware = DownloadMissingUsbFirmware(directory, usbDevices);
  if (firmware != ST_SUCCESS) return firmware;
  SetDescriptionFromUsbType();
  UploadUsbFirmware(settings);
  if (GetMaxPacketSize() < kHighSpeedPacketSize) return ST_USB_LIMIT;
  SetIsUsb(true);
  return ST_SUCCESS;
}

// The firmware query of the device reports no serial number of its own, so a
// head whose record can't be read is noted with 0.
std::int32_t Micro::UploadUsbFirmware(AcqData& settings) {
  constexpr std::uint32_t kNoQuerySerial = 0;
  // The first three cameras' entries start afresh; the others keep theirs.
  constexpr std::size_t kClearedEntries = 3;
  for (std::size_t i = 0; i < kClearedEntries; ++i) settings.USBFirmwareIds[i] = 0;
  std::int32_t devices = 0;
  GetNumberUSBDevices(devices);
  RefreshUsb();
  const std::optional<std::string_view> firmware = FirmwareOfCameraType(UsbProductId());
  std::uint32_t& serial =
      settings.USBFirmwareIds.at(static_cast<std::size_t>(identity.CameraIndex));
  serial = kNoQuerySerial;
  if (!firmware) return 1;

  if (!IsFirmwareRunning(0)) {
    // This download is the host program's own copy of the firmware.
    const std::string folder = platform::DriveAndDirectory(platform::OwnModulePath());
    LoadUsbFirmware(folder + std::string(*firmware), "");
    for (int check = 0; check < kFirmwareChecks && !IsFirmwareRunning(0); ++check) {
      DelayMs(kFirmwareCheckPauseMs);
      RefreshUsb();
    }
  }
  std::string instrumentVersion;
  if (ReadUsbHeadIdentity(settings, instrumentVersion)) {
    const std::uint32_t number = FirstNumber<std::uint32_t>(instrumentVersion);
    serial = number != 0 ? number : kNoQuerySerial;
  }
  return 1;
}

}  // namespace tarvo
