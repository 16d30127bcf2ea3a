// INI files, read and written with the semantics of the system's private-profile
// functions: section and key names compare without regard to case; blanks around
// names and values are dropped; a value wholly in one pair of double or single
// quotes loses them; a value is cut to `capacity - 1` characters; a missing
// file, section or key gives the default. A write replaces or adds one key and
// keeps every other line of the file as it was.
//
// Lines that start with ';' are comments. Only the first section of a name is
// looked at, and in it the first key of a name. Give a full path: on Windows a
// bare file name is looked for in the Windows directory. On Windows these are
// the system's own functions; on POSIX systems our reader and writer behave
// the same way, and a path may use either separator. A read or write may come
// from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::platform {

inline constexpr std::size_t kMaxIniValueLength = 65535;

// The value of [section] key in the file at `path`, at most `capacity - 1`
// characters long (and never more than kMaxIniValueLength). The default loses
// its trailing blanks and is cut the same way; capacity 0 gives "".
std::string ReadIniString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t capacity,
                          const std::string& path);

// The leading integer (optional sign) of the value, or `defaultValue` when the
// key is missing or its value is empty. A value that does not start with a
// number gives 0. As with the system's function, "0x", "0o" and "0b" after
// the sign read hexadecimal, octal and binary digits, and digits beyond 32 bits
// wrap.
std::int32_t ReadIniInt(std::string_view section, std::string_view key, std::int32_t defaultValue,
                        const std::string& path);

// The names of the file's sections in the order they appear; none when the
// file is missing.
std::vector<std::string> ReadIniSectionNames(const std::string& path);

// Writes [section] key=value, creating the file and the section as needed.
// Answers false when the file could not be written.
bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    const std::string& path);

}  // namespace tarvo::platform
