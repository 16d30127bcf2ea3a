/*
 * Reads single values of the ini file as numbers and writes them back: both readers fetch a text
 * through platform::ReadIniString and give it to the locale-independent parsers, and both writers
 * format the number before platform::WriteIniString stores it.
 */
#include "accessories/spectrograph_ini.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/ini_file.h"

namespace tarvo::accessories {

std::int32_t ReadIniInteger(std::string_view section, std::string_view key,
                            std::string_view defaultText, const std::string& path,
                            std::size_t capacity) {
  // The default capacity of 10 lets nine characters through, so "1234567890" is read as 123456789.
  return LeadingInteger(platform::ReadIniString(section, key, defaultText, capacity, path));
}

double ReadIniNumber(std::string_view section, std::string_view key, std::string_view defaultText,
                     const std::string& path, std::size_t capacity) {
  return LeadingNumber(platform::ReadIniString(section, key, defaultText, capacity, path));
}

bool WriteIniInteger(std::string_view section, std::string_view key, std::int64_t value,
                     const std::string& path) {
  return platform::WriteIniString(section, key, fmt::format("{}", value), path);
}

bool WriteIniNumber(std::string_view section, std::string_view key, const char* format,
                    double value, const std::string& path) {
  return platform::WriteIniString(section, key, fmt::sprintf(format, value), path);
}

}  // namespace tarvo::accessories
