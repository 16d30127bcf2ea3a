// The largest and smallest value of a region of TTarvoImage.
#include <algorithm>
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

struct Search {
  float start;  // -FLT_MAX for the largest value, +FLT_MAX for the smallest
  float notFound;
  std::function<bool(float, float)> better;  // strictly larger, or strictly smaller
};

// The best value of one sub-image inside `region`, on the sub-image's binning
// grid and over its whole bins only.
Extreme SearchSubImage(std::span<const float> frame, std::size_t offset, const SubImage& area,
                       const DetectorRect& region, const Search& search) {
  Extreme best{search.start, {1, 1}};
  const DetectorRect own = Normalised({area.Left, area.Top, area.Right, area.Bottom});
  const std::int32_t left = std::max(region.Left, own.Left);
  const std::int32_t right = std::min(region.Right, own.Right);
  const std::int32_t bottom = std::max(region.Bottom, own.Bottom);
  const std::int32_t top = std::min(region.Top, own.Top);
  if (left > right || bottom > top || WholeBinPixelCount(area) == 0) return best;
  const std::int32_t firstX = left - (left - area.Left) % area.HBin;
  const std::int32_t firstY = bottom - (bottom - area.Bottom) % area.VBin;
  for (std::int64_t y = firstY; y <= top && HoldsRow(area, static_cast<std::int32_t>(y));
       y += area.VBin) {
    for (std::int64_t x = firstX; x <= right && HoldsColumn(area, static_cast<std::int32_t>(x));
         x += area.HBin) {
      const auto index =
          offset + static_cast<std::size_t>(PixelIndex(area, static_cast<std::int32_t>(x),
                                                       static_cast<std::int32_t>(y)));
      if (index >= frame.size()) continue;
      const float value = frame[index];
      if (value > -FLT_MAX && value < FLT_MAX && search.better(value, best.Value)) {
        best = {value, {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}};
      }
    }
  }
  return best;
}

// Steps 2 to 4 of the search: over the chosen frames and every sub-image; a
// sub-image's best replaces the overall one only when strictly better.
Extreme SearchFrames(const TTarvoImage& image, DetectorRect region, std::int32_t n,
                     const Search& search) {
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
  return SearchFrames(*this, region, n, {-FLT_MAX, 1.0f, std::greater<float>()});
}

Extreme TTarvoImage::GetMinimum(DetectorRect region, std::int32_t n) const {
  if (numberImages_ == 0) return {1.0f, {1, 1}};
  if (n < 0 || n > numberImages_) return {0.0f, {1, 1}};
  return SearchFrames(*this, region, n, {FLT_MAX, 0.0f, std::less<float>()});
}

}  // namespace tarvo
