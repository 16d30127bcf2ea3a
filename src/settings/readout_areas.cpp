#include "settings/readout_areas.h"

#include <algorithm>

#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

// Where the right column of a layout is rounded to whole bins from.
enum class RightRounding { kFromColumnOne, kFromLeftColumn };

std::int32_t RoundedRight(const SensorRect& rect, std::int32_t hbin, RightRounding rounding) {
  if (rounding == RightRounding::kFromColumnOne) return (rect.Right / hbin) * hbin;
  return ((rect.Right - rect.Left + 1) / hbin) * hbin + rect.Left - 1;
}

bool IsEmpty(const ReadoutArea& area) { return area.Top < area.Bottom || area.Right < area.Left; }

// n tracks of a rows over the rectangle, spread evenly (see the header).
std::vector<ReadoutArea> MultiTracks(const TrackLayout& layout, const SensorRect& rect,
                                     std::int32_t right) {
  const std::int64_t a = layout.Height;
  const std::int64_t n = layout.Count;
  if (a < 1 || n < 1) return {};
  const std::int64_t freeRows = std::int64_t{rect.Top} - rect.Bottom + 1 - n * a;
  if (freeRows < 0) return {};
  const std::int64_t gap = freeRows / n;
  const std::int64_t rest = freeRows % n;
  auto area = [&](std::int64_t bottom, std::int64_t rows) {
    return ReadoutArea{.Left = rect.Left,
                       .Top = static_cast<std::int32_t>(bottom + rows - 1),
                       .Right = right,
                       .Bottom = static_cast<std::int32_t>(bottom),
                       .VBin = layout.Height,
                       .HBin = layout.HBin};
  };
  if (gap == 0) return {area(rect.Bottom + rest / 2 + layout.Offset, n * a)};

  std::vector<ReadoutArea> areas;
  std::int64_t bottom = rect.Bottom + gap / 2 + rest / 2 + layout.Offset;
  for (std::int64_t i = 0; i < n; ++i) {
    areas.push_back(area(bottom, a));
    bottom += a + gap;
  }
  return areas;
}

ReadoutArea SingleTrack(const TrackLayout& layout, const SensorRect& rect, std::int32_t right) {
  const std::int32_t bottom = layout.Offset - (layout.Height + 1) / 2 + rect.Bottom;
  return ReadoutArea{.Left = rect.Left,
                     .Top = bottom + layout.Height - 1,
                     .Right = right,
                     .Bottom = bottom,
                     .VBin = layout.Height,
                     .HBin = layout.HBin};
}

ReadoutArea Image(const TrackLayout& layout, const SensorRect& rect) {
  ImageWindow w = layout.Window;
  if (w.FirstColumn < 1 || w.FirstColumn > w.LastColumn || w.FirstRow < 1 ||
      w.LastRow < w.FirstRow) {
    w = ImageWindow{rect.Left, rect.Right, rect.Bottom, rect.Top};
  }
  const std::int32_t vbin = layout.Height;
  const std::int32_t hbin = layout.HBin;
  return ReadoutArea{
      .Left = w.FirstColumn,
      .Top = ((w.LastRow - w.FirstRow + 1) / vbin) * vbin + w.FirstRow - 1,
      .Right = ((w.LastColumn - w.FirstColumn + 1) / hbin) * hbin + w.FirstColumn - 1,
      .Bottom = w.FirstRow,
      .VBin = vbin,
      .HBin = hbin};
}

std::vector<ReadoutArea> LayOut(const TrackLayout& layout, const SensorRect& rect,
                                RightRounding rounding) {
  if (layout.HBin < 1) return {};
  const std::int32_t right = RoundedRight(rect, layout.HBin, rounding);
  std::vector<ReadoutArea> areas;
  switch (layout.ReadMode) {
    case read_mode::kFullVerticalBinning:
      areas = {ReadoutArea{rect.Left, rect.Top, right, rect.Bottom, rect.Top, layout.HBin}};
      break;
    case read_mode::kMultiTrack:
      areas = MultiTracks(layout, rect, right);
      break;
    case read_mode::kSingleTrack:
      if (layout.Height >= 1) areas = {SingleTrack(layout, rect, right)};
      break;
    case read_mode::kImage:
      if (layout.Height >= 1) areas = {Image(layout, rect)};
      break;
    default:
      break;
  }
  // An area without one whole bin is no read-out at all.
  if (std::any_of(areas.begin(), areas.end(), IsEmpty)) return {};
  return areas;
}

// A copy of the first `count` entries of `list`, never more than it holds.
std::vector<ReadoutArea> FirstOf(const std::vector<ReadoutArea>& list, std::int32_t count) {
  const auto n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(list.size())));
  return {list.begin(), list.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<ReadoutArea> AreasOfReadMode(const AcqData& s, bool& known) {
  const SensorRect sensor{1, s.DetectorHeight, s.DetectorWidth, 1};
  known = true;
  switch (s.ReadMode) {
    case read_mode::kFullVerticalBinning:
      return MakeReadoutAreas({.ReadMode = read_mode::kFullVerticalBinning, .HBin = s.FVBHBin},
                              sensor);
    case read_mode::kMultiTrack: {
      const bool custom = s.CustomSizeMode == kCustomSizeSet;
      const SensorRect rect{1, custom ? s.CustomHeight : s.DetectorHeight,
                            custom ? s.CustomWidth : s.DetectorWidth, 1};
      return MakeReadoutAreas({.ReadMode = read_mode::kMultiTrack,
                               .Height = s.MultiTrackHeight,
                               .Count = s.MultiTrackNumber,
                               .Offset = s.MultiTrackOffset,
                               .HBin = s.MultiTrackHBin},
                              rect);
    }
    case read_mode::kRandomTrack:
      return FirstOf(s.RandomTracks, s.NumberRandomTracks);
    case read_mode::kSingleTrack:
      return MakeReadoutAreas({.ReadMode = read_mode::kSingleTrack,
                               .Height = s.SingleTrackHeight,
                               .Offset = s.SingleTrackCentre,
                               .HBin = s.SingleTrackHBin},
                              sensor);
    case read_mode::kImage:
      return MakeReadoutAreas({.ReadMode = read_mode::kImage,
                               .Height = s.ImageVBin,
                               .HBin = s.ImageHBin,
                               .Window = {s.ImageHStart, s.ImageHEnd, s.ImageVStart, s.ImageVEnd}},
                              sensor);
    case read_mode::kComplexImage:
      return s.ComplexImageAreas;
    default:
      known = false;
      return {};
  }
}

}  // namespace

std::vector<ReadoutArea> MakeReadoutAreas(const TrackLayout& layout, const SensorRect& rect) {
  return LayOut(layout, rect, RightRounding::kFromColumnOne);
}

std::vector<ReadoutArea> BuildTrackLayout(const TrackLayout& layout, const SensorRect& rect) {
  return LayOut(layout, rect, RightRounding::kFromLeftColumn);
}

std::vector<ReadoutArea> BuildTrackAreas(int readMode, std::int32_t height, std::int32_t count,
                                         std::int32_t offset, const SensorRect& rect,
                                         std::int32_t hbin, std::int32_t vbin) {
  if (readMode == read_mode::kMultiTrack) {
    return BuildTrackLayout(
        {.ReadMode = readMode, .Height = height, .Count = count, .Offset = offset, .HBin = hbin},
        rect);
  }
  if (readMode != read_mode::kFullVerticalBinning && readMode != read_mode::kImage) return {};
  if (height < 1) return {};
  const std::int32_t bottom = rect.Bottom + offset;
  return {ReadoutArea{.Left = rect.Left,
                      .Top = bottom + height - 1,
                      .Right = rect.Right,
                      .Bottom = bottom,
                      .VBin = readMode == read_mode::kImage ? vbin : height,
                      .HBin = hbin}};
}

std::int32_t TrackAreaCount(std::int32_t height, std::int32_t count, std::int32_t top,
                            std::int32_t bottom) {
  if (height < 1 || count < 1) return 0;
  const std::int64_t freeRows =
      std::int64_t{top} - bottom + 1 - std::int64_t{count} * std::int64_t{height};
  if (freeRows < 0) return 0;
  return freeRows / count > 0 ? count : 1;
}

std::vector<ReadoutArea> MakeFastKineticsArea(int fkReadMode, std::int32_t exposedRows,
                                              const SensorRect& rect, std::int32_t hbin,
                                              std::int32_t vbin) {
  if (exposedRows < 1) return {};
  if (fkReadMode != read_mode::kFullVerticalBinning && fkReadMode != read_mode::kImage) return {};
  return {ReadoutArea{.Left = rect.Left,
                      .Top = rect.Bottom + exposedRows - 1,
                      .Right = rect.Right,
                      .Bottom = rect.Bottom,
                      .VBin = fkReadMode == read_mode::kImage ? vbin : exposedRows,
                      .HBin = hbin}};
}

std::vector<ReadoutArea> MakeRandomTrackAreas(std::span<const std::int32_t> rowPairs,
                                              std::int32_t left, std::int32_t right,
                                              std::int32_t hbin, bool joinAdjacent) {
  if (hbin < 1) return {};
  const std::int32_t roundedRight = (right / hbin) * hbin;
  std::vector<ReadoutArea> areas;
  for (std::size_t i = 0; i + 1 < rowPairs.size(); i += 2) {
    const std::int32_t first = rowPairs[i];
    const std::int32_t last = rowPairs[i + 1];
    if (joinAdjacent && !areas.empty() && first == areas.back().Top + 1) {
      areas.back().Top = last;
      continue;
    }
    areas.push_back(ReadoutArea{.Left = left,
                                .Top = last,
                                .Right = roundedRight,
                                .Bottom = first,
                                .VBin = last - first + 1,
                                .HBin = hbin});
  }
  return areas;
}

std::int64_t PixelCount(const ReadoutArea& area) {
  if (area.VBin < 1 || area.HBin < 1) return 0;
  const std::int64_t width = std::int64_t{area.Right} - area.Left + 1;
  const std::int64_t height = std::int64_t{area.Top} - area.Bottom + 1;
  if (width <= 0 || height <= 0) return 0;
  return width * height / (std::int64_t{area.VBin} * area.HBin);
}

std::int64_t PixelCount(std::span<const ReadoutArea> areas) {
  std::int64_t total = 0;
  for (const ReadoutArea& area : areas) total += PixelCount(area);
  return total;
}

bool AreasWithinSensor(std::span<const ReadoutArea> areas, std::int32_t width,
                       std::int32_t height) {
  return std::all_of(areas.begin(), areas.end(), [&](const ReadoutArea& a) {
    return a.Left >= 1 && a.Left <= a.Right && a.Right <= width && a.Bottom >= 1 &&
           a.Bottom <= a.Top && a.Top <= height && a.VBin >= 1 && a.HBin >= 1;
  });
}

bool BuildReadoutAreas(AcqData& settings) {
  bool known = true;
  std::vector<ReadoutArea> areas;
  if (settings.AcqMode == acq_mode::kFastKinetics) {
    areas = MakeFastKineticsArea(settings.FKReadMode, settings.FKExposedRows,
                                 SensorRect{1, settings.DetectorHeight, settings.DetectorWidth, 1},
                                 settings.FKHBin, settings.FKVBin);
  } else {
    areas = AreasOfReadMode(settings, known);
  }
  if (!AreasWithinSensor(areas, settings.DetectorWidth, settings.DetectorHeight)) areas.clear();
  settings.ReadoutAreas = std::move(areas);
  settings.NumberReadoutAreas = static_cast<std::int32_t>(settings.ReadoutAreas.size());
  return known;
}

}  // namespace tarvo
