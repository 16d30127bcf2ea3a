#include "accessories/spectrograph_ini.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cctype>
#include <charconv>
#include <limits>

#include "platform/ini_file.h"

namespace tarvo::accessories {

namespace {

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
    text.remove_prefix(1);
  }
  return text;
}

}  // namespace

std::int32_t LeadingInteger(std::string_view text) {
  text = SkipBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    return text.front() == '-' ? std::numeric_limits<std::int32_t>::min()
                               : std::numeric_limits<std::int32_t>::max();
  }
  if (error != std::errc{}) return 0;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

double LeadingNumber(std::string_view text) {
  text = SkipBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc{} ? value : 0.0;
}

std::int32_t ReadIniInteger(std::string_view section, std::string_view key,
                            std::string_view defaultText, const std::string& path,
                            std::size_t capacity) {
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
