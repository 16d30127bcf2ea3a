#include "settings/compressed_block.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <string>

#include "settings/raw_inflate.h"

namespace tarvo {
namespace {

constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// Deflate never gets more than about 1032 bytes out of one byte; a stated
// length beyond that is not allocated.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

void PutU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

bool GetU32(std::istream& in, std::uint32_t& value) {
  std::array<unsigned char, 4> bytes{};
  if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
  value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24);
  return true;
}

// Raw deflate of `data` into `out`; false when zlib fails.
bool RawCompress(const std::string& data, std::string& out) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return false;
  }
  const uLong bound = deflateBound(&stream, static_cast<uLong>(data.size()));
  if (bound > std::numeric_limits<uInt>::max()) {
    deflateEnd(&stream);
    return false;
  }
  out.resize(bound);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));  // only read
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

// Reads exactly `count` bytes, growing the buffer only with what arrives.
bool ReadExactly(std::istream& in, std::uint32_t count, std::string& out) {
  out.clear();
  while (out.size() < count) {
    const std::size_t step = std::min<std::size_t>(kReadChunk, count - out.size());
    const std::size_t at = out.size();
    out.resize(at + step);
    if (!in.read(out.data() + at, static_cast<std::streamsize>(step))) return false;
  }
  return true;
}

}  // namespace

bool WriteCompressedBlock(std::istream& source, std::ostream& destination) {
  const std::string data{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
  if (source.bad()) return false;
  // A block states its lengths in 32 bits.
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  std::string compressed;
  if (!RawCompress(data, compressed)) return false;
  std::string block;
  PutU32(block, static_cast<std::uint32_t>(compressed.size()));
  PutU32(block, static_cast<std::uint32_t>(data.size()));
  block += compressed;
  return static_cast<bool>(
      destination.write(block.data(), static_cast<std::streamsize>(block.size())));
}

bool ReadCompressedBlock(std::istream& source, std::ostream& destination) {
  std::uint32_t compressedLength = 0;
  std::uint32_t uncompressedLength = 0;
  if (!GetU32(source, compressedLength) || !GetU32(source, uncompressedLength)) return false;
  std::string compressed;
  if (!ReadExactly(source, compressedLength, compressed)) return false;
  if (uncompressedLength > compressed.size() * kMaxDeflateRatio) return false;
  std::string data(uncompressedLength, '\0');
  std::size_t produced = 0;
  const int result = RawUncompress(
      std::span(reinterpret_cast<std::uint8_t*>(data.data()), data.size()),
      std::span(reinterpret_cast<const std::uint8_t*>(compressed.data()), compressed.size()),
      produced);
  if (result != Z_OK || produced != uncompressedLength) return false;
  return static_cast<bool>(
      destination.write(data.data(), static_cast<std::streamsize>(data.size())));
}

}  // namespace tarvo
