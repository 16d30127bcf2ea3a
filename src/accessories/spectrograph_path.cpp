/*
 * Fills the empty parts of a split path with the current directory and the default name and
 * extension, then joins the parts again without checking that the file exists.
 */
#include "accessories/spectrograph_path.h"

#include "platform/path.h"
#include "platform/system.h"

namespace tarvo::accessories {

namespace {

std::string WithSeparator(std::string directory) {
  if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') {
    // Keeps the style already in use: "/home/a" gains '/', a directory without any '/' gains a
    // backslash.
    directory += directory.find('/') != std::string::npos ? '/' : '\\';
  }
  return directory;
}

}  // namespace

std::string CompleteSpectrographPath(std::string_view path) {
  platform::PathParts parts = platform::SplitPath(path);
  if (parts.directory.empty()) {
    // The current directory already names its drive.
    parts.drive.clear();
    parts.directory = WithSeparator(platform::CurrentDirectory());
  }
  if (parts.name.empty()) parts.name = kSpectrographFileName;
  if (parts.extension.empty()) parts.extension = kSpectrographFileExtension;
  return parts.drive + parts.directory + parts.name + parts.extension;
}

}  // namespace tarvo::accessories
