#include "settings/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "platform/byte_order.h"
#include "platform/text.h"
#include "settings/raw_inflate.h"

namespace tarvo {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::uint16_t kMethodDeflate = 8;
// Version 6.2 is the last that the reader follows; the low byte of the
// version-needed field holds it (times ten) and is read as a signed byte.
constexpr int kHighestVersion = 62;

// Little-endian fields read one after the other from a span that is known to
// hold them.
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint16_t U16() {
    const auto value = static_cast<std::uint16_t>(LittleEndianAt(bytes_, at_, 2));
    at_ += 2;
    return value;
  }
  std::uint32_t U32() {
    const std::uint32_t value = LittleEndian32At(bytes_, at_);
    at_ += 4;
    return value;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::uint32_t Crc32Of(const std::string& bytes) {
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data, bytes.size()));
}

}  // namespace

TZipReader::HeaderRead TZipReader::ReadLocalHeader(std::size_t offset) {
  const std::size_t left = archive_.size() - std::min(offset, archive_.size());
  if (left < 4) return HeaderRead::kCutShort;
  if (FieldReader(archive_.subspan(offset, 4)).U32() != kLocalHeaderSignature) {
    return HeaderRead::kNotAnEntry;
  }
  if (left < kLocalHeaderBytes) return HeaderRead::kCutShort;
  FieldReader fields(archive_.subspan(offset, kLocalHeaderBytes));
  LocalHeader header;
  header.signature = fields.U32();
  header.versionNeeded = fields.U16();
  header.flags = fields.U16();
  header.method = fields.U16();
  header.time = fields.U16();
  header.date = fields.U16();
  header.crc32 = fields.U32();
  header.compressedSize = fields.U32();
  header.uncompressedSize = fields.U32();
  header.nameLength = fields.U16();
  header.extraLength = fields.U16();
  const std::size_t variable = std::size_t{header.nameLength} + header.extraLength;
  if (left - kLocalHeaderBytes < variable) return HeaderRead::kCutShort;
  const auto* name = reinterpret_cast<const char*>(archive_.data() + offset + kLocalHeaderBytes);
  header.name = std::string_view(name, header.nameLength);
  header_ = header;
  dataOffset_ = offset + kLocalHeaderBytes + variable;
  return HeaderRead::kEntry;
}

ZipResult TZipReader::FindEntry(std::string_view memberName) {
  found_ = false;
  std::size_t offset = 0;
  for (;;) {
    switch (ReadLocalHeader(offset)) {
      case HeaderRead::kCutShort:
        return ZipResult::kArchiveDamaged;
      case HeaderRead::kNotAnEntry:
        return ZipResult::kNotFound;
      case HeaderRead::kEntry:
        break;
    }
    if (EqualsIgnoringCase(header_.name, memberName)) break;
    // Each step passes at least one header, so the walk ends on any input.
    if (header_.compressedSize > archive_.size() - dataOffset_) return ZipResult::kArchiveDamaged;
    offset = dataOffset_ + header_.compressedSize;
  }
  const ZipResult checked = CheckEntry();
  found_ = checked == ZipResult::kSuccess;
  return checked;
}

ZipResult TZipReader::CheckEntry() const {
  if (static_cast<std::int8_t>(header_.versionNeeded & 0xFF) > kHighestVersion) {
    return ZipResult::kVersionTooNew;
  }
  if (header_.method != kMethodDeflate) return ZipResult::kUnsupportedMethod;
  return ZipResult::kSuccess;
}

ZipResult TZipReader::ReadEntry(std::string& contents) {
  contents.clear();
  if (!found_) return ZipResult::kNotFound;
  if (header_.compressedSize > archive_.size() - dataOffset_) return ZipResult::kArchiveDamaged;
  const auto compressed = archive_.subspan(dataOffset_, header_.compressedSize);
  int inflated = Z_OK;
  try {
    // The output grows with what is inflated, never with what the header claims.
    inflated = RawInflateBounded(compressed, header_.uncompressedSize, contents);
  } catch (const std::bad_alloc&) {
    inflated = Z_MEM_ERROR;
  }
  ZipResult result = ZipResult::kSuccess;
  if (inflated == Z_MEM_ERROR) {
    result = ZipResult::kOutputFailed;
  } else if (inflated == Z_BUF_ERROR) {
    result = ZipResult::kLengthMismatch;  // more data than the header says
  } else if (inflated != Z_OK) {
    result = ZipResult::kMemberDamaged;
  } else if (contents.size() != header_.uncompressedSize) {
    result = ZipResult::kLengthMismatch;
  } else if (Crc32Of(contents) != header_.crc32) {
    result = ZipResult::kMemberDamaged;
  }
  if (result != ZipResult::kSuccess) contents = std::string();  // hand out nothing of it
  return result;
}

ZipResult TZipReader::Extract(std::string_view memberName, std::string& contents) {
  contents.clear();
  const ZipResult found = FindEntry(memberName);
  if (found != ZipResult::kSuccess) return found;
  return ReadEntry(contents);
}

}  // namespace tarvo
