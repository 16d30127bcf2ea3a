// The base values of the count symbols: what a build takes from the settings
// and the read-out areas before it substitutes the symbols.
#include <algorithm>

#include "patterns/count_symbols.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

// Indexes of AcqData::DummyPixels.
constexpr std::size_t kDarkColumnsRight = 0;
constexpr std::size_t kDarkColumnsLeft = 1;
constexpr std::size_t kDarkRowsTop = 2;
constexpr std::size_t kDarkRowsBottom = 3;
// Z is the multiplying register's length in sensor lines, but the head's
// sequences know only 0, 1 and 4 of them.
constexpr std::int64_t kLongRegisterZ = 4;

std::int64_t Rows(const ReadoutArea& area) { return std::int64_t{area.Top} - area.Bottom + 1; }

void SetSensorValues(const AcqData& s, const CompilerSettings& compiler, CountSymbolBase& b) {
  b.A = s.DummyPixels[kDarkColumnsLeft];
  b.B = s.DummyPixels[kDarkColumnsRight];
  b.C = s.DetectorWidth;
  b.D = s.DummyPixels[kDarkRowsTop];
  b.E = s.DummyPixels[kDarkRowsBottom];
  b.F = s.FTStorageRows;
  b.G = s.OutputAmplifier != 0 ? 0 : s.EMCCDRegisterSize;
  b.R = s.DetectorHeight;
  b.H = s.NoOverScanLeft;
  // A USB head needs at least one overscan column; it takes it from the dark
  // columns on the left.
  if (compiler.UsbHead && b.H == 0 && b.A > 1) {
    b.H = 1;
    b.A -= 1;
  }
  b.Base = s.BaselineClamp != 0 ? s.BaselineCorrection : 1;
  const std::int64_t lineLength = b.A + b.B + b.C + b.H;
  b.Z = lineLength > 0 ? b.G / lineLength : 0;
  if (b.Z > 1) b.Z = kLongRegisterZ;
}

// Pad and Fill: of the ways to stack Fill series of exposed rows (each with the
// dark rows below) into the storage rows with Pad rows between them, the one
// with the least padding.
void SetFastKineticsPadding(const AcqData& s, CountSymbolBase& b) {
  const std::int64_t f = b.F;
  const std::int64_t seriesRows = std::int64_t{s.FKExposedRows} + b.E;
  b.Pad = f;
  b.Fill = 0;
  // No k above this leaves r >= 0, so the search need not start higher.
  const std::int64_t highest = seriesRows > 0 ? std::min(f, (f / seriesRows + 1) / 2 + 1) : f;
  for (std::int64_t k = highest; k >= 2; --k) {
    const std::int64_t r = f - (2 * k - 1) * seriesRows;
    if (r < 0 || r % (k - 1) != 0) continue;
    const std::int64_t q = r / (k - 1);
    if (q < b.Pad) {
      b.Pad = q;
      b.Fill = k;
    }
  }
}

void SetAreaValues(const AcqData& s, const CompilerSettings& compiler,
                   const std::vector<ReadoutArea>& areas, CountSymbolBase& b) {
  const ReadoutArea& first = areas.front();
  b.X1 = first.Left;
  b.X2 = first.Right;
  b.Y1 = first.Bottom;
  b.Y2 = areas.back().Top;
  b.AreaRows = Rows(first);
  const bool binnedInHead = s.BinnedProcessing == 1;
  b.XBin = binnedInHead ? 1 : first.HBin;
  b.YBin = binnedInHead ? 1 : first.VBin;
  const std::int32_t slot = compiler.ActiveSlot;
  b.Pipe = (slot >= 0 && slot < AcqData::kADChannels)
               ? s.ADChannels[static_cast<std::size_t>(slot)].PipeLineLength
               : 0;
  if (s.ReadMode == read_mode::kMultiTrack && s.MultiTrackNumber > 1 && areas.size() > 1) {
    b.MTDump = std::int64_t{areas[1].Bottom} - first.Top - 1;
  }
}

void SetRandomTrackLists(const AcqData& s, const std::vector<ReadoutArea>& areas,
                         CountSymbolBase& b) {
  if (s.ReadMode != read_mode::kRandomTrack || s.NumberRandomTracks <= 1) return;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    b.GapList.push_back(i == 0 ? areas[0].Bottom + b.E - 1
                               : std::int64_t{areas[i].Bottom} - areas[i - 1].Top - 1);
    b.RowList.push_back(Rows(areas[i]));
  }
}

}  // namespace

CountSymbolBase ComputeCountSymbolBase(const AcqData& settings, const CompilerSettings& compiler,
                                       const std::vector<ReadoutArea>& areas) {
  CountSymbolBase base;
  SetSensorValues(settings, compiler, base);
  SetFastKineticsPadding(settings, base);
  SetAreaValues(settings, compiler, areas, base);
  SetRandomTrackLists(settings, areas, base);
  base.FastExtTrigger = settings.FastExtTrigger == 1;
  base.FKRows = settings.FKExposedRows;
  base.FKSeries = settings.FKNumberSeries;
  base.MultiTrackOffset = settings.MultiTrackOffset;
  base.MTTracks = settings.ReadMode == read_mode::kRandomTrack ? settings.NumberRandomTracks
                                                               : settings.MultiTrackNumber;
  return base;
}

}  // namespace tarvo
