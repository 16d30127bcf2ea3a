#include "controller/acquisition_block.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

using namespace acq_mode;
using namespace read_mode;

// The frame-transfer modes run on exposure ticks and read at least one track.
bool IsFrameTransferRing(std::int32_t mode) {
  return mode == kFrameTransfer || mode == kRunTillAbortFrameTransfer;
}

// Images the controller counts up to in the run-till-abort modes: "for ever",
// or the most a sequencer head's program can count.
constexpr std::uint32_t kEndlessImages = 0x7FFFFFFF;
constexpr std::uint32_t kEndlessSequencerImages = 65000;

// Clock divisors of the controller program's timer.
constexpr std::uint32_t kFastOperationDivisor = 100;
constexpr std::uint32_t kFastKineticsDivisor = 1;
constexpr std::uint32_t kDefaultDivisor = 1000;

// Pixel times below this need the controller's fast pixel clock.
constexpr double kFastPixelTime = 2.1e-6;
// The controller program from this version on takes two pixels per word on a
// high-speed controller.
constexpr std::uint16_t kPackedPixelsVersion = 151;

constexpr double kMicroseconds = 1e6;

std::uint32_t Word(std::int64_t value) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t BinnedWidth(const ReadoutArea& area) {
  if (area.HBin < 1) return 0;
  return (area.Right - area.Left + 1) / area.HBin;
}

ReadoutArea FirstArea(const AcqData& settings) {
  const std::vector<ReadoutArea> areas = AreasInUse(settings);
  return areas.empty() ? ReadoutArea{} : areas.front();
}

std::uint32_t SentAcqMode(std::int32_t mode) {
  return IsRing(mode) || mode == kSeriesDroppingFirstFrame
             ? static_cast<std::uint32_t>(kKineticSeries)
             : static_cast<std::uint32_t>(mode);
}

std::uint32_t SentReadMode(const AcqData& settings) {
  std::int32_t mode = settings.AcqMode == kFastKinetics ? settings.FKReadMode : settings.ReadMode;
  if (mode == kRandomTrack) mode = kMultiTrack;
  if (IsFrameTransferRing(settings.AcqMode) && mode == kFullVerticalBinning) mode = kSingleTrack;
  return static_cast<std::uint32_t>(mode);
}

std::uint32_t SentExposure(const AcqData& settings, const ControllerTimes& times) {
  if (IsFrameTransferRing(settings.AcqMode)) {
    return settings.TriggerMode == trigger_mode::kExternal ? 0 : Word(times.ExposureTicksFirstRow);
  }
  if (settings.AcqMode == kFastKinetics) {
    return TruncatedUnits(double{times.Results[kFastKineticsExposureResult]} + 5e-7, kMicroseconds,
                          0.0);
  }
  return TruncatedUnits(times.Results[kExposureResult], 1000.0, 0.5);
}

// The frame-transfer ring modes run on exposure ticks, not wait units; an
// external trigger needs one unit.
std::uint32_t SentWaitUnits(const AcqData& settings, std::uint32_t units) {
  if (IsFrameTransferRing(settings.AcqMode)) return 0;
  if (settings.TriggerMode == trigger_mode::kExternal) return 1;
  return units;
}

std::uint32_t SentImages(const AcqData& settings, const ControllerCounts& counts,
                         const ControllerFacts& facts) {
  if (IsRing(settings.AcqMode)) {
    return facts.SequencerHead ? kEndlessSequencerImages : kEndlessImages;
  }
  return Word(std::int64_t{counts.NumberImages} + counts.ExtraImages);
}

std::uint32_t ClockDivisor(const ControllerCounts& counts) {
  if (counts.Operation == operation::kFast) return kFastOperationDivisor;
  if (counts.AcqMode == kFastKinetics) return kFastKineticsDivisor;
  return kDefaultDivisor;
}

// The controller's pipeline of the selected speed. The table holds four pairs
// {binning 1, binned}; a speed beyond them has no pipeline.
std::uint32_t PipelineDepth(const AcqData& settings) {
  const double pixelMicroseconds = std::trunc(double{settings.HSTime} * kMicroseconds + 0.1);
  const int speeds = std::clamp(settings.NumberHSSpeeds, 0, AcqData::kMaxHSSpeeds);
  for (int i = 0; i < speeds; ++i) {
    if (double{settings.HSSpeeds[static_cast<std::size_t>(i)]} != pixelMicroseconds) continue;
    const std::size_t pair = static_cast<std::size_t>(i) * 2;
    if (pair + 1 >= settings.ControllerPipeLine.size()) return 0;
    const bool unbinned = FirstArea(settings).HBin == 1;
    return Word(settings.ControllerPipeLine[unbinned ? pair : pair + 1]);
  }
  return 0;
}

std::uint32_t SentPixelsPerImage(const AcqData& settings, const ControllerCounts& counts,
                                 const ControllerFacts& facts) {
  std::int64_t pixels = counts.PixelsPerImage;
  if (counts.AcqMode == kFastKinetics && !counts.VirtualChip) pixels *= counts.FKNumberSeries;
  if (counts.PhotonCounting && settings.ReadMode == kImage)
    pixels += BinnedWidth(FirstArea(settings));
  if (facts.ProgramVersion >= kPackedPixelsVersion && facts.HighSpeedController == 1) {
    pixels = (pixels + 1) / 2;
  }
  return Word(pixels);
}

}  // namespace

std::uint32_t TruncatedUnits(double seconds, double unitsPerSecond, double bias) {
  const double units = std::trunc(seconds * unitsPerSecond + bias);
  if (std::isnan(units)) return 0;
  const double low = std::numeric_limits<std::int32_t>::min();
  const double high = std::numeric_limits<std::int32_t>::max();
  return Word(static_cast<std::int64_t>(std::clamp(units, low, high)));
}

std::vector<ReadoutArea> AreasInUse(const AcqData& settings) {
  const auto count = static_cast<std::size_t>(std::max(settings.NumberReadoutAreas, 0));
  const std::size_t used = std::min(count, settings.ReadoutAreas.size());
  return {settings.ReadoutAreas.begin(), settings.ReadoutAreas.begin() + static_cast<long>(used)};
}

bool HasPhotonCountingFrame(const AcqData& settings) {
  return settings.Vexa == 0 && settings.PhotonCountingCCD != 0;
}

FrameGeometryBlock BuildFrameGeometry(const AcqData& settings, ReadoutShift shift) {
  const std::int32_t k = settings.SlowVerticalSpeedFactor;
  const auto dummy = [&](std::size_t i) {
    return static_cast<std::int32_t>(settings.DummyPixels[i]);
  };
  std::int32_t height = settings.DetectorHeight * k;
  std::int32_t columnsBefore = dummy(1);
  std::int32_t columnsAfter = dummy(0);
  if (HasPhotonCountingFrame(settings)) {
    if (settings.ReadMode == kImage) {
      columnsBefore = std::max(columnsBefore + shift.Column, 1);
      columnsAfter = std::max(columnsAfter + shift.Column, 1);
      const std::int32_t topOfArea = settings.ImageVEnd + settings.ImageVBin;
      if (settings.ImageAreaDefault != 0) {
        height = settings.DetectorHeight * k + 1;
      } else if (topOfArea > settings.DetectorHeight) {
        height = topOfArea;
      }
    } else {
      columnsBefore += settings.EMCCDRegisterSize;
    }
  }
  return {dummy(3) * k, height, dummy(2) * k, columnsBefore, settings.DetectorWidth, columnsAfter};
}

AcquisitionBlockWords BuildAcquisitionBlock(const AcqData& settings, const ControllerCounts& counts,
                                            const ControllerTimes& times,
                                            const ControllerFacts& facts) {
  AcquisitionBlockWords block{};
  const bool frameTransferRing = IsFrameTransferRing(settings.AcqMode);
  block[kWordAcqMode] = SentAcqMode(settings.AcqMode);
  block[kWordReadMode] = SentReadMode(settings);
  block[kWordAcquisitionType] = Word(counts.AcquisitionType);
  block[kWordTriggerMode] = settings.TriggerMode;
  block[kWordExposure] = SentExposure(settings, times);
  block[kWordFrameWaitUnits] = SentWaitUnits(settings, times.FrameWaitUnits);
  block[kWordAccumulateWaitUnits] = SentWaitUnits(settings, times.AccumulateWaitUnits);
  block[kWordKineticWaitUnits] = SentWaitUnits(settings, times.KineticWaitUnits);
  block[kWordAccumulations] = Word(counts.NumberAccumulations);
  block[kWordImages] = SentImages(settings, counts, facts);
  block[kWordDummyVSTime] = TruncatedUnits(settings.DummyVSTime, kMicroseconds, 0.1);
  block[kWordVSTime] = TruncatedUnits(settings.VSTime, kMicroseconds, 0.1);
  block[kWordRowOverheadTime] = TruncatedUnits(settings.FKVSTimeCopy, kMicroseconds, 0.5);
  block[kWordDummyHSTime] = TruncatedUnits(settings.DummyHSTime, kMicroseconds, 0.5);
  block[kWordHSTime] = TruncatedUnits(settings.HSTime, kMicroseconds, 0.5);
  block[kWordFKExposedRows] = Word(counts.FKExposedRows);
  block[kWordFKNumberSeries] = Word(counts.FKNumberSeries);
  block[kWordClockDivisor] = ClockDivisor(counts);
  block[kWordFastExtTrigger] = Word(settings.FastExtTrigger);
  block[kWordType] = Word(settings.Type);
  block[kWordExposureTicks] = frameTransferRing && settings.TriggerMode != trigger_mode::kExternal
                                  ? Word(times.ExposureTicks)
                                  : 0;
  block[kWordPipelineDepth] = PipelineDepth(settings);
  block[kWordFastPixelClock] = double{settings.HSTime} < kFastPixelTime ? 1 : 0;
  block[kWordFirstDmaAddress] = facts.DmaAddresses[0];
  block[kWordSecondDmaAddress] = facts.DmaAddresses[1];
  block[kWordFKVSTime] = TruncatedUnits(settings.FKVSTime, kMicroseconds, 0.5);
  block[kWordPixelsPerImage] = SentPixelsPerImage(settings, counts, facts);
  block[kWordImagesPerDma] = Word(counts.ImagesPerDma);
  block[kWordReserved29] = 0;
  return block;
}

ReadoutFrame BuildReadoutFrame(const AcqData& settings, ReadoutShift shift) {
  const std::int32_t k = settings.SlowVerticalSpeedFactor;
  const auto dummy = [&](std::size_t i) {
    return static_cast<std::int32_t>(settings.DummyPixels[i]);
  };
  ReadoutFrame out;
  out.Frame = ScaleFrameRows(
      {settings.DetectorWidth, settings.DetectorHeight, dummy(2), dummy(3), dummy(1), dummy(0)}, k);
  const ReadoutArea first = FirstArea(settings);
  const bool fastKineticsArea = settings.AcqMode == kFastKinetics && settings.VirtualChip == 0;
  if (fastKineticsArea) {
    ReadoutArea exposed = first;
    exposed.Bottom =
        settings.DetectorHeight - (settings.FKNumberSeries + 1) * settings.FKExposedRows + 1;
    exposed.Top = exposed.Bottom + settings.FKExposedRows * settings.FKNumberSeries - 1;
    exposed.VBin = settings.FKReadMode != 0 ? 1 : first.VBin;
    const ReadoutArea one[] = {exposed};
    out.Areas = ScaleAreaRows(one, k);
    out.ReadMode = kMultiTrack;
  } else {
    const std::vector<ReadoutArea> areas = AreasInUse(settings);
    out.Areas = ScaleAreaRows(areas, k);
    out.ReadMode = settings.ReadMode;
  }
  if (!HasPhotonCountingFrame(settings)) return out;

  FrameRecord& frame = out.Frame;
  if (settings.ReadMode != kImage) {
    frame.ColumnsBefore += settings.EMCCDRegisterSize;
    return out;
  }
  frame.ColumnsBefore = std::max(frame.ColumnsBefore + shift.Column, 1);
  frame.ColumnsAfter = std::max(frame.ColumnsAfter + shift.Column, 1);
  if (out.Areas.empty()) return out;
  ReadoutArea& area = out.Areas.front();
  if (settings.ImageAreaDefault != 0) {
    const std::int32_t grow = settings.AcqMode == kFastKinetics ? k : 1;
    frame.Height += grow;
    area.Top += grow;
  } else {
    area.Top = settings.ImageVEnd + settings.ImageVBin;
    frame.Height = std::max(frame.Height, area.Top);
  }
  return out;
}

}  // namespace tarvo
