#include "platform/path.h"

namespace tarvo::platform {

std::string NativePath(std::string_view path) { return std::string(path); }

}  // namespace tarvo::platform
