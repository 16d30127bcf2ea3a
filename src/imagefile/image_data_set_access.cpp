// Pixel access of TTarvoImage: points, regions, rows and columns, and loading
// whole stores.
#include <algorithm>
#include <cfloat>
#include <limits>
#include <tuple>

#include "imagefile/frame_lease.h"
#include "imagefile/image_data_set.h"
#include "imagefile/spool_handler.h"

namespace tarvo {

namespace {

// The index of the sub-image whose pixel holds (x, y), searched in list order;
// the search ends at the first sub-image whose bottom row lies above y.
std::optional<std::size_t> FindHolding(std::span<const SubImage> areas, std::int32_t x,
                                       std::int32_t y) {
  for (std::size_t i = 0; i < areas.size(); ++i) {
    // Stopping here needs a list in ascending row order. With bottoms 1 and 101 and y = 50, the
    // second area ends the search; listed the other way round, the area at 101 would end it before
    // the one at 1 is tried.
    if (areas[i].Bottom > y) return std::nullopt;
    if (Holds(areas[i], x, y)) return i;
  }
  return std::nullopt;
}

// Each binned pixel of `row` repeated over its detector columns; the columns
// of a partial last bin hold no pixel and give 0.
std::vector<float> ExpandRow(std::span<const float> row, const SubImage& area) {
  std::vector<float> expanded;
  // Widened to 64 bits so that the difference cannot overflow; a right edge left of the left edge
  // counts as no columns.
  const std::int64_t columns = std::max<std::int64_t>(std::int64_t{area.Right} - area.Left + 1, 0);
  expanded.reserve(static_cast<std::size_t>(columns));
  for (std::int64_t x = 0; x < columns; ++x) {
    // With Left 1, Right 10 and HBin 4 the row holds 2 pixels: columns 1 to 4 take pixel 0,
    // columns 5 to 8 take pixel 1, and columns 9 and 10 reach index 2, which is past the row, so
    // they become 0.
    const auto index = static_cast<std::size_t>(x / area.HBin);
    expanded.push_back(index < row.size() ? row[index] : 0.0f);
  }
  return expanded;
}

// The region must have passed IsOrdered first: a negative extent would turn into a huge size in
// the cast.
std::size_t RegionSize(const DetectorRect& region) {
  return static_cast<std::size_t>((std::int64_t{region.Right} - region.Left + 1) *
                                  (std::int64_t{region.Top} - region.Bottom + 1));
}

// Equal edges are in order: they describe a region one column wide or one row high.
bool IsOrdered(const DetectorRect& region) {
  return region.Left <= region.Right && region.Bottom <= region.Top;
}

}  // namespace

// --- Points

std::optional<std::size_t> TTarvoImage::PixelPosition(std::size_t s, std::int32_t x,
                                                      std::int32_t y) const {
  if (!Holds(subImages_[s], x, y)) return std::nullopt;
  // The sum is made in 64 bits so that it cannot wrap round and pass the length test below. That
  // test is what lets callers index a taken frame with the result unchecked.
  const auto index =
      subImageOffsets_[s] + static_cast<std::uint64_t>(PixelIndex(subImages_[s], x, y));
  // A store loaded with another frame length may be shorter than the layout.
  if (index >= imageLength_) return std::nullopt;
  return static_cast<std::size_t>(index);
}

std::optional<std::size_t> TTarvoImage::FindPixel(std::int32_t x, std::int32_t y) const {
  // Only the first holder is tried. When its pixel lies beyond the frame length the answer is
  // nothing, even if a later sub-image also holds the point.
  const std::optional<std::size_t> s = FindHolding(subImages_, x, y);
  if (!s) return std::nullopt;
  return PixelPosition(*s, x, y);
}

float TTarvoImage::GetPixel(std::int32_t x, std::int32_t y, std::int32_t n) const {
  // The position is worked out before the frame is taken, so a point outside every sub-image never
  // touches the page cache.
  const std::optional<std::size_t> index = FindPixel(x, y);
  if (!index) return 0.0f;
  FrameReadLease frame(*this, n);
  return frame.pixels().empty() ? 0.0f : frame.pixels()[*index];
}

void TTarvoImage::SetPixel(std::int32_t x, std::int32_t y, float value, std::int32_t n) {
  FrameWriteLease frame(*this, n);
  if (frame.pixels().empty()) return;
  // Unlike FindPixel this visits the whole list and does not stop early, so where sub-images
  // overlap each copy of the point gets the value and a later read agrees whichever copy it uses.
  for (std::size_t s = 0; s < subImages_.size(); ++s) {
    if (const std::optional<std::size_t> index = PixelPosition(s, x, y)) {
      frame.pixels()[*index] = value;
    }
  }
}

std::vector<float> TTarvoImage::GetPixelSeries(std::int32_t x, std::int32_t y, std::int32_t first,
                                               std::int32_t last) const {
  if (first < 1 || first > last || last > numberImages_) return {};
  // The layout is the same in every frame, so one search serves the whole series.
  const std::optional<std::size_t> index = FindPixel(x, y);
  if (!index) return {};
  std::vector<float> series;
  for (std::int32_t n = first; n <= last; ++n) {
    FrameReadLease frame(*this, n);
    // A frame that cannot be taken still adds a 0, which keeps element i belonging to frame first
    // + i.
    series.push_back(frame.pixels().empty() ? 0.0f : frame.pixels()[*index]);
  }
  return series;
}

// --- Regions

std::vector<float> TTarvoImage::GetRegion(DetectorRect region, std::int32_t n) const {
  if (!IsOrdered(region)) return {};
  FrameReadLease frame(*this, n);
  std::vector<float> values(RegionSize(region), 0.0f);
  // A frame that cannot be taken gives a full-sized array of zeros, not an empty one; only a
  // region that is out of order gives nothing.
  if (frame.pixels().empty()) return values;
  std::size_t out = 0;
  for (std::int32_t y = region.Bottom; y <= region.Top; ++y) {
    // The output index advances for points without a pixel too, so each value keeps its place: in
    // a region of columns 3 to 5 and rows 10 to 11, point (4, 11) is always element 4.
    for (std::int32_t x = region.Left; x <= region.Right; ++x, ++out) {
      if (const std::optional<std::size_t> index = FindPixel(x, y)) {
        values[out] = frame.pixels()[*index];
      }
    }
  }
  return values;
}

bool TTarvoImage::SetRegion(DetectorRect region, std::span<const float> values, std::int32_t n) {
  if (!IsOrdered(region)) return false;
  for (std::size_t s = 0; s < subImages_.size(); ++s) {
    const SubImage& area = subImages_[s];
    // A sub-image without binned rows is passed over because it has no place for the run. Equal
    // left and right edges make each row of the region a whole stored row, which is what allows a
    // single copy.
    if (area.Left != region.Left || area.Right != region.Right || area.Bottom > region.Bottom ||
        area.Top < region.Top || BinnedRows(area) == 0) {
      continue;
    }
    // The region's whole bins fit inside the sub-image's, so the run does too.
    const std::size_t count =
        static_cast<std::size_t>(PixelsPerRow(area)) *
        static_cast<std::size_t>((region.Top - region.Bottom + 1) / area.VBin);
    // On this path `values` holds binned pixels, not detector points. For columns 1 to 100 with
    // HBin 2, VBin 4 and area bottom 1, a region of rows 5 to 12 needs 50 * 2 = 100 values, and
    // the run starts 50 pixels into the sub-image.
    if (values.size() < count) return false;
    FrameWriteLease frame(*this, n);
    if (frame.pixels().empty()) return false;
    const std::size_t start =
        subImageOffsets_[s] + static_cast<std::size_t>((region.Bottom - area.Bottom) / area.VBin) *
                                  static_cast<std::size_t>(PixelsPerRow(area));
    std::copy_n(values.begin(), count, frame.pixels().begin() + static_cast<std::ptrdiff_t>(start));
    return true;
  }
  if (values.size() < RegionSize(region)) return false;
  std::size_t in = 0;
  for (std::int32_t y = region.Bottom; y <= region.Top; ++y) {
    // Here `values` holds one entry per detector point. Points that share a bin write the same
    // pixel, so the last one in the order of rows upwards and columns rightwards remains. SetPixel
    // takes and gives back the frame for each point.
    for (std::int32_t x = region.Left; x <= region.Right; ++x) SetPixel(x, y, values[in++], n);
  }
  return true;
}

// --- Rows and columns

std::vector<float> TTarvoImage::GetDetectorRow(std::int32_t y, std::int32_t n) const {
  // Tested here because GetRegion would answer a bad frame number with a row of zeros instead of
  // nothing.
  if (!IsFrame(n)) return {};
  const auto holder =
      std::ranges::find_if(subImages_, [y](const SubImage& area) { return HoldsRow(area, y); });
  // A holder narrower than the format may have neighbours on the same row, so that case goes point
  // by point through GetRegion, which also gives 0 in the gaps.
  if (holder != subImages_.end() && holder->Left == format_.Left &&
      holder->Right == format_.Right) {
    const auto s = static_cast<std::int32_t>(holder - subImages_.begin()) + 1;
    // Binned rows count from 1: with bottom 1 and VBin 4, detector row 9 gives 8 / 4 + 1 = 3.
    return GetExpandedRow(s, (y - holder->Bottom) / holder->VBin + 1, n);
  }
  return GetRegion({format_.Left, y, format_.Right, y}, n);
}

std::vector<float> TTarvoImage::GetExpandedRow(std::int32_t s, std::int32_t r,
                                               std::int32_t n) const {
  if (!IsSubImage(s)) return {};
  const std::vector<float> row = CopyRow(s, r, n);
  // An empty row covers both a binned row number and a frame out of range, as CopyRow answers
  // nothing for either.
  if (row.empty()) return {};
  return ExpandRow(row, GetSubImage(s));
}

std::vector<float> TTarvoImage::CopySubImage(std::int32_t s, std::int32_t n) const {
  std::span<const float> pixels = GetSubImageDataForRead(s, n);
  std::vector<float> copy(pixels.begin(), pixels.end());
  // The pointer, not the size, tells whether a frame was taken. When the slice fails the frame has
  // already been given back, and releasing it again would unbalance the count. The copy is
  // complete by now, since the page may be reused after the release.
  if (pixels.data() != nullptr) ReleaseFrame(n);
  return copy;
}

std::vector<float> TTarvoImage::CopyRowAt(std::int32_t s, std::int32_t y, std::int32_t n) const {
  if (!IsSubImage(s) || !HoldsRow(GetSubImage(s), y)) return {};
  const SubImage& area = GetSubImage(s);
  return CopyRow(s, (y - area.Bottom) / area.VBin + 1, n);
}

std::vector<float> TTarvoImage::CopyRow(std::int32_t s, std::int32_t r, std::int32_t n) const {
  if (!IsSubImage(s) || r < 1 || r > BinnedRows(GetSubImage(s))) return {};
  const auto width = static_cast<std::size_t>(PixelsPerRow(GetSubImage(s)));
  std::span<const float> pixels = GetSubImageDataForRead(s, n);
  if (pixels.data() == nullptr) return {};
  // The checks on r above keep this slice inside the sub-image: row 3 of width 50 covers pixels
  // 100 to 149.
  std::span<const float> row = pixels.subspan(static_cast<std::size_t>(r - 1) * width, width);
  std::vector<float> copy(row.begin(), row.end());
  ReleaseFrame(n);
  return copy;
}

std::vector<float> TTarvoImage::CopyColumnAt(std::int32_t s, std::int32_t x, std::int32_t n) const {
  if (!IsSubImage(s) || x < format_.Left || x > format_.Right) return {};
  const SubImage& area = GetSubImage(s);
  if (!HoldsColumn(area, x)) return {};
  // With left 1 and HBin 3, detector column 7 gives 6 / 3 + 1 = 3.
  return CopyColumn(s, (x - area.Left) / area.HBin + 1, n);
}

std::vector<float> TTarvoImage::CopyColumn(std::int32_t s, std::int32_t c, std::int32_t n) const {
  if (!IsSubImage(s) || c < 1 || c > PixelsPerRow(GetSubImage(s))) return {};
  const SubImage& area = GetSubImage(s);
  std::span<const float> pixels = GetSubImageDataForRead(s, n);
  if (pixels.data() == nullptr) return {};
  std::vector<float> column;
  const auto width = static_cast<std::size_t>(PixelsPerRow(area));
  for (std::size_t r = 0; r < static_cast<std::size_t>(BinnedRows(area)); ++r) {
    // Neighbours in a column lie one row width apart: column 2 of width 50 reads pixels 1, 51, 101
    // and so on.
    column.push_back(pixels[r * width + static_cast<std::size_t>(c - 1)]);
  }
  ReleaseFrame(n);
  return column;
}

float TTarvoImage::RowMaximum(std::int32_t s, std::int32_t r, std::int32_t n) const {
  const std::vector<float> row = CopyRow(s, r, n);
  // The start value doubles as the mark for nothing found, so an empty row gives 1.0. NaN fails
  // the comparison and is skipped, so a row of NaN alone gives 1.0 as well.
  float best = -FLT_MAX;
  for (float value : row) best = value > best ? value : best;
  return best == -FLT_MAX ? 1.0f : best;
}

float TTarvoImage::RowMinimum(std::int32_t s, std::int32_t r, std::int32_t n) const {
  const std::vector<float> row = CopyRow(s, r, n);
  float best = FLT_MAX;
  for (float value : row) best = value < best ? value : best;
  return best == FLT_MAX ? 1.0f : best;
}

// --- Whole stores

bool TTarvoImage::SetFrame(std::span<const float> values, std::int32_t n) {
  // The exact size match is what keeps the unchecked copy below inside the frame.
  if (values.size() != imageLength_ || !IsFrame(n)) return false;
  FrameWriteLease frame(*this, n);
  if (frame.pixels().empty()) return false;
  std::ranges::copy(values, frame.pixels().begin());
  return true;
}

bool TTarvoImage::LoadFromArray(std::span<const float> values, std::uint32_t pixelsPerFrame,
                                std::int32_t numberImages,
                                const std::function<void(std::int32_t)>& progress) {
  const std::uint64_t total =
      std::uint64_t{pixelsPerFrame} * static_cast<std::uint64_t>(std::max(numberImages, 0));
  // The total length is kept in 32 bits, so a larger product is refused before anything changes.
  if (values.size() < total || total > std::numeric_limits<std::uint32_t>::max()) return false;
  // Allocated before any member is touched, so a failed allocation leaves the data set as it was.
  // The old store stays in place until the final move, which lets `values` be a view of this data
  // set's own in-memory pixels.
  PixelStore store = AllocateStore(total);
  spooled_ = false;
  spool_.reset();
  imageLength_ = pixelsPerFrame;
  SetFrameCount(numberImages);
  StartTimeStamps();
  if (progress) progress(0);
  constexpr std::uint64_t kSteps = 100;
  for (std::uint64_t step = 1; step <= kSteps; ++step) {
    // Each slice begins where the previous one ended, so rounding leaves no gap: 250 pixels give 0
    // to 2, 2 to 5 and so on up to 250. Below 100 pixels some slices are empty, but progress is
    // still reported for them.
    const std::uint64_t begin = total * (step - 1) / kSteps;
    const std::uint64_t end = total * step / kSteps;
    std::copy(values.begin() + static_cast<std::ptrdiff_t>(begin),
              values.begin() + static_cast<std::ptrdiff_t>(end),
              store.begin() + static_cast<std::ptrdiff_t>(begin));
    if (progress) progress(static_cast<std::int32_t>(step));
  }
  data_ = std::move(store);
  return true;
}

void TTarvoImage::LoadSingleRow(std::span<const float> values) {
  // Columns are counted in signed 32 bits, so values beyond that limit are left out.
  const auto count = static_cast<std::int32_t>(
      std::min<std::size_t>(values.size(), std::numeric_limits<std::int32_t>::max()));
  PixelStore store = AllocateStore(static_cast<std::uint64_t>(count));
  std::copy_n(values.begin(), count, store.begin());
  spooled_ = false;
  spool_.reset();
  format_ = {1, 1, count, 1};
  subImages_ = {SubImage{1, 1, count, 1, 1, 1}};
  // The order matters: the total length is the frame length times the frame count, so the layout
  // comes first, and the time stamps are sized by the frame count, so they come last.
  ComputeLayout();
  SetFrameCount(1);
  StartTimeStamps();
  data_ = std::move(store);
}

bool TTarvoImage::LoadInterleaved(std::span<const float> buffer) {
  if (buffer.size() < imageLength_) return false;
  struct RowPlace {
    std::int64_t detectorRow;
    std::int32_t left;
    std::size_t subImage;
    std::size_t row;
  };
  std::vector<RowPlace> rows;
  for (std::size_t s = 0; s < subImages_.size(); ++s) {
    const SubImage& area = subImages_[s];
    for (std::int32_t r = 0; r < BinnedRows(area); ++r) {
      // The starting row is computed in 64 bits so that a high row number times the binning cannot
      // overflow.
      rows.push_back({std::int64_t{area.Bottom} + std::int64_t{r} * area.VBin, area.Left, s,
                      static_cast<std::size_t>(r)});
    }
  }
  // Take two areas starting on row 1, the left one with VBin 2 and the right one with VBin 1. The
  // buffer order is then left 1, right 1, right 2, left 3, right 3. A stable sort keeps list order
  // when both keys are equal.
  std::ranges::stable_sort(rows, {}, [](const RowPlace& place) {
    return std::make_tuple(place.detectorRow, place.left);
  });
  FrameWriteLease frame(*this, 1);
  if (frame.pixels().empty()) return false;
  std::size_t in = 0;
  for (const RowPlace& place : rows) {
    // Widths differ between sub-images, so the read position moves on by the width of the row just
    // copied, while the write position is worked out afresh from the sub-image's offset.
    const auto width = static_cast<std::size_t>(PixelsPerRow(subImages_[place.subImage]));
    const std::size_t out = subImageOffsets_[place.subImage] + place.row * width;
    std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(in), width,
                frame.pixels().begin() + static_cast<std::ptrdiff_t>(out));
    in += width;
  }
  return true;
}

}  // namespace tarvo
