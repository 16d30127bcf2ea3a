// Bringing a USB camera up before its device is opened: the camera's firmware,
// its description and the serial number of its head.
//
// A USB camera that runs no firmware announces an odd product ID. It is given
// the firmware file of its family, and after the download its CPU runs that
// firmware and the camera enumerates again, now with the even ID of the same
// family. The library cannot tell a camera that ignores the download from one
// that is slow to come back, so it gives up after a few rounds rather than
// download for ever.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "controller/micro.h"
#include "platform/path.h"
#include "platform/system.h"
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
// Bulk packets of a high-speed connection; a full-speed one cannot carry images.
constexpr std::int32_t kHighSpeedPacketSize = 512;

// The firmware of a camera that announces `productId` and runs no firmware.
std::optional<std::string_view> FirmwareOfUnstartedCamera(std::int32_t productId) {
  switch (productId) {
    case 5:
      return "galeth.hex";
    case 7:
      return "dexbox.hex";
    case 9:
      return "pryzm.hex";
    case 1:
    case 3:
      return "usbcam.hex";
    default:
      return std::nullopt;
  }
}

// The firmware of camera type `type`, with or without its firmware running;
// none for type 2 and for types outside 1 to 10.
std::optional<std::string_view> FirmwareOfCameraType(std::int32_t type) {
  if (type < 1 || type > 10 || type == 2) return std::nullopt;
  if (type == 5 || type == 6) return "galeth.hex";
  if (type == 7 || type == 8) return "dexbox.hex";
  if (type == 9 || type == 10) return "pryzm.hex";
  return "usbcam.hex";
}

// The integer that starts at the first digit of the text; 0 when there is none.
std::uint32_t FirstNumber(std::string_view text) {
  const std::size_t digit = text.find_first_of("0123456789");
  std::uint32_t value = 0;
  if (digit != std::string_view::npos) {
    std::from_chars(text.data() + digit, text.data() + text.size(), value);
  }
  return value;
}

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
    const std::uint32_t number = FirstNumber(instrumentVersion);
    serial = number != 0 ? number : kNoQuerySerial;
  }
  return 1;
}

}  // namespace tarvo
