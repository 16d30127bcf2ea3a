// The geometry of an image data set: the detector area its data refer to and
// the sub-images (read-out areas) its pixels came from.
//
// Rows and columns are detector coordinates counted from 1, rows upwards from
// the bottom of the sensor (top >= bottom). Only whole bins hold pixels: when a
// binning does not divide its area (fast kinetics allows that), the columns or
// rows of the last, partial bin belong to no pixel. Every count and index here
// follows that rule, so no lookup reaches past a binned row.
#pragma once

#include <cstdint>

#include "settings/readout_area.h"

namespace tarvo {

// Left, top, right and bottom of the detector area that a data set refers to.
struct ImageFormat {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;

  friend bool operator==(const ImageFormat&, const ImageFormat&) = default;
};

// One sub-image: left, top, right, bottom, vertical binning, horizontal
// binning, the same six integers as a read-out area.
using SubImage = ReadoutArea;

// Binned pixels per row; 0 for a binning below 1 or an empty area.
std::int32_t PixelsPerRow(const SubImage& area);

// Binned rows; 0 for a binning below 1 or an empty area.
std::int32_t BinnedRows(const SubImage& area);

// PixelsPerRow x BinnedRows. The read-out's own count (readout_areas.h)
// truncates the whole product instead, so it may be larger by a partial bin.
std::int64_t WholeBinPixelCount(const SubImage& area);

// Whether detector column x (row y) lies in one of the area's whole bins.
bool HoldsColumn(const SubImage& area, std::int32_t x);
bool HoldsRow(const SubImage& area, std::int32_t y);
inline bool Holds(const SubImage& area, std::int32_t x, std::int32_t y) {
  return HoldsColumn(area, x) && HoldsRow(area, y);
}

// Index of the pixel that holds detector column x and row y inside the area's
// own block of pixels; (x, y) must be held.
std::int64_t PixelIndex(const SubImage& area, std::int32_t x, std::int32_t y);

// The last detector row inside a whole bin; Bottom - 1 when the area has no
// whole bin.
inline std::int64_t LastHeldRow(const SubImage& area) {
  return std::int64_t{area.Bottom} + std::int64_t{BinnedRows(area)} * area.VBin - 1;
}

}  // namespace tarvo
