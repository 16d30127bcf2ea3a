// Configuration files taken from the built-in archive by file name.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string_view>

namespace tarvo {

// The member of the built-in archive whose name equals the file name and
// extension of `path` (drive and directories are dropped; case does not
// matter), as a stream over a copy of its contents positioned at the start.
// nullptr when there is no such member or it cannot be extracted intact.
std::unique_ptr<std::istream> ExtractConfigFile(std::string_view path);

// The same from the archive `archive`.
std::unique_ptr<std::istream> ExtractArchiveMember(std::span<const std::uint8_t> archive,
                                                   std::string_view path);

}  // namespace tarvo
