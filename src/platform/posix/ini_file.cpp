// INI files on POSIX systems: our own reader and writer over ini_text.h.
#include "platform/ini_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/ini_text.h"
#include "platform/path.h"
#include "platform/text.h"

namespace tarvo::platform {
namespace {

// Serialises the writes of this process, so that two threads that change the
// same file do not lose each other's key. Never destroyed, so that writes from
// objects destroyed at exit still find it.
std::mutex& IniLock() {
  static auto* const lock = new std::mutex;
  return *lock;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return std::move(text).str();
}

// Writes beside the file and renames, so the file is either the old one or
// the new one whole, never a part of it.
bool ReplaceWholeFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tarvo-new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

std::optional<std::string> LookUp(std::string_view section, std::string_view key,
                                  const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(NativePath(path));
  if (!text) return std::nullopt;
  return ini::FindValue(*text, section, key);
}

}  // namespace

std::string ReadIniString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t capacity,
                          const std::string& path) {
  if (capacity == 0) return {};
  std::optional<std::string> value = LookUp(section, key, path);
  std::string result = value ? *value : std::string(TrimTrailingBlanks(defaultValue));
  result.resize(std::min({result.size(), capacity - 1, kMaxIniValueLength}));
  return result;
}

std::int32_t ReadIniInt(std::string_view section, std::string_view key, std::int32_t defaultValue,
                        const std::string& path) {
  std::optional<std::string> value = LookUp(section, key, path);
  if (!value || value->empty()) return defaultValue;
  return ini::ParseInt(*value);
}

std::vector<std::string> ReadIniSectionNames(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(NativePath(path));
  if (!text) return {};
  return ini::SectionNames(*text);
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    const std::string& path) {
  const std::string native = NativePath(path);
  std::lock_guard lock(IniLock());
  std::string text;
  std::error_code error;
  if (std::filesystem::exists(native, error)) {
    std::optional<std::string> existing = ReadWholeFile(native);
    if (!existing) return false;
    text = std::move(*existing);
  }
  return ReplaceWholeFile(native, ini::WithValue(text, section, key, value));
}

}  // namespace tarvo::platform
