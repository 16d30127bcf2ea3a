// The configuration archive built into the library: a ZIP archive of the
// camera's own files (controller programs, FPGA images, USB firmware and
// clock-pattern files), packed at build time. It may be empty.
//
// Defined by a generated source; a program links exactly one such archive.
#pragma once

#include <cstdint>
#include <span>

namespace tarvo {

// The archive's bytes, valid for the life of the program.
std::span<const std::uint8_t> BuiltinArchiveBytes();

}  // namespace tarvo
