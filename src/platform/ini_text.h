// The text of an INI file, read and edited as the system's private-profile
// functions do (see ini_file.h for the rules). Pure functions on the whole
// text; the POSIX side of ini_file.h does the file input and output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::platform::ini {

// The value of [section] key: blanks around it and one pair of enclosing
// quotes removed. Nothing when the section or the key is missing.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// `text` with [section] key set to `value`. The key's line is rewritten as
// key=value (keeping the key's spelling in the file), or a new line is put
// after the section's last non-blank line, or the section is added at the end.
// Every other line keeps its bytes; new lines end like the file's first line
// (CR LF when the file has none).
std::string WithValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

// The names of the text's sections, in order.
std::vector<std::string> SectionNames(std::string_view text);

// The integer that the system's integer reader takes from a value.
std::int32_t ParseInt(std::string_view value);

}  // namespace tarvo::platform::ini
