#include "imagefile/edf_float_data.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_order.h"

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
      PutLittleEndian(bytes, i * 4, std::bit_cast<std::uint32_t>(values[i]));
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
      values[i] = std::bit_cast<float>(LittleEndian32At(bytes, i * 4));
    }
    values = values.subspan(count);
  }
  return true;
}

}  // namespace tarvo
