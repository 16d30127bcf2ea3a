// Where the loaders of configuration files (controller programs, FPGA images,
// USB firmware, clock-pattern files) read a file from: the disk or the
// built-in archive.
#pragma once

#include <ios>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace tarvo {

// A stream over the configuration file `path`. When key TryDir of section
// "System" of the INI file `iniPath` is 1 and the file opens on disk (with
// `mode`), the disk file; otherwise the archive member of the same file name
// (ExtractConfigFile), read as stored. nullptr when neither gives a stream.
std::unique_ptr<std::istream> OpenConfigurationFile(
    std::string_view path, const std::string& iniPath,
    std::ios_base::openmode mode = std::ios_base::in | std::ios_base::binary);

}  // namespace tarvo
