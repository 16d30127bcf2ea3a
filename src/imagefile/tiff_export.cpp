#include "imagefile/tiff_export.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

constexpr std::uint8_t kImageReadPattern = 4;
constexpr std::uint32_t kLowestPaletteIndex = 28;
constexpr std::uint32_t kPaletteIndexSpan = 199;  // indices 28..227
constexpr float kFullRangeMaximum = 65535.0f;

struct SampleRange {
  std::uint32_t low;
  std::uint32_t span;
};

SampleRange RangeOf(TiffType type) {
  switch (type) {
    case TiffType::kGrey16:
      return {0, 65535};
    case TiffType::kPalette8:
      return {kLowestPaletteIndex, kPaletteIndexSpan};
    case TiffType::kGrey8:
      break;
  }
  return {0, 255};
}

DetectorRect BoundsOf(const SubImage& area) {
  return DetectorRect{area.Left, area.Top, area.Right, area.Bottom};
}

DetectorRect Intersection(const DetectorRect& a, const DetectorRect& b) {
  return DetectorRect{std::max(a.Left, b.Left), std::min(a.Top, b.Top), std::min(a.Right, b.Right),
                      std::max(a.Bottom, b.Bottom)};
}

// `count` values of `row` from index `first`, 0 where the row holds none.
std::vector<float> Window(std::vector<float> row, std::int32_t first, std::uint32_t count) {
  if (first == 0 && count == row.size()) return row;  // the whole row, as a page mostly takes
  std::vector<float> values(count, 0.0f);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int64_t at = std::int64_t{first} + i;
    if (at >= 0 && at < static_cast<std::int64_t>(row.size())) {
      values[i] = row[static_cast<std::size_t>(at)];
    }
  }
  return values;
}

std::uint32_t NonNegative(std::int64_t value) {
  return value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

}  // namespace

TiffSampleScale::TiffSampleScale(TiffType type, float minimum, float maximum)
    : minimum_(minimum),
      maximum_(maximum),
      factor_(0.0f),
      low_(RangeOf(type).low),
      span_(RangeOf(type).span),
      spanValue_(static_cast<float>(span_)) {
  if (maximum > minimum) factor_ = static_cast<float>(span_) / (maximum - minimum);
}

TExportTIFF::TExportTIFF(const TGundleImage& image, const TiffRequest& request,
                         const Palette& palette, TiffExportSettings& settings)
    : image_(image), palette_(palette), type_(request.type), frame_(request.frame) {
  settings.type.store(static_cast<std::int32_t>(request.type));
  settings.scaleMode.store(static_cast<std::int32_t>(request.scaleMode));
  settings.regionMode.store(request.regionMode);
  settings.pageMode.store(1);

  shape_.bytesPerSample = type_ == TiffType::kGrey16 ? 2 : 1;
  shape_.palette = type_ == TiffType::kPalette8;
  if (image.GetNumberSubImages() < 1) return;

  DetectorRect region =
      request.regionMode == kTiffGivenRegion ? request.region : BoundsOf(image.GetSubImage(1));
  if (image.Header.ReadPattern == kImageReadPattern) {
    region = Intersection(region, BoundsOf(image.GetSubImage(1)));
  }
  PlacePage(region);
  FindRange(request, region);
  dateTime_ = TiffDateTime(static_cast<std::time_t>(image.Header.AcqTime));
  layout_ = LayOutTiffPage(shape_, software_, dateTime_);
}

void TExportTIFF::PlacePage(const DetectorRect& region) {
  if (image_.Header.ReadPattern != kImageReadPattern) {
    // One sample per detector column and row of the region.
    shape_.width = NonNegative(std::int64_t{region.Right} - region.Left + 1);
    shape_.height = NonNegative(std::int64_t{region.Top} - region.Bottom + 1);
    source_.topRow = region.Top;
    source_.firstValue = region.Left - image_.GetImageFormat().Left;
    return;
  }
  // One sample per whole bin of sub-image 1 inside the region.
  const SubImage& area = image_.GetSubImage(1);
  if (region.Left > region.Right || region.Bottom > region.Top) return;
  source_.binned = true;
  source_.firstValue = (region.Left - area.Left) / area.HBin;
  source_.firstRow = (region.Bottom - area.Bottom) / area.VBin;
  shape_.width = NonNegative(std::min<std::int64_t>((region.Right - region.Left + 1) / area.HBin,
                                                    PixelsPerRow(area) - source_.firstValue));
  shape_.height = NonNegative(std::min<std::int64_t>((region.Top - region.Bottom + 1) / area.VBin,
                                                     BinnedRows(area) - source_.firstRow));
}

void TExportTIFF::FindRange(const TiffRequest& request, const DetectorRect& region) {
  switch (request.scaleMode) {
    case TiffScaleMode::kFrameRange:
      minimum_ = image_.GetMinimum(region, frame_).Value;
      maximum_ = image_.GetMaximum(region, frame_).Value;
      return;
    case TiffScaleMode::kFullRange:
      minimum_ = 0.0f;
      maximum_ = kFullRangeMaximum;
      return;
    case TiffScaleMode::kGivenRange:
      break;
  }
  minimum_ = request.minimum;
  maximum_ = request.maximum;
}

std::vector<float> TExportTIFF::PageRow(std::uint32_t p) const {
  if (source_.binned) {
    const auto binnedRow = static_cast<std::int32_t>(source_.firstRow + shape_.height - 1 - p);
    return Window(image_.CopyRow(1, binnedRow + 1, frame_), source_.firstValue, shape_.width);
  }
  const auto y = static_cast<std::int32_t>(source_.topRow - static_cast<std::int64_t>(p));
  return Window(image_.GetDetectorRow(y, frame_), source_.firstValue, shape_.width);
}

// The samples are formed in an array of their own, and then copied into the
// bytes through plain pointers: stores into a text may alias anything, which
// would have every step load the scale and the arrays' places anew.
void TExportTIFF::AppendRow(const std::vector<float>& values, std::vector<std::uint16_t>& samples,
                            std::string& bytes) const {
  const TiffSampleScale scale(type_, minimum_, maximum_);
  const std::size_t n = values.size();
  samples.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    samples[i] = static_cast<std::uint16_t>(scale.Sample(values[i]));
  }
  const std::size_t at = bytes.size();
  bytes.resize(at + n * shape_.bytesPerSample);
  const std::uint16_t* from = samples.data();
  char* to = bytes.data() + at;
  if (shape_.bytesPerSample == 2) {
    for (std::size_t i = 0; i < n; ++i) {
      to[2 * i] = static_cast<char>(from[i] & 0xFFu);
      to[2 * i + 1] = static_cast<char>(from[i] >> 8);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = static_cast<char>(from[i]);
  }
}

void TExportTIFF::Write(std::ostream& out) const {
  if (!layout_) return;
  const std::string start = TiffFileStart(*layout_);
  out.write(start.data(), static_cast<std::streamsize>(start.size()));
  // Rows go out in blocks: a stream hands a write of more than a few
  // hundred bytes straight to the system, one call per row otherwise.
  constexpr std::size_t kBlockBytes = std::size_t{1} << 18;
  std::string block;
  std::vector<std::uint16_t> samples;
  for (std::uint32_t p = 0; p < shape_.height; ++p) {
    AppendRow(PageRow(p), samples, block);
    if (block.size() >= kBlockBytes || p + 1 == shape_.height) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  const std::string tail = TiffPageTail(shape_, *layout_, palette_, software_, dateTime_);
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}

std::string TiffDateTime(std::time_t when) {
  std::tm local{};
  try {
    local = fmt::localtime(when);
  } catch (const fmt::format_error&) {
    local.tm_year = 70;  // a time the system cannot show: the start of its calendar
    local.tm_mday = 1;
  }
  return fmt::format("{:04d}:{:02d}:{:02d} {:02d}:{:02d}:{:02d}", local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace tarvo
