// Builds controller program files by hand: big-endian COFF headers, one
// section header per section and the sections' bytes after them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::test {

struct CoffSectionContents {
  std::string name;  // up to 8 characters
  std::uint32_t flags = 0;
  std::uint32_t physicalAddress = 0;
  std::vector<std::uint8_t> bytes;
};

inline void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline std::vector<std::uint8_t> BuildCoff(const std::vector<CoffSectionContents>& sections,
                                           std::uint32_t entryPoint) {
  std::vector<std::uint8_t> file;
  PutBig(file, 0x017A, 2);
  PutBig(file, static_cast<std::uint32_t>(sections.size()), 2);
  PutBig(file, 0, 4);   // time stamp
  PutBig(file, 0, 4);   // symbol table
  PutBig(file, 0, 4);   // symbols
  PutBig(file, 28, 2);  // optional header size
  PutBig(file, 0, 2);   // flags
  PutBig(file, 0x0108, 2);
  PutBig(file, 0, 2);
  for (int i = 0; i < 3; ++i) PutBig(file, 0, 4);  // text, data and bss sizes
  PutBig(file, entryPoint, 4);
  PutBig(file, 0, 4);
  PutBig(file, 0, 4);

  std::uint32_t rawOffset = static_cast<std::uint32_t>(48 + 40 * sections.size());
  for (const CoffSectionContents& section : sections) {
    std::string name = section.name;
    name.resize(8, '\0');
    file.insert(file.end(), name.begin(), name.end());
    PutBig(file, section.physicalAddress, 4);
    PutBig(file, section.physicalAddress, 4);  // virtual address
    PutBig(file, static_cast<std::uint32_t>(section.bytes.size()), 4);
    PutBig(file, rawOffset, 4);
    PutBig(file, 0, 4);
    PutBig(file, 0, 4);
    PutBig(file, 0, 2);
    PutBig(file, 0, 2);
    PutBig(file, section.flags, 4);
    rawOffset += static_cast<std::uint32_t>(section.bytes.size());
  }
  for (const CoffSectionContents& section : sections) {
    file.insert(file.end(), section.bytes.begin(), section.bytes.end());
  }
  return file;
}

}  // namespace tarvo::test
