// The diagnostic gate of the pass-through and EEPROM-file exports.
#pragma once

#include "api/library.h"
#include "platform/ini_file.h"

namespace tarvo {

// Open when the key "Debug" of section "System" of the configuration file is
// not 0. It is read at every call, so a service engineer can open the gate
// without reloading the library.
inline bool DiagnosticGateOpen(const Library& library) {
  return platform::ReadIniInt("System", "Debug", 0, library.ConfigFilePath()) != 0;
}

}  // namespace tarvo
