// The small loader that the EZ-USB's CPU runs while firmware is put into its
// external RAM.
//
// The USB library writes only the CPU's internal RAM. A firmware image with
// segments at 0x2000 or above is therefore downloaded in two steps: first this
// loader (into internal RAM, then the CPU is released), which answers vendor
// request 0xA3 by writing the request's data to external RAM at the address in
// the request's value; then every external segment by request 0xA3.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvo {

// One record of a loader table: bytes for internal RAM at `address`.
struct LoaderRecord {
  std::uint16_t address = 0;
  std::span<const std::uint8_t> data;
};

// A block to download in one piece.
struct LoaderBlock {
  std::uint16_t address = 0;
  std::vector<std::uint8_t> data;
};

inline constexpr std::size_t kLoaderBlockBytes = 4096;

// The built-in loader table: one record of 128 bytes of code at address 0.
std::span<const LoaderRecord> BuiltinLoaderRecords();

// Joins records whose addresses follow on into blocks of at most 4096 bytes.
std::vector<LoaderBlock> JoinLoaderRecords(std::span<const LoaderRecord> records);

}  // namespace tarvo
