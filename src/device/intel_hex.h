// Intel HEX firmware files.
//
// A firmware file is a text of records ":ccaaaatt<data>ss" (count, address,
// type, data, checksum; two hex digits a byte). The parse places every data
// byte in a 64 KiB image at its address and notes where the data lie as
// segments of at most 4096 bytes: a record that starts where the last segment
// ends joins it while the segment stays within that size. The checksum field
// is not checked. The loose form has blanks between the fields (": cc aaaa tt
// data"), and is taken also when a blank follows the ':'.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <vector>

namespace tarvo {

inline constexpr std::size_t kFirmwareImageBytes = 0x10000;
inline constexpr std::size_t kMaxHexSegmentBytes = 4096;
inline constexpr std::size_t kMaxHexSegments = 4096;

struct HexSegment {
  std::uint32_t address = 0;
  std::uint32_t length = 0;
};

struct FirmwareImage {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kFirmwareImageBytes, 0);
  std::vector<HexSegment> segments;

  std::span<const std::uint8_t> Data(const HexSegment& segment) const {
    return std::span(bytes).subspan(segment.address, segment.length);
  }
};

// The number of data bytes read, up to the end record; 0 for a stream already
// in error. -1 for a file that must not be downloaded: a line that is not a
// record or whose fields are not hex digits, no end record, data beyond the
// 64 KiB image, an extended address record that moves the data away from it,
// or more than kMaxHexSegments segments.
std::int64_t ParseIntelHex(std::istream& in, FirmwareImage& image, bool loose = false);

}  // namespace tarvo
