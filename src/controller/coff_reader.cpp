#include "controller/coff_reader.h"

#include <string_view>

#include "platform/byte_order.h"

namespace tarvo {
namespace {

constexpr std::size_t kFileHeaderBytes = 20;
constexpr std::size_t kOptionalHeaderBytes = 28;
constexpr std::size_t kSectionTableOffset = kFileHeaderBytes + kOptionalHeaderBytes;
constexpr std::size_t kSectionHeaderBytes = 40;
constexpr std::size_t kSectionNameBytes = 8;

CoffFileHeader ReadFileHeader(std::span<const std::uint8_t> bytes) {
  CoffFileHeader header;
  header.Magic = BigEndian16(bytes, 0);
  header.SectionCount = BigEndian16(bytes, 2);
  header.TimeStamp = BigEndian32(bytes, 4);
  header.SymbolTableOffset = BigEndian32(bytes, 8);
  header.SymbolCount = BigEndian32(bytes, 12);
  header.OptionalHeaderSize = BigEndian16(bytes, 16);
  header.Flags = BigEndian16(bytes, 18);
  return header;
}

CoffOptionalHeader ReadOptionalHeader(std::span<const std::uint8_t> bytes) {
  CoffOptionalHeader header;
  header.Magic = BigEndian16(bytes, 0);
  header.VersionStamp = BigEndian16(bytes, 2);
  header.TextSize = BigEndian32(bytes, 4);
  header.DataSize = BigEndian32(bytes, 8);
  header.BssSize = BigEndian32(bytes, 12);
  header.EntryPoint = BigEndian32(bytes, 16);
  header.TextStart = BigEndian32(bytes, 20);
  header.DataStart = BigEndian32(bytes, 24);
  return header;
}

CoffSection ReadSectionHeader(std::span<const std::uint8_t> bytes) {
  CoffSection section;
  section.PhysicalAddress = BigEndian32(bytes, 8);
  section.VirtualAddress = BigEndian32(bytes, 12);
  section.Size = BigEndian32(bytes, 16);
  section.RawDataOffset = BigEndian32(bytes, 20);
  section.RelocationPointer = BigEndian32(bytes, 24);
  section.LineNumberPointer = BigEndian32(bytes, 28);
  section.RelocationCount = BigEndian16(bytes, 32);
  section.LineNumberCount = BigEndian16(bytes, 34);
  section.Flags = BigEndian32(bytes, 36);
  return section;
}

// The name field is 8 characters, zero-padded but not terminated when full.
bool NameContains(std::span<const std::uint8_t> header, std::string_view word) {
  std::string_view name(reinterpret_cast<const char*>(header.data()), kSectionNameBytes);
  name = name.substr(0, name.find('\0'));
  return name.find(word) != std::string_view::npos;
}

// A section without bytes has nothing to read, wherever its offset points.
bool LiesWithin(std::size_t fileBytes, const CoffSection& section) {
  if (section.Size == 0) return true;
  return section.RawDataOffset <= fileBytes && section.Size <= fileBytes - section.RawDataOffset;
}

}  // namespace

std::optional<CoffHeaders> ReadCoffHeaders(std::span<const std::uint8_t> file) {
  if (file.size() < kSectionTableOffset) return std::nullopt;
  CoffHeaders headers;
  headers.File = ReadFileHeader(file.first(kFileHeaderBytes));
  headers.Optional = ReadOptionalHeader(file.subspan(kFileHeaderBytes, kOptionalHeaderBytes));

  const std::size_t count = headers.File.SectionCount;
  if (count > (file.size() - kSectionTableOffset) / kSectionHeaderBytes) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    auto header = file.subspan(kSectionTableOffset + i * kSectionHeaderBytes, kSectionHeaderBytes);
    const CoffSection section = ReadSectionHeader(header);
    if ((section.Flags & kCoffTextFlag) != 0 && NameContains(header, "text")) {
      headers.Text = section;
    }
    if ((section.Flags & kCoffDataFlag) != 0 && NameContains(header, "data")) {
      headers.Data = section;
    }
  }
  if (!LiesWithin(file.size(), headers.Text) || !LiesWithin(file.size(), headers.Data)) {
    return std::nullopt;
  }
  return headers;
}

std::span<const std::uint8_t> SectionBytes(std::span<const std::uint8_t> file,
                                           const CoffSection& section) {
  if (section.Size == 0) return {};
  return file.subspan(section.RawDataOffset, section.Size);
}

}  // namespace tarvo
