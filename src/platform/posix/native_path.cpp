#include <algorithm>

#include "platform/path.h"

namespace tarvo::platform {

std::string NativePath(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace tarvo::platform
