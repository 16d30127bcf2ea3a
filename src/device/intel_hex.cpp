#include "device/intel_hex.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarvo {
namespace {

enum RecordType : std::uint32_t {
  kData = 0,
  kEnd = 1,
  kExtendedSegmentAddress = 2,
  kExtendedLinearAddress = 4,
};

// Where the fields start in a line, in the packed and in the loose form.
struct FieldPositions {
  std::size_t count, address, type, data;
};
constexpr FieldPositions kPacked{1, 3, 7, 9};
constexpr FieldPositions kLoose{2, 5, 10, 13};

constexpr std::int64_t kRefused = -1;

std::optional<std::uint32_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  return std::nullopt;
}

// The value of `digits` hex digits at `at`, or nothing.
std::optional<std::uint32_t> HexField(std::string_view line, std::size_t at, std::size_t digits) {
  if (at + digits > line.size()) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const std::optional<std::uint32_t> digit = HexDigit(line[at + i]);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  return value;
}

// Notes `count` bytes at `address` as the end of the last segment or a new one.
bool AddSegment(FirmwareImage& image, std::uint32_t address, std::uint32_t count) {
  if (!image.segments.empty()) {
    HexSegment& last = image.segments.back();
    if (last.address + last.length == address && last.length + count <= kMaxHexSegmentBytes) {
      last.length += count;
      return true;
    }
  }
  if (image.segments.size() == kMaxHexSegments) return false;
  image.segments.push_back({address, count});
  return true;
}

// Reads the data record; false when it can't be placed.
bool ReadData(std::string_view line, const FieldPositions& at, std::uint32_t count,
              std::uint32_t address, FirmwareImage& image) {
  if (address + count > kFirmwareImageBytes) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<std::uint32_t> byte = HexField(line, at.data + std::size_t{2} * i, 2);
    if (!byte) return false;
    image.bytes[address + i] = static_cast<std::uint8_t>(*byte);
  }
  return count == 0 || AddSegment(image, address, count);
}

}  // namespace

std::int64_t ParseIntelHex(std::istream& in, FirmwareImage& image, bool loose) {
  if (!in) return 0;
  std::int64_t bytes = 0;
  std::string text;
  while (std::getline(in, text)) {
    std::string_view line = text;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] != ':') return kRefused;
    const FieldPositions& at = loose || (line.size() > 1 && line[1] == ' ') ? kLoose : kPacked;
    const std::optional<std::uint32_t> count = HexField(line, at.count, 2);
    const std::optional<std::uint32_t> address = HexField(line, at.address, 4);
    const std::optional<std::uint32_t> type = HexField(line, at.type, 2);
    if (!count || !address || !type) return kRefused;
    switch (*type) {
      case kData:
        if (!ReadData(line, at, *count, *address, image)) return kRefused;
        bytes += *count;
        break;
      case kEnd:
        return bytes;
      case kExtendedSegmentAddress:
      case kExtendedLinearAddress: {
        // The image covers the first 64 KiB only; a base of 0 changes nothing.
        const std::optional<std::uint32_t> base = HexField(line, at.data, 4);
        if (!base || *base != 0) return kRefused;
        break;
      }
      default:
        break;
    }
  }
  return kRefused;  // no end record
}

}  // namespace tarvo
