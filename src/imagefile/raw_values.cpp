/*
 * Turns packed bytes of 16-bit and 32-bit numbers into floats. DecodeRawValues checks the byte
 * count once and picks the element type from the format; DecodeAs then steps through the values
 * with ReadValue, neither checking bounds again.
 */
#include "imagefile/raw_values.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tarvo {

namespace {

template <class T>
T ReadValue(const unsigned char* bytes, bool nativeOrder) {
  std::array<unsigned char, sizeof(T)> raw{};
  // Copying lets a value start at any address, aligned or not. Reversed, the bytes 01 02 become 02
  // 01, which a little-endian machine reads as 258.
  std::memcpy(raw.data(), bytes, sizeof(T));
  if (!nativeOrder) std::reverse(raw.begin(), raw.end());
  return std::bit_cast<T>(raw);
}

template <class T>
void DecodeAs(std::span<const unsigned char> bytes, bool nativeOrder, std::span<float> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<float>(ReadValue<T>(bytes.data() + i * sizeof(T), nativeOrder));
  }
}

}  // namespace

bool IsRawFormat(std::int32_t code) {
  return code >= static_cast<std::int32_t>(RawFormat::kUInt16) &&
         code <= static_cast<std::int32_t>(RawFormat::kFloat);
}

std::size_t RawValueSize(RawFormat format) {
  return format == RawFormat::kUInt16 || format == RawFormat::kInt16 ? 2 : 4;
}

void DecodeRawValues(std::span<const unsigned char> bytes, RawFormat format, bool nativeOrder,
                     std::span<float> values) {
  // All or nothing: ten 32-bit values need 40 bytes, and with 39 `values` stays untouched. Surplus
  // bytes are ignored.
  if (bytes.size() < values.size() * RawValueSize(format)) return;
  switch (format) {
    case RawFormat::kUInt16:
      return DecodeAs<std::uint16_t>(bytes, nativeOrder, values);
    case RawFormat::kUInt32:
      return DecodeAs<std::uint32_t>(bytes, nativeOrder, values);
    case RawFormat::kInt16:
      return DecodeAs<std::int16_t>(bytes, nativeOrder, values);
    case RawFormat::kInt32:
      return DecodeAs<std::int32_t>(bytes, nativeOrder, values);
    case RawFormat::kFloat:
      return DecodeAs<float>(bytes, nativeOrder, values);
  }
}

}  // namespace tarvo
