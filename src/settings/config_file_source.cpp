#include "settings/config_file_source.h"

#include <fstream>

#include "platform/ini_file.h"
#include "platform/path.h"
#include "settings/config_archive.h"

namespace tarvo {

std::unique_ptr<std::istream> OpenConfigurationFile(std::string_view path,
                                                    const std::string& iniPath,
                                                    std::ios_base::openmode mode) {
  if (platform::ReadIniInt("System", "TryDir", 0, iniPath) == 1) {
    auto file =
        std::make_unique<std::ifstream>(platform::NativePath(path), mode | std::ios_base::in);
    if (file->is_open() && file->good()) return file;
  }
  return ExtractConfigFile(path);
}

}  // namespace tarvo
