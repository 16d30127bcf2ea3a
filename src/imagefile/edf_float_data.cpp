#include "imagefile/edf_float_data.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvo {

namespace {

// Values are converted through a buffer of bounded size, so a block of any
// size needs no second copy of itself; large enough that the stream hands
// the system few large writes.
constexpr std::size_t kChunkValues = 65536;

}  // namespace

void WriteEdfFloats(std::ostream& out, std::span<const float> values) {
  std::vector<char> bytes(std::min(values.size(), kChunkValues) * 4);
  while (!values.empty()) {
    const std::size_t count = std::min(values.size(), kChunkValues);
    for (std::size_t i = 0; i < count; ++i) {
      const auto bits = std::bit_cast<std::uint32_t>(values[i]);
      for (std::size_t b = 0; b < 4; ++b) {
        bytes[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xFFu);
      }
    }
    out.write(bytes.data(), static_cast<std::streamsize>(count * 4));
    values = values.subspan(count);
  }
}

bool ReadEdfFloats(std::istream& in, std::span<float> values) {
  std::vector<char> bytes(std::min(values.size(), kChunkValues) * 4);
  while (!values.empty()) {
    const std::size_t count = std::min(values.size(), kChunkValues);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(count * 4))) return false;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t bits = 0;
      for (std::size_t b = 0; b < 4; ++b) {
        bits |= std::uint32_t{static_cast<unsigned char>(bytes[i * 4 + b])} << (8 * b);
      }
      values[i] = std::bit_cast<float>(bits);
    }
    values = values.subspan(count);
  }
  return true;
}

}  // namespace tarvo
