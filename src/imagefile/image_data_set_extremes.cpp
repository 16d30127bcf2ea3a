// The largest and smallest value of a region of TTarvoImage.
#include <algorithm>
#include <array>
#include <cfloat>
#include <functional>

#include "imagefile/frame_lease.h"
#include "imagefile/image_data_set.h"

namespace tarvo {

namespace {

DetectorRect Normalised(const DetectorRect& rect) {
  return {std::min(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom),
          std::max(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom)};
}

// `Better` is std::greater for the largest value, std::less for the smallest;
// a template, so that the comparison of every pixel is inlined.
template <class Better>
struct Search {
  float start;  // -FLT_MAX for the largest value, +FLT_MAX for the smallest
  float notFound;
  Better better;  // strictly larger, or strictly smaller
};

// Values at or beyond the largest finite float, and values that are not
// numbers, are passed over.
bool Counts(float value) { return value > -FLT_MAX && value < FLT_MAX; }

// The best value of `values` that counts; `none` when none does. Eight
// running bests keep the comparisons from waiting on one another.
template <class Better>
float BestOf(std::span<const float> values, float none, Better better) {
  constexpr std::size_t kLanes = 8;
  std::array<float, kLanes> lanes{};
  lanes.fill(none);
  std::size_t i = 0;
  for (; i + kLanes <= values.size(); i += kLanes) {
    for (std::size_t j = 0; j < kLanes; ++j) {
      const float value = values[i + j];
      if (Counts(value) && better(value, lanes[j])) lanes[j] = value;
    }
  }
  float best = none;
  for (; i < values.size(); ++i) {
    if (Counts(values[i]) && better(values[i], best)) best = values[i];
  }
  for (float lane : lanes) {
    if (better(lane, best)) best = lane;
  }
  return best;
}

// The best value of one sub-image inside `region`, on the sub-image's binning
// grid and over its whole bins only; the first of equal values wins, rows
// from the bottom, each from the left.
template <class Better>
Extreme SearchSubImage(std::span<const float> frame, std::size_t offset, const SubImage& area,
                       const DetectorRect& region, const Search<Better>& search) {
  Extreme best{search.start, {1, 1}};
  const DetectorRect own = Normalised({area.Left, area.Top, area.Right, area.Bottom});
  const std::int32_t left = std::max(region.Left, own.Left);
  const std::int32_t right = std::min(region.Right, own.Right);
  const std::int32_t bottom = std::max(region.Bottom, own.Bottom);
  const std::int32_t top = std::min(region.Top, own.Top);
  if (left > right || bottom > top || WholeBinPixelCount(area) == 0) return best;
  const std::int32_t firstX = left - (left - area.Left) % area.HBin;
  const std::int32_t firstY = bottom - (bottom - area.Bottom) % area.VBin;
  // The columns of whole bins end at lastX; firstX lies on the bin grid, so
  // the row's values from firstX on are consecutive, one per bin.
  const std::int64_t lastX = std::min<std::int64_t>(
      right, std::int64_t{area.Left} + std::int64_t{PixelsPerRow(area)} * area.HBin - 1);
  if (lastX < firstX) return best;
  const auto columns = static_cast<std::size_t>((lastX - firstX) / area.HBin + 1);
  for (std::int64_t y = firstY; y <= top && HoldsRow(area, static_cast<std::int32_t>(y));
       y += area.VBin) {
    const std::size_t start =
        offset + static_cast<std::size_t>(PixelIndex(area, firstX, static_cast<std::int32_t>(y)));
    if (start >= frame.size()) continue;
    const std::span<const float> row =
        frame.subspan(start, std::min(columns, frame.size() - start));
    const float rowBest = BestOf(row, search.start, search.better);
    if (!search.better(rowBest, best.Value)) continue;
    // The first value equal to the row's best is the one a scan would keep.
    const auto at = static_cast<std::size_t>(
        std::find_if(row.begin(), row.end(), [&](float value) { return value == rowBest; }) -
        row.begin());
    best = {row[at],
            {static_cast<std::int32_t>(firstX + static_cast<std::int64_t>(at) * area.HBin),
             static_cast<std::int32_t>(y)}};
  }
  return best;
}

// Steps 2 to 4 of the search: over the chosen frames and every sub-image; a
// sub-image's best replaces the overall one only when strictly better.
template <class Better>
Extreme SearchFrames(const TTarvoImage& image, DetectorRect region, std::int32_t n,
                     const Search<Better>& search) {
  const DetectorRect wanted = Normalised(region);
  Extreme overall{search.start, {1, 1}};
  const std::int32_t first = n == 0 ? 1 : n;
  const std::int32_t last = n == 0 ? image.GetNumberImages() : n;
  for (std::int32_t f = first; f <= last; ++f) {
    FrameReadLease frame(image, f);
    if (frame.pixels().empty()) continue;
    for (std::int32_t s = 1; s <= image.GetNumberSubImages(); ++s) {
      const Extreme local = SearchSubImage(frame.pixels(), image.GetSubImageOffset(s),
                                           image.GetSubImage(s), wanted, search);
      if (search.better(local.Value, overall.Value)) overall = local;
    }
  }
  if (overall.Value == search.start) return {search.notFound, {1, 1}};
  return overall;
}

}  // namespace

Extreme TTarvoImage::GetMaximum(DetectorRect region, std::int32_t n) const {
  if (numberImages_ == 0 || n < 0 || n > numberImages_) return {1.0f, {1, 1}};
  return SearchFrames(*this, region, n, Search<std::greater<float>>{-FLT_MAX, 1.0f, {}});
}

Extreme TTarvoImage::GetMinimum(DetectorRect region, std::int32_t n) const {
  if (numberImages_ == 0) return {1.0f, {1, 1}};
  if (n < 0 || n > numberImages_) return {0.0f, {1, 1}};
  return SearchFrames(*this, region, n, Search<std::less<float>>{FLT_MAX, 0.0f, {}});
}

}  // namespace tarvo
