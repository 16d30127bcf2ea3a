// Paths in the library's own terms: Windows paths, whose parts are split as the
// C run-time's splitpath does. Either separator ('\\' or '/') is accepted.
#pragma once

#include <string>
#include <string_view>

namespace tarvo::platform {

struct PathParts {
  std::string drive;      // "C:" or empty
  std::string directory;  // up to and including the last separator, or empty
  std::string name;       // the file name without its extension
  std::string extension;  // from the last '.' of the file name on, or empty
};

PathParts SplitPath(std::string_view path);

// drive + directory, ready for a file name to be appended: it ends in a
// separator, or is a bare drive ("C:", whose current directory is meant), or is
// empty.
std::string DriveAndDirectory(std::string_view path);

// The last part of the path: name + extension.
std::string FileNameOf(std::string_view path);

// A path as the file system of this system takes it: on POSIX systems every
// '\\' becomes '/'; on Windows it is unchanged.
std::string NativePath(std::string_view path);

}  // namespace tarvo::platform
