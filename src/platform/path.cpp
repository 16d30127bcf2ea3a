#include "platform/path.h"

namespace tarvo::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }

  std::size_t fileStart = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (IsSeparator(path[i])) fileStart = i + 1;
  }
  parts.directory = path.substr(0, fileStart);

  std::string_view file = path.substr(fileStart);
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) dot = file.size();
  parts.name = file.substr(0, dot);
  parts.extension = file.substr(dot);
  return parts;
}

std::string DriveAndDirectory(std::string_view path) {
  PathParts parts = SplitPath(path);
  return parts.drive + parts.directory;
}

std::string FileNameOf(std::string_view path) {
  PathParts parts = SplitPath(path);
  return parts.name + parts.extension;
}

}  // namespace tarvo::platform
