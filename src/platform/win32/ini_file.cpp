// INI files through the system's private-profile functions.
#include "platform/ini_file.h"

#include <algorithm>

#include "platform/win32/windows_api.h"

namespace tarvo::platform {

std::string ReadIniString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t capacity,
                          const std::string& path) {
  if (capacity == 0) return {};
  std::string buffer(std::min(capacity, kMaxIniValueLength + 1), '\0');
  DWORD length = GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                          std::string(defaultValue).c_str(), buffer.data(),
                                          static_cast<DWORD>(buffer.size()), path.c_str());
  buffer.resize(std::min<std::size_t>(length, buffer.size() - 1));
  return buffer;
}

std::int32_t ReadIniInt(std::string_view section, std::string_view key, std::int32_t defaultValue,
                        const std::string& path) {
  UINT value = GetPrivateProfileIntA(std::string(section).c_str(), std::string(key).c_str(),
                                     defaultValue, path.c_str());
  return static_cast<std::int32_t>(value);
}

std::vector<std::string> ReadIniSectionNames(const std::string& path) {
  // The system's list: names each ending in a zero, then one more zero.
  std::string buffer(65536, '\0');
  const DWORD length = GetPrivateProfileSectionNamesA(
      buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (buffer[i] != '\0') continue;
    names.emplace_back(buffer, start, i - start);
    start = i + 1;
  }
  return names;
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    const std::string& path) {
  return WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                    std::string(value).c_str(), path.c_str()) != FALSE;
}

}  // namespace tarvo::platform
