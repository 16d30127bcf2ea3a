#include "standin_format.h"

#include <algorithm>

namespace tarvo::sim {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
  // The size test comes first because std::equal would otherwise read past the end of a short
  // span.
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::uint32_t Digest(std::span<const std::uint8_t> bytes) {
  std::uint32_t hash = 2166136261u;
  for (std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return hash;
}

// Does no bounds check: the caller must make sure that offset + 4 bytes exist.
std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
         (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

std::optional<ProgramIdentity> ReadIdentity(std::span<const std::uint8_t> data) {
  if (data.size() < kIdentityRecordBytes || !StartsWith(data, kProgramSignature)) {
    return std::nullopt;
  }
  return ProgramIdentity{ReadBigEndian32(data, 8), ReadBigEndian32(data, 12),
                         ReadBigEndian32(data, 16), ReadBigEndian32(data, 20),
                         ReadBigEndian32(data, 24)};
}

std::optional<FpgaHeader> ReadFpgaHeader(std::span<const std::uint8_t> image) {
  if (image.size() < kFpgaHeaderBytes || !StartsWith(image, kFpgaSignature)) {
    return std::nullopt;
  }
  // The length is returned without comparing it to image.size(), which may include padding.
  return FpgaHeader{ReadBigEndian32(image, 8), ReadBigEndian32(image, 12),
                    ReadBigEndian32(image, 16)};
}

}  // namespace tarvo::sim
