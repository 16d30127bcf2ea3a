// TZipReader: finds one member of a ZIP archive held in memory and inflates it.
//
// The archive is walked by its local file headers only; the central directory
// is never read, so members whose sizes sit in a data descriptor after their
// data are not supported (the walk stops at them). Members must be deflated.
// Every member handed out has been checked against its header's length and
// CRC-32; a damaged or cut-short archive ends in a result code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvo {

enum class ZipResult : int {
  kSuccess = 0,
  kArchiveDamaged = 1,  // the archive is cut short, or a size points outside it
  kOutputFailed = 2,    // no memory for the member's contents
  kLengthMismatch = 3,  // the member inflates to another length than its header says
  kNotFound = 4,
  kVersionTooNew = 5,      // the member needs a later ZIP version than 6.2
  kUnsupportedMethod = 6,  // the member is not deflated
  kMemberDamaged = 7,      // the deflate data is damaged or the CRC-32 differs
};

class TZipReader {
 public:
  // Reads `archive`, which must outlive the reader.
  explicit TZipReader(std::span<const std::uint8_t> archive) : archive_(archive) {}

  // Walks the local headers from the start to the member named `memberName`
  // (compared without regard to case) and checks that it can be inflated.
  ZipResult FindEntry(std::string_view memberName);

  // Inflates the member that FindEntry found into `contents` (empty on failure).
  ZipResult ReadEntry(std::string& contents);

  // FindEntry, then ReadEntry.
  ZipResult Extract(std::string_view memberName, std::string& contents);

 private:
  struct LocalHeader {
    std::uint32_t signature = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::string_view name;
  };

  enum class HeaderRead { kEntry, kNotAnEntry, kCutShort };
  HeaderRead ReadLocalHeader(std::size_t offset);
  ZipResult CheckEntry() const;

  std::span<const std::uint8_t> archive_;
  LocalHeader header_;
  std::size_t dataOffset_ = 0;  // of the current entry
  bool found_ = false;
};

}  // namespace tarvo
