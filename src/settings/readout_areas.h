// The read-out areas of a read mode: how the settings' track, image and
// fast-kinetics geometry become the list of rectangles that the sensor is read
// out as. Pure functions; the camera's own list is AcqData::ReadoutAreas.
//
// Conventions: columns and rows are numbered from 1, rows upwards from the
// bottom of the sensor (see readout_area.h). Lists come ordered by bottom row,
// which is what the row-event table expects. A layout that does not fit its
// rectangle, or a binning, height or count below 1, gives no areas: an empty
// list is what the acquisition set-up refuses as having no rows to read.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "settings/readout_area.h"

namespace tarvo {

struct AcqData;

// The rectangle that a layout is laid over: the whole sensor, or a part of it.
struct SensorRect {
  std::int32_t Left = 1;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 1;
};

// The window of an image read-out. One that starts before column or row 1 or
// ends before it starts stands for the whole rectangle.
struct ImageWindow {
  std::int32_t FirstColumn = 0;
  std::int32_t LastColumn = 0;
  std::int32_t FirstRow = 0;
  std::int32_t LastRow = 0;
};

// The geometry of read modes 0 (full vertical binning), 1 (multi-track),
// 3 (single track) and 4 (image).
struct TrackLayout {
  int ReadMode = 0;
  std::int32_t Height = 1;  // track height (modes 1, 3); vertical binning (mode 4)
  std::int32_t Count = 1;   // number of tracks (mode 1)
  std::int32_t Offset = 0;  // shift of the tracks (mode 1); centre row of the track (mode 3)
  std::int32_t HBin = 1;
  ImageWindow Window;  // mode 4
};

// The areas of `layout` over `rect`, as the camera reads them. The right column
// of every mode but the image is rounded down to a multiple of the binning,
// counted from column 1.
//
// Multi-track: the rows that n tracks of height a leave free, F, give a gap
// g = F / n between tracks and a rest r = F mod n; the first track starts
// g/2 + r/2 + offset rows above the bottom. With no gap the tracks touch and
// are read as one area of a-row bins. Single track: a tracks of rows centred on
// the centre row. Image: the window, its far edges rounded down to whole bins.
std::vector<ReadoutArea> MakeReadoutAreas(const TrackLayout& layout, const SensorRect& rect);

// The same layout for the clock-pattern compiler, over a part of the sensor:
// the right column is rounded to whole bins counted from the left column.
std::vector<ReadoutArea> BuildTrackLayout(const TrackLayout& layout, const SensorRect& rect);

// The pattern compiler's areas of one track section: in read modes 0 and 4 one
// area of `height` rows starting `offset` rows above the bottom, binned to
// `height` rows (mode 0) or `vbin` rows (mode 4), its right column as given; in
// read mode 1 as BuildTrackLayout. Other modes give none.
std::vector<ReadoutArea> BuildTrackAreas(int readMode, std::int32_t height, std::int32_t count,
                                         std::int32_t offset, const SensorRect& rect,
                                         std::int32_t hbin, std::int32_t vbin);

// How many areas a multi-track layout gives: the number of tracks when they
// leave free rows between them, 1 when they touch, 0 when they don't fit.
std::int32_t TrackAreaCount(std::int32_t height, std::int32_t count, std::int32_t top,
                            std::int32_t bottom);

// The one area of fast kinetics: the `exposedRows` bottom rows of `rect`,
// binned to all of them (fast-kinetics read mode 0) or to `vbin` rows (4).
// Other fast-kinetics read modes give none.
std::vector<ReadoutArea> MakeFastKineticsArea(int fkReadMode, std::int32_t exposedRows,
                                              const SensorRect& rect, std::int32_t hbin,
                                              std::int32_t vbin);

// The areas of random tracks given as (first row, last row) pairs in ascending
// order: columns `left` to `right` rounded down to whole bins, each track binned
// to its own height. With `joinAdjacent` a track that starts on the row above
// the previous area extends that area (the caller has made sure it has the
// same height). The pairs are taken as they are; the caller checks them.
std::vector<ReadoutArea> MakeRandomTrackAreas(std::span<const std::int32_t> rowPairs,
                                              std::int32_t left, std::int32_t right,
                                              std::int32_t hbin, bool joinAdjacent);

// Pixels that an area yields: its width times its height over its binning,
// truncated; 0 for an area with a binning below 1.
std::int64_t PixelCount(const ReadoutArea& area);
// Pixels of one image read out as `areas`.
std::int64_t PixelCount(std::span<const ReadoutArea> areas);

// Whether every area lies on a `width` x `height` sensor, is not empty and has
// binnings of at least 1.
bool AreasWithinSensor(std::span<const ReadoutArea> areas, std::int32_t width, std::int32_t height);

// Rebuilds settings.ReadoutAreas (and NumberReadoutAreas) from the settings: in
// fast kinetics from the fast-kinetics geometry, otherwise from the geometry of
// the read mode. A list that would not lie on the sensor is left empty. False,
// with an empty list, for an unknown read mode.
bool BuildReadoutAreas(AcqData& settings);

}  // namespace tarvo
