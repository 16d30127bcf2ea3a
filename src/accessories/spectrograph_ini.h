// Values of "spectrograph.ini" as both spectrographs read and write them: each
// read as a text of limited length and converted as a decimal number, whatever
// the client's locale (LeadingInteger, LeadingNumber); each written as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace tarvo::accessories {

// Text read into a buffer of this many characters, as the keys' numbers are.
inline constexpr std::size_t kIniNumberCapacity = 10;

// The leading decimal integer of the value (cut to `capacity - 1` characters),
// or of `defaultText` when the key is missing; 0 when there is none.
std::int32_t ReadIniInteger(std::string_view section, std::string_view key,
                            std::string_view defaultText, const std::string& path,
                            std::size_t capacity = kIniNumberCapacity);
// The leading decimal number of the value, in the same way.
double ReadIniNumber(std::string_view section, std::string_view key, std::string_view defaultText,
                     const std::string& path, std::size_t capacity = kIniNumberCapacity);

// Writers; each answers false when the file could not be written.
bool WriteIniInteger(std::string_view section, std::string_view key, std::int64_t value,
                     const std::string& path);
// `format` is a printf conversion for one double, such as "%g" or "%8g".
bool WriteIniNumber(std::string_view section, std::string_view key, const char* format,
                    double value, const std::string& path);

}  // namespace tarvo::accessories
