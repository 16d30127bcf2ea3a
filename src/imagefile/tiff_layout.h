// The byte layout of the single-page TIFF files that the library writes:
// little-endian, uncompressed, grey or palette colour, in this order:
//
//   0     "II", 42, the position of the image file directory
//   8     the image description, 32 bytes: "Tarvo KSV" and zero bytes
//   40    the pixel rows, top row first, in strips of 12 x width bytes
//         (12 rows of 8-bit samples, 6 of 16-bit ones; the last the rest)
//   then  the colour map (palette pages only): 256 red, 256 green, 256 blue
//         values, each 16 bits
//   then  the strip offsets and the strip byte counts, 32 bits each
//   then  the X and Y resolutions, 100/1 each
//   then  the Software and DateTime texts, each with its zero byte
//   then  the image file directory: its entry count, 12-byte entries in tag
//         order, and 0 for "no further directory"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "imagefile/palette_file.h"

namespace tarvo {

struct TiffPageShape {
  std::uint32_t width = 0;           // samples per row
  std::uint32_t height = 0;          // rows
  std::uint32_t bytesPerSample = 1;  // 1 or 2
  bool palette = false;              // palette colour, else grey
};

// Positions (bytes from the start of the file) and sizes of one page.
struct TiffPageLayout {
  std::uint32_t pixelBytes = 0;
  std::uint32_t stripBytes = 0;  // of every strip but the last
  std::uint32_t strips = 0;
  std::uint32_t colourMap = 0;  // palette pages only
  std::uint32_t stripOffsets = 0;
  std::uint32_t stripByteCounts = 0;
  std::uint32_t xResolution = 0;
  std::uint32_t yResolution = 0;
  std::uint32_t software = 0;
  std::uint32_t dateTime = 0;
  std::uint32_t directory = 0;
  std::uint32_t fileSize = 0;
};

// Where the pixel rows start.
inline constexpr std::uint32_t kTiffPixelStart = 40;

// The layout of a page; nothing when it has no pixels, its width or height
// does not fit the directory's 16-bit fields, or the file would pass 4 GiB.
std::optional<TiffPageLayout> LayOutTiffPage(const TiffPageShape& shape, std::string_view software,
                                             std::string_view dateTime);

// The 40 bytes before the pixel rows.
std::string TiffFileStart(const TiffPageLayout& layout);

// Everything after the pixel rows. `palette` is used by palette pages only.
std::string TiffPageTail(const TiffPageShape& shape, const TiffPageLayout& layout,
                         const Palette& palette, std::string_view software,
                         std::string_view dateTime);

}  // namespace tarvo
