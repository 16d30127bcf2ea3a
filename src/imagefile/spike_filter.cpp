#include "imagefile/spike_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "imagefile/peak_width.h"
#include "imagefile/saturating_cast.h"
#include "imagefile/spline.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

namespace {

constexpr float kNoBaseline = 1e34f;
// The width given to a pixel whose peak is not measured: never a spike.
constexpr float kUnmeasuredWidth = 100.0f;

// One area of one frame: its pixels, `width` values per binned row.
struct AreaView {
  std::span<std::int32_t> data;
  std::int32_t width;
  std::int32_t rows;

  std::span<std::int32_t> Row(std::int32_t r) const {
    return data.subspan(static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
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

// The baseline of an unfiltered row: its smallest value in the window.
float LowestInWindow(std::span<const std::int32_t> row, const FilterSettings& filter) {
  const auto [first, last] =
      BaselineWindow(static_cast<std::int32_t>(row.size()), filter.BaselineWindow);
  float lowest = kNoBaseline;
  for (std::int32_t x = first; x <= last; ++x) lowest = std::min(lowest, AsFloat(row[x]));
  return lowest;
}

std::int32_t Corrected(std::int32_t value, float lowest) {
  return TruncateSaturating<std::int32_t>(AsFloat(value) - lowest);
}

// The baseline-corrected values of an image area as it was before filtering,
// kept for a band of columns only. The peak test at column x reads PeakWindow
// columns on either side, and a bridge at x writes up to
// ReplaceWidth - 1 - ReplaceWidth / 2 columns ahead: so each column is taken
// before the first bridge that can reach it, and its slot is reused once the
// test has passed it.
class BaselineBand {
 public:
  BaselineBand(const AreaView& area, const FilterSettings& filter)
      : area_(area),
        reach_(filter.PeakWindow),
        ahead_(std::max(reach_, filter.ReplaceWidth - 1 - filter.ReplaceWidth / 2)),
        columns_(std::min(area.width, reach_ + ahead_ + 1)),
        lowest_(static_cast<std::size_t>(area.rows)),
        values_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(area.rows)),
        row_(static_cast<std::size_t>(area.width)) {
    for (std::int32_t r = 0; r < area.rows; ++r) {
      lowest_[static_cast<std::size_t>(r)] = LowestInWindow(area.Row(r), filter);
    }
  }

  // Takes every column that the peak test at column x reads or a bridge at x
  // writes. Columns are filtered in increasing order.
  void Advance(std::int32_t x) {
    const std::int32_t last = std::min(x + ahead_, area_.width - 1);
    for (; taken_ <= last; ++taken_) {
      for (std::int32_t r = 0; r < area_.rows; ++r) {
        At(r, taken_) = Corrected(area_.Row(r)[taken_], lowest_[static_cast<std::size_t>(r)]);
      }
    }
  }

  std::int32_t Value(std::int32_t r, std::int32_t x) { return At(r, x); }

  // Row r, of which only the peak window around x holds its values.
  std::span<const std::int32_t> RowAround(std::int32_t r, std::int32_t x) {
    for (std::int32_t c = x - reach_; c <= x + reach_; ++c)
      row_[static_cast<std::size_t>(c)] = At(r, c);
    return row_;
  }

 private:
  std::int32_t& At(std::int32_t r, std::int32_t c) {
    return values_[static_cast<std::size_t>(c % columns_) * static_cast<std::size_t>(area_.rows) +
                   static_cast<std::size_t>(r)];
  }

  const AreaView& area_;
  std::int32_t reach_;
  std::int32_t ahead_;
  std::int32_t columns_;
  std::int32_t taken_ = 0;
  std::vector<float> lowest_;
  std::vector<std::int32_t> values_;
  std::vector<std::int32_t> row_;
};

bool RatioExceeds(float value, float median, float limit) {
  if (median == 0.0f) return false;
  return std::fabs(value / median) > limit;
}

// Whether the pixel at column x, `corrected` above its row's baseline, is in
// a peak narrower than SpikeWidth. The width is measured only where the
// window lies inside the row and the pixel stands above PeakLevel; `row()`
// gives the baseline-corrected row, read only within the window.
template <typename RowOf>
bool IsNarrowPeak(std::int32_t x, std::int32_t width, std::int32_t corrected,
                  const FilterSettings& filter, RowOf row) {
  const std::int32_t reach = filter.PeakWindow;
  float peakWidth = kUnmeasuredWidth;
  if (x > reach && x + reach < width && corrected > filter.PeakLevel) {
    peakWidth = PeakHalfWidth(row(), static_cast<float>(x - reach), static_cast<float>(x + reach));
  }
  return peakWidth < filter.SpikeWidth;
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
// and below. The baseline comes from the unfiltered area; the medians see the
// bridges already made, so a spike does not lift its neighbours' medians.
void FilterImageArea(const AreaView& area, const FilterSettings& filter) {
  const std::int32_t p = filter.ReplaceWidth;
  BaselineBand baseline(area, filter);
  for (std::int32_t x = p; x < area.width - p; ++x) {
    baseline.Advance(x);
    for (std::int32_t r = 1; r < area.rows - 1; ++r) {
      std::array<float, 9> around{};
      std::size_t k = 0;
      for (std::int32_t dr = -1; dr <= 1; ++dr) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) around[k++] = AsFloat(area.Row(r + dr)[x + dx]);
      }
      const float value = AsFloat(area.Row(r)[x]);
      if (RatioExceeds(value, Median(around), filter.MedianRatio) ||
          IsNarrowPeak(x, area.width, baseline.Value(r, x), filter,
                       [&] { return baseline.RowAround(r, x); })) {
        for (std::int32_t dr = -1; dr <= 1; ++dr) Bridge(area.Row(r + dr), x, p);
      }
    }
  }
}

// One dimension: along each binned row, every pixel whose five-point median
// window and bridge lie inside the row. A bridge stays in its row, so each
// row's baseline is taken just before the row is filtered.
void FilterRowArea(const AreaView& area, const FilterSettings& filter) {
  const std::int32_t p = filter.ReplaceWidth;
  const std::int32_t first = std::max(p, 2);
  const std::int32_t last = std::min(area.width - p - 1, area.width - 3);
  std::vector<std::int32_t> baseline(static_cast<std::size_t>(area.width));
  for (std::int32_t r = 0; r < area.rows; ++r) {
    const std::span<std::int32_t> row = area.Row(r);
    const float lowest = LowestInWindow(row, filter);
    std::ranges::transform(row, baseline.begin(),
                           [&](std::int32_t value) { return Corrected(value, lowest); });
    for (std::int32_t x = first; x <= last; ++x) {
      std::array<float, 5> around{};
      for (std::int32_t dx = -2; dx <= 2; ++dx) around[dx + 2] = AsFloat(row[x + dx]);
      if (RatioExceeds(AsFloat(row[x]), Median(around), filter.MedianRatio) ||
          IsNarrowPeak(x, area.width, baseline[static_cast<std::size_t>(x)], filter,
                       [&] { return std::span<const std::int32_t>(baseline); })) {
        Bridge(row, x, p);
      }
    }
  }
}

}  // namespace

SpikeFilterLayout SpikeFilterLayoutOf(const AcqData& settings) {
  SpikeFilterLayout layout;
  const bool series = settings.AcqMode == acq_mode::kKineticSeries ||
                      (settings.AcqMode == acq_mode::kFrameTransfer && settings.FTKinetic == 1) ||
                      settings.AcqMode == acq_mode::kSeriesDroppingFirstFrame;
  layout.Frames = series ? std::max(settings.NumberKinetics, 1) : 1;
  layout.Image = settings.ReadMode == read_mode::kImage;
  const auto count =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(settings.NumberReadoutAreas, 0)), 0,
                              settings.ReadoutAreas.size());
  layout.Areas.assign(settings.ReadoutAreas.begin(),
                      settings.ReadoutAreas.begin() + static_cast<std::ptrdiff_t>(count));
  return layout;
}

// Each area is filtered on its own, so the filter holds no copy of the data:
// only the baselines of the rows or columns it is working on.
void SpikeFilter(std::span<std::int32_t> data, const SpikeFilterLayout& layout,
                 const FilterSettings& filter) {
  // Widths below 1 (never accepted by FilterSettings::SetParameters) would
  // reach outside the areas.
  if (layout.Frames < 1 || filter.ReplaceWidth < 1 || filter.PeakWindow < 1 ||
      filter.BaselineWindow < 1) {
    return;
  }
  const std::size_t frameSize = data.size() / static_cast<std::size_t>(layout.Frames);
  for (std::size_t f = 0; f < static_cast<std::size_t>(layout.Frames); ++f) {
    std::size_t offset = 0;
    for (const SubImage& area : layout.Areas) {
      const auto count = static_cast<std::size_t>(WholeBinPixelCount(area));
      if (offset + count > frameSize) break;
      const AreaView view{data.subspan(f * frameSize + offset, count), PixelsPerRow(area),
                          BinnedRows(area)};
      offset += count;
      if (count == 0) continue;
      if (layout.Image) {
        FilterImageArea(view, filter);
      } else {
        FilterRowArea(view, filter);
      }
    }
  }
}

}  // namespace tarvo
