// Writes a USB profile's configuration directory: what a sequencer head's
// directory holds (detector.ini and the pattern files), and the camera's
// stand-in firmware under the name the host looks for.
#pragma once

#include <filesystem>
#include <string_view>

#include "sim_control.h"

namespace tarvo::sim::usb {

// False for a name that is not a USB profile, or a file that cannot be written.
bool WriteUsbConfigDirectory(std::string_view profile, const std::filesystem::path& directory,
                             const TarvoSimConfigOptions& options);

}  // namespace tarvo::sim::usb
