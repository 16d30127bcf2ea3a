// Byte order of the words that cards, heads, EEPROMs and files hold: the
// controller's big-endian program files, and the little-endian words of its
// mailbox, its blocks, the head records and the image files.
//
// The little-endian helpers take any indexable run of 8-bit bytes (std::array,
// std::vector, std::span, a pointer; of std::uint8_t or char). The caller has
// checked that the bytes they touch lie within it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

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

// The number held in the `width` bytes (at most 8) from `offset`, low byte first.
template <class Bytes>
constexpr std::uint64_t LittleEndianAt(const Bytes& bytes, std::size_t offset,
                                       std::size_t width = 4) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return value;
}

template <class Bytes>
constexpr std::uint32_t LittleEndian32At(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(LittleEndianAt(bytes, offset, 4));
}

// Puts the `width` low bytes of `value` from `offset`, low byte first.
template <class Bytes>
constexpr void PutLittleEndian(Bytes&& bytes, std::size_t offset, std::uint64_t value,
                               std::size_t width = 4) {
  using Byte = std::remove_cvref_t<decltype(bytes[0])>;
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<Byte>((value >> (8 * i)) & 0xFFu);
  }
}

inline void AppendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value,
                               std::size_t width = 4) {
  for (std::size_t i = 0; i < width; ++i)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr std::array<std::uint8_t, 4> LittleEndianBytes(std::uint32_t value) {
  std::array<std::uint8_t, 4> bytes{};
  PutLittleEndian(bytes, 0, value);
  return bytes;
}

// Each word as four bytes, low byte first.
inline std::vector<std::uint8_t> LittleEndianBytes(std::span<const std::uint32_t> words) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(words.size() * 4);
  for (std::uint32_t word : words) AppendLittleEndian(bytes, word);
  return bytes;
}

constexpr std::uint32_t FromLittleEndian(std::span<const std::uint8_t, 4> bytes) {
  return LittleEndian32At(bytes, 0);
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
