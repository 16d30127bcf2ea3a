#include "settings/config_archive.h"

#include <sstream>
#include <string>

#include "platform/path.h"
#include "settings/builtin_archive.h"
#include "settings/zip_reader.h"

namespace tarvo {

std::unique_ptr<std::istream> ExtractArchiveMember(std::span<const std::uint8_t> archive,
                                                   std::string_view path) {
  const std::string memberName = platform::FileNameOf(path);
  if (memberName.empty()) return nullptr;
  std::string contents;
  if (TZipReader(archive).Extract(memberName, contents) != ZipResult::kSuccess) return nullptr;
  return std::make_unique<std::istringstream>(std::move(contents), std::ios::in | std::ios::binary);
}

std::unique_ptr<std::istream> ExtractConfigFile(std::string_view path) {
  return ExtractArchiveMember(BuiltinArchiveBytes(), path);
}

}  // namespace tarvo
