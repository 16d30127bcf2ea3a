/*
 * Turns rows of integers into an 8-bit palette bitmap through one streaming routine.
 * BitmapImageBytes first decides whether a bitmap is possible; StreamBitmap then sends headers and
 * palette as one piece and each row as another, with BitmapScale choosing the index of each pixel.
 * EncodeBitmap collects that same stream in a vector, so both forms give identical bytes.
 */
#include "imagefile/bmp_file.h"

#include <algorithm>
#include <limits>

namespace tarvo {
namespace {

constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint16_t kBitsPerPixel = 8;
constexpr std::uint32_t kNoCompression = 0;
constexpr std::uint32_t kColours = 256;

// Appends to a vector it refers to but does not own. Long is built on Word and Word on Byte, low
// part first, so the order does not depend on the machine: 1078 (0x436) becomes 36 04 00 00.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void Byte(std::uint8_t value) { bytes_.push_back(value); }
  void Word(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value));
    Byte(static_cast<std::uint8_t>(value >> 8));
  }
  void Long(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value));
    Word(static_cast<std::uint16_t>(value >> 16));
  }

 private:
  std::vector<std::uint8_t>& bytes_;
};

void WriteHeaders(ByteWriter& out, BitmapSize size, std::uint32_t imageBytes) {
  out.Byte('B');
  out.Byte('M');
  // Cannot wrap: BitmapImageBytes has already refused sizes whose sum would pass 32 bits.
  out.Long(imageBytes + kBitmapPixelsStart);
  out.Word(0);
  out.Word(0);
  out.Long(kBitmapPixelsStart);
  out.Long(kInfoHeaderBytes);
  out.Long(static_cast<std::uint32_t>(size.Width));
  out.Long(static_cast<std::uint32_t>(size.Height));
  out.Word(kPlanes);
  out.Word(kBitsPerPixel);
  out.Long(kNoCompression);
  out.Long(imageBytes);
  out.Long(0);  // no resolution
  out.Long(0);
  out.Long(kColours);  // used
  out.Long(kColours);  // important
}

void WritePalette(ByteWriter& out, const Palette& palette) {
  for (const PaletteColour& colour : palette) {
    out.Byte(colour.Blue);
    out.Byte(colour.Green);
    out.Byte(colour.Red);
    out.Byte(0);
  }
}

}  // namespace

BitmapScale::BitmapScale(BitmapLimits limits)
    : lower_(static_cast<float>(limits.Lower)),
      upper_(static_cast<float>(limits.Upper)),
      // Formed in 64 bits, so that no pair of limits overflows; when the upper
      // limit lies below the lower one no value reaches the factor.
      factor_(200.0f / static_cast<float>(std::int64_t{limits.Upper} - limits.Lower + 1)) {}

std::uint8_t BitmapScale::IndexOf(float value) const {
  if (value < lower_) return kBitmapBelowIndex;
  if (value > upper_) return kBitmapAboveIndex;
  // Limits 0 and 99 give the factor 2, so value 0 maps to 28 and 99 to 226. The + 1 in the divisor
  // keeps the upper limit on the scale: with 0 and 199 the factor is 1 and 199 maps to 227.
  const float scaled = (value - lower_) * factor_ + static_cast<float>(kBitmapFirstScaleIndex);
  // Single-precision rounding may touch the end of the scale for very wide limits.
  return static_cast<std::uint8_t>(std::min(scaled, static_cast<float>(kBitmapLastScaleIndex)));
}

std::uint32_t BitmapStride(std::int32_t width) {
  // Adding 3 and clearing the two low bits turns 5 into 8 and leaves 8 as it is.
  return (static_cast<std::uint32_t>(width) + 3u) & ~3u;
}

std::optional<std::uint32_t> BitmapImageBytes(BitmapSize size, std::size_t values) {
  if (size.Width <= 0 || size.Height <= 0) return std::nullopt;
  const auto width = static_cast<std::size_t>(size.Width);
  const auto height = static_cast<std::size_t>(size.Height);
  // Dividing avoids an overflow of width x height, and the test above rules out a zero divisor.
  // Ten values at width 3 hold 3 whole rows, so a height of 4 is refused.
  if (values / width < height) return std::nullopt;
  const std::uint64_t imageBytes = std::uint64_t{BitmapStride(size.Width)} * height;
  if (imageBytes + kBitmapPixelsStart > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(imageBytes);
}

bool StreamBitmap(BitmapSize size, std::span<const std::int32_t> values, const BitmapScale& scale,
                  const Palette& palette, const BitmapSink& sink) {
  const std::optional<std::uint32_t> imageBytes = BitmapImageBytes(size, values.size());
  if (!imageBytes) return false;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kBitmapPixelsStart);
  ByteWriter out(bytes);
  WriteHeaders(out, size, *imageBytes);
  WritePalette(out, palette);
  sink(bytes);
  const auto width = static_cast<std::size_t>(size.Width);
  // One buffer serves all rows. The transform writes just the first width bytes, so the padding
  // set here survives; a sink must use or copy a piece before returning, because the next row
  // overwrites it.
  std::vector<std::uint8_t> row(BitmapStride(size.Width), kBitmapPaddingIndex);
  for (std::size_t r = 0; r < static_cast<std::size_t>(size.Height); ++r) {
    std::ranges::transform(values.subspan(r * width, width), row.begin(), [&](std::int32_t value) {
      return scale.IndexOf(static_cast<float>(value));
    });
    sink(row);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> EncodeBitmap(BitmapSize size,
                                                      std::span<const std::int32_t> values,
                                                      const BitmapScale& scale,
                                                      const Palette& palette) {
  // Needed here for the exact reservation. StreamBitmap repeats the check with the same arguments,
  // so its result can be ignored.
  const std::optional<std::uint32_t> imageBytes = BitmapImageBytes(size, values.size());
  if (!imageBytes) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t{*imageBytes} + kBitmapPixelsStart);
  StreamBitmap(size, values, scale, palette, [&](std::span<const std::uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  });
  return bytes;
}

}  // namespace tarvo
