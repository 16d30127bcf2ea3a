// The two records by which the card recognises the stand-in firmware that the
// simulator writes: the identity record at the start of the controller program's
// data section, and the header of an FPGA image. Multi-byte fields are big-endian,
// as everything in the controller program file is.
//
// Identity record (28 bytes):      FPGA image header (20 bytes):
//   0  8 bytes  kProgramSignature    0  8 bytes  kFpgaSignature
//   8  u32      EPROM version        8  u32      image length in bytes (unpadded)
//  12  u32      program version     12  u32      variant (0, 10 or 40)
//  16  u32      build               16  u32      Digest of bytes 20 .. length - 1
//  20  u32      text section size
//  24  u32      Digest of the text section
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarvo::sim {

constexpr std::string_view kProgramSignature = "TARVOSIM";
constexpr std::string_view kFpgaSignature = "TARVOFPG";
constexpr std::size_t kIdentityRecordBytes = 28;
constexpr std::size_t kFpgaHeaderBytes = 20;

struct ProgramIdentity {
  std::uint32_t eprom_version = 0;
  std::uint32_t program_version = 0;
  std::uint32_t build = 0;
  std::uint32_t text_size = 0;
  std::uint32_t text_digest = 0;
};

struct FpgaHeader {
  std::uint32_t length = 0;
  std::uint32_t variant = 0;
  std::uint32_t digest = 0;
};

// 32-bit FNV-1a over the bytes.
std::uint32_t Digest(std::span<const std::uint8_t> bytes);

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset);

// The record at the start of `data`, when it starts with the signature.
std::optional<ProgramIdentity> ReadIdentity(std::span<const std::uint8_t> data);
std::optional<FpgaHeader> ReadFpgaHeader(std::span<const std::uint8_t> image);

}  // namespace tarvo::sim
