/*
 * Builds the simulated card's firmware files in memory. Each firmware builder lays its file out
 * front to back through a BigEndianWriter, fills the program text or image body with generated
 * bytes, and stores a digest of that filler where ReadIdentity or ReadFpgaHeader can find it. The
 * builders depend only on their arguments, so equal arguments give identical bytes. StandinFiles
 * gathers the results and appends the sequencer pattern files.
 */
#include "standin_files.h"

#include <string_view>
#include <utility>

#include "standin_format.h"
#include "standin_patterns.h"

namespace tarvo::sim {
namespace {

constexpr std::uint16_t kExecutableImage = 0x0002;  // file header flag
constexpr std::uint16_t kSectionCount = 2;

class BigEndianWriter {
 public:
  // Takes 32 bits but writes only the low 16, high byte first: 0x0108 becomes 01 08.
  void U16(std::uint32_t value) {
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes_.push_back(static_cast<std::uint8_t>(value));
  }
  void U32(std::uint32_t value) {
    U16(value >> 16);
    U16(value & 0xFFFF);
  }
  // A text in a field of `width` bytes, padded with zeros.
  void Text(std::string_view text, std::size_t width) {
    // Text longer than the field is cut at `width`, so the offsets after it still hold.
    for (std::size_t i = 0; i < width; ++i) {
      bytes_.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
  }
  void Bytes(const std::vector<std::uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Filler that differs from file to file: a linear congruential sequence.
std::vector<std::uint8_t> Filler(std::uint32_t seed, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::uint8_t& byte : bytes) {
    // Unsigned wrap-around is part of the sequence. The top byte is used because the low bits of
    // such a generator repeat after short periods.
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// The 8 signature bytes and five 32-bit fields make up kIdentityRecordBytes (28). Their order has
// to match the offsets that ReadIdentity uses.
std::vector<std::uint8_t> IdentityRecord(std::uint32_t program_version,
                                         const std::vector<std::uint8_t>& text) {
  BigEndianWriter record;
  record.Text(kProgramSignature, kProgramSignature.size());
  record.U32(kEpromVersion);
  record.U32(program_version);
  record.U32(kProgramBuild);
  record.U32(static_cast<std::uint32_t>(text.size()));
  record.U32(Digest(text));
  return record.bytes();
}

// Writes 8 + 6 * 4 + 2 * 2 + 4 = 40 bytes. That must equal kSectionHeaderBytes, from which the
// section offsets are computed.
void SectionHeader(BigEndianWriter& file, std::string_view name, std::uint32_t address,
                   std::uint32_t size, std::uint32_t offset, std::uint32_t flags) {
  file.Text(name, 8);
  file.U32(address);  // physical
  file.U32(address);  // virtual
  file.U32(size);
  file.U32(offset);
  file.U32(0);  // relocations
  file.U32(0);  // line numbers
  file.U16(0);
  file.U16(0);
  file.U32(flags);
}

}  // namespace

std::vector<std::uint8_t> ControllerProgramFile(std::uint32_t program_version) {
  std::vector<std::uint8_t> text = Filler(program_version, kTextBytes);
  std::vector<std::uint8_t> data = IdentityRecord(program_version, text);
  auto text_size = static_cast<std::uint32_t>(text.size());
  auto data_size = static_cast<std::uint32_t>(data.size());
  // 20 + 28 + 2 * 40 = 128, so the text starts at byte 128, the data at 128 + 320 = 448, and the
  // file ends at 476.
  std::uint32_t text_offset = kFileHeaderBytes + kOptionalHeaderBytes + 2 * kSectionHeaderBytes;
  std::uint32_t data_offset = text_offset + text_size;

  BigEndianWriter file;
  file.U16(kCoffMagic);
  file.U16(kSectionCount);
  file.U32(0);  // time stamp: none, so that builds repeat
  file.U32(0);  // symbol table offset
  file.U32(0);  // symbols
  file.U16(kOptionalHeaderBytes);
  file.U16(kExecutableImage);

  file.U16(kOptionalHeaderMagic);
  file.U16(0);  // version stamp
  file.U32(text_size);
  file.U32(data_size);
  file.U32(0);             // uninitialised data
  file.U32(kTextAddress);  // entry point
  file.U32(kTextAddress);
  file.U32(kDataAddress);

  SectionHeader(file, ".text", kTextAddress, text_size, text_offset, kSectionText);
  SectionHeader(file, ".data", kDataAddress, data_size, data_offset, kSectionData);
  file.Bytes(text);
  file.Bytes(data);
  // bytes() returns a reference, so without the move the whole vector would be copied.
  return std::move(file.bytes());
}

std::vector<std::uint8_t> FpgaImageFile(std::uint32_t variant, std::uint32_t length) {
  // `length` includes the header: 28941 leaves 28921 bytes of filler. A length below 20 would wrap
  // to a huge count.
  std::vector<std::uint8_t> body = Filler(0x0F0A0000u + variant, length - kFpgaHeaderBytes);
  BigEndianWriter image;
  image.Text(kFpgaSignature, kFpgaSignature.size());
  image.U32(length);
  image.U32(variant);
  image.U32(Digest(body));
  image.Bytes(body);
  return std::move(image.bytes());
}

std::vector<StandinFile> StandinFiles(std::uint32_t program_version) {
  // Odd lengths, as real images have: the host pads them to whole words.
  std::vector<StandinFile> files = {
      {"vexa.cof", ControllerProgramFile(program_version)},
      {"vexa.rbf", FpgaImageFile(0, 28941)},
      {"vexa10.rbf", FpgaImageFile(10, 28943)},
      {"vexa40.rbf", FpgaImageFile(40, 30001)},
  };
  for (StandinFile& file : PatternFiles()) files.push_back(std::move(file));
  return files;
}

}  // namespace tarvo::sim
