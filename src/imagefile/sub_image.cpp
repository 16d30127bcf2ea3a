/*
 * Converts between detector coordinates and binned pixels. The counts come from WholeBins, and the
 * lookups build on them, so they agree on where an area ends.
 */
#include "imagefile/sub_image.h"

namespace tarvo {

namespace {

std::int32_t WholeBins(std::int32_t first, std::int32_t last, std::int32_t bin) {
  if (bin < 1) return 0;
  // 64 bits keep the subtraction from overflowing. Columns 1 to 10 binned by 3 give 10 / 3 = 3
  // bins.
  const std::int64_t span = std::int64_t{last} - first + 1;
  return span > 0 ? static_cast<std::int32_t>(span / bin) : 0;
}

}  // namespace

std::int32_t PixelsPerRow(const SubImage& area) {
  return WholeBins(area.Left, area.Right, area.HBin);
}

std::int32_t BinnedRows(const SubImage& area) {
  return WholeBins(area.Bottom, area.Top, area.VBin);
}

std::int64_t WholeBinPixelCount(const SubImage& area) {
  return std::int64_t{PixelsPerRow(area)} * BinnedRows(area);
}

bool HoldsColumn(const SubImage& area, std::int32_t x) {
  return x >= area.Left &&
         std::int64_t{x} - area.Left < std::int64_t{PixelsPerRow(area)} * area.HBin;
}

bool HoldsRow(const SubImage& area, std::int32_t y) {
  return y >= area.Bottom &&
         std::int64_t{y} - area.Bottom < std::int64_t{BinnedRows(area)} * area.VBin;
}

std::int64_t PixelIndex(const SubImage& area, std::int32_t x, std::int32_t y) {
  const std::int64_t row = (std::int64_t{y} - area.Bottom) / area.VBin;
  const std::int64_t column = (std::int64_t{x} - area.Left) / area.HBin;
  // With 5 pixels per row, row 1 and column 2 give index 7.
  return row * PixelsPerRow(area) + column;
}

}  // namespace tarvo
