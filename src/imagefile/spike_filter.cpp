#include "imagefile/spike_filter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "imagefile/peak_width.h"
#include "imagefile/saturating_cast.h"
#include "imagefile/spline.h"

namespace tarvo {

namespace {

constexpr std::uint8_t kReadModeImage = 4;
constexpr std::uint8_t kAcqModeKinetics = 3;
constexpr std::uint8_t kAcqModeFrameTransfer = 6;
constexpr std::uint8_t kAcqModeSeriesRing = 9;
constexpr float kNoBaseline = 1e34f;
// The width given to a pixel whose peak is not measured: never a spike.
constexpr float kUnmeasuredWidth = 100.0f;

// One area of one frame: its pixels and their baseline-corrected values, both
// `width` values per binned row.
struct AreaView {
  std::span<std::int32_t> data;
  std::span<std::int32_t> baseline;
  std::int32_t width;
  std::int32_t rows;

  std::span<std::int32_t> Row(std::int32_t r) const {
    return data.subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
                        static_cast<std::size_t>(width));
  }
  std::span<std::int32_t> BaselineRow(std::int32_t r) const {
    return baseline.subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
                            static_cast<std::size_t>(width));
  }
};

float AsFloat(std::int32_t value) { return static_cast<float>(value); }

// The columns (first, last) whose smallest value is a row's baseline: the
// last `window` pixels of the row; the last three for a window of 1; the
// first `window` pixels (at most the row) for a row not longer than the
// window plus one.
std::pair<std::int32_t, std::int32_t> BaselineWindow(std::int32_t width, std::int32_t window) {
  const std::int32_t c = width - 1;
  std::int32_t first = 0;
  std::int32_t last = window - 1;
  if (c > window && c > width - window) {
    first = width - window;
    last = width - 1;
  } else if (c > window) {
    first = c - window - 1;
    last = c + window - 1;
  }
  return {std::max(first, 0), std::min(last, width - 1)};
}

void ComputeBaseline(const AreaView& area, const FilterSettings& filter) {
  const auto [first, last] = BaselineWindow(area.width, filter.BaselineWindow);
  for (std::int32_t r = 0; r < area.rows; ++r) {
    const std::span<std::int32_t> row = area.Row(r);
    float lowest = kNoBaseline;
    for (std::int32_t x = first; x <= last; ++x) lowest = std::min(lowest, AsFloat(row[x]));
    const std::span<std::int32_t> baseline = area.BaselineRow(r);
    for (std::int32_t x = 0; x < area.width; ++x) {
      baseline[x] = TruncateSaturating<std::int32_t>(AsFloat(row[x]) - lowest);
    }
  }
}

bool RatioExceeds(float value, float median, float limit) {
  if (median == 0.0f) return false;
  return std::fabs(value / median) > limit;
}

bool IsNarrowPeak(const AreaView& area, std::int32_t r, std::int32_t x,
                  const FilterSettings& filter) {
  const std::int32_t reach = filter.PeakWindow;
  const std::span<const std::int32_t> baseline = area.BaselineRow(r);
  float width = kUnmeasuredWidth;
  if (x > reach && x + reach < area.width && baseline[x] > filter.PeakLevel) {
    width = PeakHalfWidth(baseline, static_cast<float>(x - reach), static_cast<float>(x + reach));
  }
  return width < filter.SpikeWidth;
}

// Replaces ReplaceWidth pixels around x with the curve through the points
// ReplaceWidth - 1 and ReplaceWidth away on each side.
void Bridge(std::span<std::int32_t> row, std::int32_t x, std::int32_t replaceWidth) {
  const std::int32_t p = replaceWidth;
  const std::array<std::int32_t, 4> columns = {x - p, x - p + 1, x + p - 1, x + p};
  std::array<float, 4> knots{};
  std::array<float, 4> values{};
  for (std::size_t k = 0; k < columns.size(); ++k) {
    knots[k] = static_cast<float>(columns[k]);
    values[k] = AsFloat(row[columns[k]]);
  }
  SplineCoefficients spline;
  const bool curved = SplineSetup(knots, values, spline);
  for (std::int32_t k = 0; k < p; ++k) {
    const std::int32_t column = x + k - p / 2;
    const auto u = static_cast<float>(column);
    const float value =
        curved ? SplineEvaluate(u, knots, values, spline)
               : values[0] + (u - knots[0]) * (values[3] - values[0]) / (knots[3] - knots[0]);
    row[column] = TruncateSaturating<std::int32_t>(value);
  }
}

template <std::size_t N>
float Median(std::array<float, N> values) {
  std::nth_element(values.begin(), values.begin() + N / 2, values.end());
  return values[N / 2];
}

// Two dimensions: every pixel whose 3 x 3 neighbourhood and bridge lie inside
// the area, column by column; a spike is bridged in its row and the rows above
// and below.
void FilterImageArea(const AreaView& area, const FilterSettings& filter) {
  const std::int32_t p = filter.ReplaceWidth;
  for (std::int32_t x = p; x < area.width - p; ++x) {
    for (std::int32_t r = 1; r < area.rows - 1; ++r) {
      std::array<float, 9> around{};
      std::size_t k = 0;
      for (std::int32_t dr = -1; dr <= 1; ++dr) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) around[k++] = AsFloat(area.Row(r + dr)[x + dx]);
      }
      const float value = AsFloat(area.Row(r)[x]);
      if (RatioExceeds(value, Median(around), filter.MedianRatio) ||
          IsNarrowPeak(area, r, x, filter)) {
        for (std::int32_t dr = -1; dr <= 1; ++dr) Bridge(area.Row(r + dr), x, p);
      }
    }
  }
}

// One dimension: along each binned row, every pixel whose five-point median
// window and bridge lie inside the row.
void FilterRowArea(const AreaView& area, const FilterSettings& filter) {
  const std::int32_t p = filter.ReplaceWidth;
  const std::int32_t first = std::max(p, 2);
  const std::int32_t last = std::min(area.width - p - 1, area.width - 3);
  for (std::int32_t r = 0; r < area.rows; ++r) {
    const std::span<std::int32_t> row = area.Row(r);
    for (std::int32_t x = first; x <= last; ++x) {
      std::array<float, 5> around{};
      for (std::int32_t dx = -2; dx <= 2; ++dx) around[dx + 2] = AsFloat(row[x + dx]);
      if (RatioExceeds(AsFloat(row[x]), Median(around), filter.MedianRatio) ||
          IsNarrowPeak(area, r, x, filter)) {
        Bridge(row, x, p);
      }
    }
  }
}

}  // namespace

SpikeFilterLayout SpikeFilterLayoutOf(const AcqData& settings) {
  SpikeFilterLayout layout;
  const bool series = settings.AcqMode == kAcqModeKinetics ||
                      (settings.AcqMode == kAcqModeFrameTransfer && settings.FTKinetic == 1) ||
                      settings.AcqMode == kAcqModeSeriesRing;
  layout.Frames = series ? std::max(settings.NumberKinetics, 1) : 1;
  layout.Image = settings.ReadMode == kReadModeImage;
  const auto count =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(settings.NumberReadoutAreas, 0)), 0,
                              settings.ReadoutAreas.size());
  layout.Areas.assign(settings.ReadoutAreas.begin(),
                      settings.ReadoutAreas.begin() + static_cast<std::ptrdiff_t>(count));
  return layout;
}

// The baseline of every area comes from the unfiltered data; the medians see
// the bridges already made, so a spike does not lift its neighbours' medians.
void SpikeFilter(std::span<std::int32_t> data, const SpikeFilterLayout& layout,
                 const FilterSettings& filter) {
  // Widths below 1 (never accepted by FilterSettings::SetParameters) would
  // reach outside the areas.
  if (layout.Frames < 1 || filter.ReplaceWidth < 1 || filter.PeakWindow < 1 ||
      filter.BaselineWindow < 1) {
    return;
  }
  const std::size_t frameSize = data.size() / static_cast<std::size_t>(layout.Frames);
  std::vector<std::int32_t> baseline(data.size(), 0);
  for (std::size_t f = 0; f < static_cast<std::size_t>(layout.Frames); ++f) {
    std::size_t offset = 0;
    for (const SubImage& area : layout.Areas) {
      const auto count = static_cast<std::size_t>(WholeBinPixelCount(area));
      if (offset + count > frameSize) break;
      const std::size_t start = f * frameSize + offset;
      const AreaView view{data.subspan(start, count),
                          std::span<std::int32_t>(baseline).subspan(start, count),
                          PixelsPerRow(area), BinnedRows(area)};
      offset += count;
      if (count == 0) continue;
      ComputeBaseline(view, filter);
      if (layout.Image) {
        FilterImageArea(view, filter);
      } else {
        FilterRowArea(view, filter);
      }
    }
  }
}

}  // namespace tarvo
