// Where a spectrograph keeps its configuration file when it has no EEPROM to
// hand: "spectrograph.ini", completed from whatever part of a path the caller
// gave.
#pragma once

#include <string>
#include <string_view>

namespace tarvo::accessories {

inline constexpr std::string_view kSpectrographFileName = "spectrograph";
inline constexpr std::string_view kSpectrographFileExtension = ".ini";

// The path split into drive, directory, name and extension, with an empty
// directory taken as the current directory (ending in a separator), an empty
// name as "spectrograph" and an empty extension as ".ini", joined again. An
// empty path gives "spectrograph.ini" in the current directory; a directory that
// ends in a separator gets "spectrograph.ini" inside it.
std::string CompleteSpectrographPath(std::string_view path);

}  // namespace tarvo::accessories
