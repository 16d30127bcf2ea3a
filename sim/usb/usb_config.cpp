/*
 * Looks up the USB profile, has WriteConfigDirectory write the head's files from its name, head
 * and sensor size, then adds the firmware segments as Intel HEX text; a failure at that last step
 * leaves the earlier files in place.
 */
#include "usb_config.h"

#include <fstream>
#include <string>

#include "config_writer.h"
#include "firmware_image.h"
#include "usb_profiles.h"

namespace tarvo::sim::usb {

bool WriteUsbConfigDirectory(std::string_view name, const std::filesystem::path& directory,
                             const TarvoSimConfigOptions& options) {
  const UsbProfile* usb = FindUsbProfile(name);
  if (usb == nullptr) return false;
  const Profile profile{usb->name, {}, usb->head, {}, usb->width, usb->height};
  if (!WriteConfigDirectory(profile, directory, options)) return false;
  const std::string hex = IntelHexText(FirmwareSegments(*usb));
  std::ofstream file(directory / std::string(usb->firmware_file),
                     std::ios::binary | std::ios::trunc);
  file.write(hex.data(), static_cast<std::streamsize>(hex.size()));
  // A failed open or write leaves the stream in error, so this one test after the flush covers
  // them too.
  return static_cast<bool>(file.flush());
}

}  // namespace tarvo::sim::usb
