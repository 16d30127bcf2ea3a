// Where detector.ini is: the rule that turns the client's directory argument
// into the path of the configuration file.
#pragma once

#include <string>

namespace tarvo {

// The longest meaningful configuration path, terminator excluded.
inline constexpr std::size_t kMaxConfigPathLength = 259;

// With a non-empty argument: a path with an extension is used as it stands;
// otherwise the argument's last part is taken as a directory and "detector.ini"
// is put into it ("C:\cfg" and "C:\cfg\" give "C:\cfg\detector.ini"). With a
// null or empty argument: "detector.ini" beside `libraryPath`, the file of the
// library itself. At most kMaxConfigPathLength characters of the argument count.
std::string MakeConfigFilePath(const char* argument, const std::string& libraryPath);

}  // namespace tarvo
