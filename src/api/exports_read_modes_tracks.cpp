// Random tracks (read mode 2) and complex images (read mode 5): lists of row
// ranges or rectangles that the caller gives as arrays of integers.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "api/argument_checks.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "settings/acq_data.h"
#include "settings/readout_areas.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr std::int32_t kMaxTrackBinning = 64;
constexpr std::int32_t kMaxComplexAreas = 30;
constexpr std::int32_t kUsbMinTrackWidth = 256;  // columns
constexpr std::size_t kValuesPerArea = 6;

// The columns that every track covers, and their binning.
struct TrackColumns {
  std::int32_t left;
  std::int32_t right;
  std::int32_t hbin;
};

TarvoStatus CheckTrackBinning(const AcqData& s, const TrackColumns& c) {
  if (!InRange(c.hbin, 1, kMaxTrackBinning)) return ST_ARG3_INVALID;
  if (c.left < 1) return ST_ARG1_INVALID;
  if (c.right > s.DetectorWidth) return ST_ARG2_INVALID;
  if (c.left >= c.right) return ST_ARG1_INVALID;
  if (s.IsUSB != 0) {
    if (std::int64_t{c.right} - c.left + 1 < kUsbMinTrackWidth) return ST_USB_LIMIT;
    if (c.hbin != 1) return ST_ARG3_INVALID;
  }
  return ST_SUCCESS;
}

// Tracks given as areas of six values (first row, last row, left column,
// right column, binning, 0), all over the same columns: their row pairs.
struct ConvertedTracks {
  TrackColumns columns;
  std::vector<std::int32_t> pairs;
};

std::optional<ConvertedTracks> ConvertRandomTracks(const AcqData& s,
                                                   std::span<const std::int32_t> areas) {
  const TrackColumns columns{areas[2], areas[3], areas[4]};
  if (CheckTrackBinning(s, columns) != ST_SUCCESS) return std::nullopt;
  ConvertedTracks tracks{columns, {}};
  for (std::size_t i = 0; i < areas.size(); i += kValuesPerArea) {
    const auto area = areas.subspan(i, kValuesPerArea);
    if (area[2] != columns.left || area[3] != columns.right || area[4] != columns.hbin ||
        area[5] != 0) {
      return std::nullopt;
    }
    tracks.pairs.push_back(area[0]);
    tracks.pairs.push_back(area[1]);
  }
  return tracks;
}

// Ascending, not overlapping, on the sensor. Tracks that touch are read as one
// area of their common height on a PCI camera, so they must have one; a head
// with the I2C sequencer can't join them at all.
bool TracksAreValid(const AcqData& s, std::span<const std::int32_t> pairs) {
  const std::size_t n = pairs.size() / 2;
  auto first = [&](std::size_t k) { return std::int64_t{pairs[2 * k]}; };
  auto last = [&](std::size_t k) { return std::int64_t{pairs[2 * k + 1]}; };
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (first(k) > last(k) || last(k) >= first(k + 1)) return false;
    const bool touching = last(k) == first(k + 1) - 1;
    if (s.IsUSB == 0 && touching) {
      if (s.Vexa != 0) return false;
      if (last(k) - first(k) != last(k + 1) - first(k + 1)) return false;
    }
  }
  return first(0) >= 1 && last(n - 1) <= s.DetectorHeight && last(n - 1) >= first(n - 1);
}

// `values` holds `count` (first row, last row) pairs, or on a head with the
// I2C sequencer the pair (0, 0) followed by `count` areas of six values.
TarvoStatus SetRandomTracksOf(Camera& camera, std::int32_t count, const std::int32_t* values) {
  AcqData& s = *camera.slot.settings;
  if (count < 1 || count > s.DetectorHeight) return ST_ARG1_INVALID;
  if (values == nullptr) return ST_ARG2_INVALID;
  const auto n = static_cast<std::size_t>(count);

  TrackColumns columns{1, s.DetectorWidth, s.CustomTrackHBin};
  std::vector<std::int32_t> pairs;
  const bool asAreas = s.Vexa != 0 && values[0] == 0 && values[1] == 0;
  if (asAreas) {
    // The caller's array is only read: the conversion works on its own pairs.
    std::optional<ConvertedTracks> tracks =
        ConvertRandomTracks(s, std::span(values + 2, n * kValuesPerArea));
    if (!tracks) return ST_ARG2_INVALID;
    columns = tracks->columns;
    pairs = std::move(tracks->pairs);
  } else {
    pairs.assign(values, values + 2 * n);
  }
  if (!TracksAreValid(s, pairs)) return ST_ARG2_INVALID;

  s.RandomTracks = MakeRandomTrackAreas(pairs, columns.left, columns.right, columns.hbin,
                                        /*joinAdjacent=*/s.IsUSB == 0);
  s.NumberRandomTracks = static_cast<std::int32_t>(s.RandomTracks.size());
  if (asAreas) s.CustomTrackHBin = columns.hbin;
  MarkSettingsChanged(camera);
  return ST_SUCCESS;
}

// One rectangle of a complex image as the caller gives it.
struct ComplexArea {
  std::int64_t firstRow, firstColumn, lastRow, lastColumn, hbin, vbin;
};

ComplexArea ComplexAreaAt(const std::int32_t* values, std::size_t k) {
  const std::int32_t* v = values + k * kValuesPerArea;
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Rectangles over the same columns, ascending with at least one free row
// between them, on the sensor, each a whole number of its bins.
bool ComplexAreasAreValid(const AcqData& s, const std::vector<ComplexArea>& areas) {
  const ComplexArea& front = areas.front();
  for (std::size_t k = 0; k < areas.size(); ++k) {
    const ComplexArea& a = areas[k];
    if (a.firstColumn != front.firstColumn || a.lastColumn != front.lastColumn) return false;
    if (a.firstColumn > a.lastColumn || a.firstRow > a.lastRow) return false;
    if (k + 1 < areas.size() && a.lastRow >= areas[k + 1].firstRow - 1) return false;
  }
  if (front.firstRow < 1 || front.firstColumn < 1) return false;
  if (areas.back().lastRow > s.DetectorHeight || front.lastColumn > s.DetectorWidth) return false;
  for (const ComplexArea& a : areas) {
    if (a.hbin < 1 || a.vbin < 1) return false;
    if ((a.lastColumn - a.firstColumn + 1) % a.hbin != 0) return false;
    if ((a.lastRow - a.firstRow + 1) % a.vbin != 0) return false;
  }
  return true;
}

TarvoStatus SetComplexImageOf(Camera& camera, std::int32_t count, const std::int32_t* values) {
  AcqData& s = *camera.slot.settings;
  if (count < 1 || count > kMaxComplexAreas) return ST_ARG1_INVALID;
  if (values == nullptr) return ST_ARG2_INVALID;
  const auto n = static_cast<std::size_t>(count);
  std::vector<ComplexArea> areas;
  for (std::size_t k = 0; k < n; ++k) areas.push_back(ComplexAreaAt(values, k));
  if (!ComplexAreasAreValid(s, areas)) return ST_ARG2_INVALID;

  s.ComplexImageAreas.clear();
  for (const ComplexArea& a : areas) {
    auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    s.ComplexImageAreas.push_back(ReadoutArea{.Left = i32(a.firstColumn),
                                              .Top = i32(a.lastRow),
                                              .Right = i32(a.lastColumn),
                                              .Bottom = i32(a.firstRow),
                                              .VBin = i32(a.vbin),
                                              .HBin = i32(a.hbin)});
  }
  MarkSettingsChanged(camera);
  return ST_SUCCESS;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetRandomTracks(int32_t numTracks, const int32_t* areas) {
  return WithCamera(Needs::kIdle, Lock::kApi,
                    [&](Camera& camera) { return SetRandomTracksOf(camera, numTracks, areas); });
}

TarvoStatus TARVO_CALL SetComplexImage(int32_t numAreas, const int32_t* areas) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (camera.slot.settings->Vexa == 0) return SetComplexImageOf(camera, numAreas, areas);
    // A head with the I2C sequencer reads its rectangles as random tracks, each
    // as first row, last row, first column, last column, binning and 0.
    if (numAreas < 1 || numAreas > kMaxComplexAreas) return ST_ARG1_INVALID;
    if (areas == nullptr) return ST_ARG2_INVALID;
    std::vector<std::int32_t> tracks{0, 0};
    tracks.insert(tracks.end(), areas, areas + numAreas * kValuesPerArea);
    return SetRandomTracksOf(camera, numAreas, tracks.data());
  });
}

}  // extern "C"
