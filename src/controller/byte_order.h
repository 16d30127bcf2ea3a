// Byte-order helpers for the controller's big-endian program files and its
// mailbox words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvo {

constexpr std::uint32_t SwapBytes32(std::uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
         (value << 24);
}

constexpr std::uint16_t SwapBytes16(std::uint16_t value) {
  return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

// The big-endian number at `offset`; the caller has checked that it lies within `bytes`.
inline std::uint16_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

inline std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

// The little-endian word made of the four bytes from `offset`; bytes past the
// end of `bytes` count as zeros, so the last word of a block whose length is no
// multiple of 4 is padded rather than read from beyond the block.
inline std::uint32_t LittleEndianWordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) {
    word |= std::uint32_t{bytes[offset + i]} << (8 * i);
  }
  return word;
}

}  // namespace tarvo
