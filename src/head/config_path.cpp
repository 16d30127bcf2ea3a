/*
 * Builds the configuration file's path by splitting the argument and adding the fixed file name
 * where no extension is found.
 */
#include "head/config_path.h"

#include <string_view>

#include "platform/path.h"

namespace tarvo {
namespace {

constexpr std::string_view kConfigFileName = "detector.ini";

bool EndsInSeparator(const std::string& directory) {
  return !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
}

}  // namespace

std::string MakeConfigFilePath(const char* argument, const std::string& libraryPath) {
  if (argument == nullptr || *argument == '\0') {
    return platform::DriveAndDirectory(libraryPath) + std::string(kConfigFileName);
  }
  std::string given(argument);
  // The cut precedes the split, so an extension beyond character 259 is lost and the rest counts
  // as a directory.
  if (given.size() > kMaxConfigPathLength) given.resize(kMaxConfigPathLength);
  platform::PathParts parts = platform::SplitPath(given);
  if (!parts.extension.empty()) return given;
  std::string directory = parts.directory + parts.name;
  // A path written with '/' alone keeps to it; every other path gets a backslash.
  bool forwardOnly = given.find('/') != std::string::npos && given.find('\\') == std::string::npos;
  // An empty directory also gets a separator: "C:" becomes "C:\detector.ini".
  if (!EndsInSeparator(directory)) directory += forwardOnly ? '/' : '\\';
  return parts.drive + directory + std::string(kConfigFileName);
}

}  // namespace tarvo
