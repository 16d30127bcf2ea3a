// The headers of a controller program: a big-endian COFF file of the card's
// processor family.
//
// The reader takes the whole file as bytes and checks every header and section
// against the file's real length, so a cut-short or garbage file ends in "no
// program" rather than in a read past its end or an allocation of what a header
// merely claims.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tarvo {

// 20 bytes at offset 0.
struct CoffFileHeader {
  std::uint16_t Magic = 0;
  std::uint16_t SectionCount = 0;
  std::uint32_t TimeStamp = 0;
  std::uint32_t SymbolTableOffset = 0;
  std::uint32_t SymbolCount = 0;
  std::uint16_t OptionalHeaderSize = 0;
  std::uint16_t Flags = 0;
};

// 28 bytes at offset 20, read whatever the file header's size field says.
struct CoffOptionalHeader {
  std::uint16_t Magic = 0;
  std::uint16_t VersionStamp = 0;
  std::uint32_t TextSize = 0;
  std::uint32_t DataSize = 0;
  std::uint32_t BssSize = 0;
  std::uint32_t EntryPoint = 0;  // sent with the text section
  std::uint32_t TextStart = 0;
  std::uint32_t DataStart = 0;
};

// A 40-byte section header without its name.
struct CoffSection {
  std::uint32_t PhysicalAddress = 0;  // where the card loads it
  std::uint32_t VirtualAddress = 0;
  std::uint32_t Size = 0;  // bytes
  std::uint32_t RawDataOffset = 0;
  std::uint32_t RelocationPointer = 0;
  std::uint32_t LineNumberPointer = 0;
  std::uint16_t RelocationCount = 0;
  std::uint16_t LineNumberCount = 0;
  std::uint32_t Flags = 0;
};

inline constexpr std::uint32_t kCoffTextFlag = 0x20;
inline constexpr std::uint32_t kCoffDataFlag = 0x40;

struct CoffHeaders {
  CoffFileHeader File;
  CoffOptionalHeader Optional;
  // The last section flagged as text whose name contains "text", and the last
  // flagged as initialised data whose name contains "data"; all zeros when the
  // file has none.
  CoffSection Text;
  CoffSection Data;
};

// The headers of `file`, or nothing when the file is shorter than its headers,
// its section table or the raw data of its text or data section claim.
std::optional<CoffHeaders> ReadCoffHeaders(std::span<const std::uint8_t> file);

// The raw data of `section` within `file`; ReadCoffHeaders has checked that it
// lies inside.
std::span<const std::uint8_t> SectionBytes(std::span<const std::uint8_t> file,
                                           const CoffSection& section);

}  // namespace tarvo
