// Writes a profile's configuration directory: detector.ini and the stand-in files.
#pragma once

#include <filesystem>
#include <string>

#include "profiles.h"
#include "sim_control.h"

namespace tarvo::sim {

// The detector.ini text of a profile.
std::string DetectorIni(const Profile& profile, bool try_dir);

// Creates the directory when missing; answers false when a file cannot be written.
bool WriteConfigDirectory(const Profile& profile, const std::filesystem::path& directory,
                          const TarvoSimConfigOptions& options);

}  // namespace tarvo::sim
