// One 8-bit palette Windows bitmap of acquired values.
//
// The file: a 14-byte file header and a 40-byte information header, the 256
// colours of the palette (blue, green, red, 0 each), then the rows of pixel
// indices, each padded to a multiple of 4 bytes, the bottom row first (so the
// bitmap shows the detector's bottom row at the bottom). Numbers are
// little-endian; the pixel rows start at byte 1078.
//
// A value v maps onto the palette between a lower limit lo and an upper limit
// hi: v < lo gives index 10, v > hi index 245, and otherwise
// (v - lo) x 200 / (hi - lo + 1) + 28 truncated, which lies in 28..227. The
// padding bytes of each row hold 10.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "imagefile/palette_file.h"

namespace tarvo {

inline constexpr std::uint8_t kBitmapBelowIndex = 10;
inline constexpr std::uint8_t kBitmapAboveIndex = 245;
inline constexpr std::uint8_t kBitmapPaddingIndex = 10;
inline constexpr std::uint8_t kBitmapFirstScaleIndex = 28;
inline constexpr std::uint8_t kBitmapLastScaleIndex = 227;
inline constexpr std::uint32_t kBitmapPixelsStart = 1078;

// The limits of the index scale.
struct BitmapLimits {
  std::int32_t Lower = 0;
  std::int32_t Upper = 0;
};

// The mapping of values onto palette indices for one pair of limits.
class BitmapScale {
 public:
  explicit BitmapScale(BitmapLimits limits);
  std::uint8_t IndexOf(float value) const;

 private:
  float lower_;
  float upper_;
  // 200 / (hi - lo + 1), in single precision, formed once.
  float factor_;
};

// The size of the bitmap: binned pixels per row and rows.
struct BitmapSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Bytes per stored row: the width rounded up to a multiple of 4.
std::uint32_t BitmapStride(std::int32_t width);

// The bytes of the pixel rows of a bitmap of `size` over `values` values;
// nothing when the size is not positive, the values are fewer than
// Width x Height, or the file would not fit the header's 32-bit sizes.
std::optional<std::uint32_t> BitmapImageBytes(BitmapSize size, std::size_t values);

// Receives a file piece after piece.
using BitmapSink = std::function<void(std::span<const std::uint8_t>)>;

// The whole file for `values`: Height rows of Width values, the bottom row
// first, handed to `sink` as the headers with the palette and then one row at
// a time, so that no whole file is held. False, and nothing handed over, where
// BitmapImageBytes gives nothing.
bool StreamBitmap(BitmapSize size, std::span<const std::int32_t> values, const BitmapScale& scale,
                  const Palette& palette, const BitmapSink& sink);

// The same file in one array; nothing where BitmapImageBytes gives nothing.
std::optional<std::vector<std::uint8_t>> EncodeBitmap(BitmapSize size,
                                                      std::span<const std::int32_t> values,
                                                      const BitmapScale& scale,
                                                      const Palette& palette);

}  // namespace tarvo
