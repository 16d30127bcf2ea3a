// The spike filter: finds isolated narrow peaks (cosmic-ray hits) in acquired
// 32-bit data and bridges each with a cubic spline through its neighbours.
//
// The data are filtered as they are laid out: frame after frame, each read-out
// area as its own block of binned rows (its pixels per row times its binned
// rows), in list order. So full-vertical-binning spectra, tracks and binned or
// partial images are all filtered, each area on its own rows, and no window
// reaches outside its area. Images (read mode 4) are filtered in two
// dimensions, every other read mode along each binned row.
//
// A pixel is a spike when it is more than MedianRatio times the median of its
// neighbourhood (3 x 3 in an image, 5 along a row), or when it stands more
// than PeakLevel above its row's baseline in a peak narrower than SpikeWidth.
// A spike's neighbourhood rows get ReplaceWidth pixels from a spline through
// the points ReplaceWidth - 1 and ReplaceWidth away on either side (a straight
// line when ReplaceWidth is 1, whose knots would coincide). A zero median
// gives no ratio, so it leaves the decision to the peak test.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imagefile/filter_settings.h"
#include "imagefile/sub_image.h"
#include "settings/acq_data.h"

namespace tarvo {

struct SpikeFilterLayout {
  std::int32_t Frames = 1;
  bool Image = false;  // filter in two dimensions
  std::vector<SubImage> Areas;
};

// The layout of the current acquisition: its read-out areas, the frames of a
// kinetic series (acquisition modes 3, 6 entered from a series, and 9) and
// whether it is an image.
SpikeFilterLayout SpikeFilterLayoutOf(const AcqData& settings);

// Filters `data` in place: `data.size() / layout.Frames` values per frame.
// Areas that do not fit inside a frame are left as they are.
void SpikeFilter(std::span<std::int32_t> data, const SpikeFilterLayout& layout,
                 const FilterSettings& filter);

}  // namespace tarvo
