/*
 * Turns the camera settings into the read-out areas, track tables and repeated dump lines of one
 * build. CopyBuildSettings and RebuildReadoutAreas write to the same CompilerSettings, and the
 * latter reads the PatternAcqMode already there to choose between fast-kinetics and ordinary
 * areas. It must run before UnrollRandomTrackDumps, which repeats lines by the NumberReadoutAreas
 * that it has bounded. FillCompileContext does not use the rebuilt areas but works from
 * RandomTracks directly.
 */
#include "patterns/section_selection_steps.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "patterns/pattern_text.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "settings/readout_areas.h"

namespace tarvo {
namespace {

constexpr std::string_view kZ4MasterFile = "Z4_master.txt";
constexpr std::string_view kRandomTrackDumpBlock = "RTDUMP";

bool IsFrameTransfer(int mode) {
  return mode == acq_mode::kFrameTransfer || mode == acq_mode::kRunTillAbortFrameTransfer;
}

// The areas of the fast-kinetics read modes 0 and 4.
std::vector<ReadoutArea> FastKineticsAreas(const AcqData& s, int kind, const SensorRect& sensor) {
  return BuildTrackAreas(kind, s.FKExposedRows, s.FKNumberSeries, s.FKOffset, sensor, s.FKHBin,
                         s.FKVBin);
}

TrackLayout MultiTrackLayout(const AcqData& s) {
  return {.ReadMode = read_mode::kMultiTrack,
          .Height = s.MultiTrackHeight,
          .Count = s.MultiTrackNumber,
          .Offset = s.MultiTrackOffset,
          .HBin = s.MultiTrackHBin};
}

// Fast kinetics confines the tracks to the exposed rows, without offset or horizontal binning, and
// ignores the custom size. Otherwise they lie across the head's width, or in the custom rectangle
// when one is set.
void SetMultiTrackAreas(AcqData& s, CompilerSettings& c, const SensorRect& sensor) {
  if (c.PatternAcqMode == acq_mode::kFastKinetics) {
    const SensorRect exposed{1, s.FKExposedRows, s.DetectorWidth, 1};
    s.ReadoutAreas = BuildTrackAreas(read_mode::kMultiTrack, s.MultiTrackHeight, s.MultiTrackNumber,
                                     0, exposed, 1, s.FKVBin);
    s.NumberReadoutAreas =
        TrackAreaCount(s.MultiTrackHeight, s.MultiTrackNumber, exposed.Top, exposed.Bottom);
    return;
  }
  SensorRect rect{1, sensor.Top, s.HeadWidth, 1};
  if (s.CustomSizeMode == kCustomSizeSet) {
    c.CustomLayoutFlag = true;
    rect = SensorRect{1, s.CustomHeight, s.CustomWidth, 1};
  }
  // The areas and their count come from the same rectangle, height and track number; a change to
  // one must reach the other or they disagree.
  s.ReadoutAreas = BuildTrackLayout(MultiTrackLayout(s), rect);
  s.NumberReadoutAreas =
      TrackAreaCount(s.MultiTrackHeight, s.MultiTrackNumber, rect.Top, rect.Bottom);
}

void SetImageAreas(AcqData& s, const CompilerSettings& c, const SensorRect& sensor) {
  if (c.PatternAcqMode == acq_mode::kFastKinetics) {
    s.ReadoutAreas = FastKineticsAreas(s, read_mode::kImage, sensor);
  } else if (s.ImageAreaDefault != 0) {
    // The default image covers the whole detector and passes over ImageVBin and ImageHBin, so
    // Height and HBin keep the defaults of TrackLayout.
    s.ReadoutAreas = BuildTrackLayout(
        {.ReadMode = read_mode::kImage, .Window = {1, s.DetectorWidth, 1, s.DetectorHeight}},
        sensor);
  } else {
    s.ReadoutAreas =
        BuildTrackLayout({.ReadMode = read_mode::kImage,
                          .Height = s.ImageVBin,
                          .HBin = s.ImageHBin,
                          .Window = {s.ImageHStart, s.ImageHEnd, s.ImageVStart, s.ImageVEnd}},
                         sensor);
  }
}

}  // namespace

void CopyBuildSettings(const AcqData& s, CompilerSettings& c) {
  c.ClockPeriodNs = s.CrystalSpeed;
  c.UsbHead = s.IsUSB != 0;
  c.KineticsCount = s.NumberKinetics;
  c.AccumulationCount = s.NumberAccumulations;
  c.SeriesExtra = s.SequencerOption;
  c.FTFromKinetics = s.FTKinetic;
  c.FKSeriesCount = s.FKNumberSeries;
  c.TriggerSetting = s.TriggerMode;
  // Only an external trigger outside both frame-transfer modes becomes the sequencer's own. The
  // test reads AcqMode, not the PatternAcqMode that the area builders use.
  if (s.SequencerFlag != 0 && !IsFrameTransfer(s.AcqMode) &&
      s.TriggerMode == trigger_mode::kExternal) {
    c.TriggerSetting = trigger_mode::kSequencer;
  }
  c.VirtualChipOn = s.VirtualChip > 0;
  // An index outside the speed table gives slot -1 instead of a read beyond the array.
  const std::int32_t speed = s.HSSpeedIndex;
  c.ActiveSlot = (speed >= 0 && speed < AcqData::kMaxHSSpeeds)
                     ? s.HSSpeedChannel[static_cast<std::size_t>(speed)]
                     : -1;
}

bool RebuildReadoutAreas(AcqData& s, CompilerSettings& c) {
  // Cleared on each call because SetMultiTrackAreas only sets it; a custom layout would otherwise
  // carry over into the next build.
  c.CustomLayoutFlag = false;
  const SensorRect sensor{1, s.DetectorHeight, s.DetectorWidth, 1};
  const bool fastKinetics = c.PatternAcqMode == acq_mode::kFastKinetics;
  switch (s.ReadMode) {
    case read_mode::kFullVerticalBinning:
      s.ReadoutAreas =
          fastKinetics
              ? FastKineticsAreas(s, read_mode::kFullVerticalBinning, sensor)
              : BuildTrackLayout(
                    {.ReadMode = read_mode::kFullVerticalBinning, .Height = 0, .HBin = s.FVBHBin},
                    sensor);
      break;
    case read_mode::kMultiTrack:
      SetMultiTrackAreas(s, c, sensor);
      break;
    case read_mode::kRandomTrack: {
      // Bounded at both ends, since the iterator range below must stay inside RandomTracks. With 5
      // tracks asked for and 3 in the list, 3 are copied, and the clamp at the end lowers
      // NumberReadoutAreas from 5 to 3.
      const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(
          s.NumberRandomTracks, 0, static_cast<std::int64_t>(s.RandomTracks.size())));
      s.ReadoutAreas.assign(s.RandomTracks.begin(),
                            s.RandomTracks.begin() + static_cast<std::ptrdiff_t>(count));
      s.NumberReadoutAreas = s.NumberRandomTracks;
      break;
    }
    case read_mode::kSingleTrack:
      s.ReadoutAreas = BuildTrackLayout({.ReadMode = read_mode::kSingleTrack,
                                         .Height = s.SingleTrackHeight,
                                         .Offset = s.SingleTrackCentre,
                                         .HBin = s.SingleTrackHBin},
                                        sensor);
      break;
    case read_mode::kImage:
      SetImageAreas(s, c, sensor);
      break;
    default:
      // Leaves before the clamp, so NumberReadoutAreas is untouched too, though CustomLayoutFlag
      // is already cleared.
      return false;
  }
  // Whoever reads NumberReadoutAreas areas must find them in the list.
  s.NumberReadoutAreas = std::clamp<std::int32_t>(s.NumberReadoutAreas, 0,
                                                  static_cast<std::int32_t>(s.ReadoutAreas.size()));
  return true;
}

bool FillCompileContext(const AcqData& s, CompileContext& context) {
  context.ReadMode = s.ReadMode;
  context.TrackCount = s.ReadMode == read_mode::kRandomTrack  ? s.NumberRandomTracks
                       : s.ReadMode == read_mode::kMultiTrack ? s.MultiTrackNumber
                                                              : 0;
  context.Z4Master = Contains(s.MasterFile, kZ4MasterFile);
  // Emptied before the early returns, so that no rows or gaps of an earlier build remain. A single
  // random track leaves with both tables empty.
  context.TrackRows.clear();
  context.TrackGaps.clear();
  if (s.ReadMode != read_mode::kRandomTrack || s.NumberRandomTracks <= 1) return true;
  if (s.NumberRandomTracks > CompileContext::kMaxRandomTracks) return false;
  const std::size_t tracks =
      std::min(static_cast<std::size_t>(s.NumberRandomTracks), s.RandomTracks.size());
  for (std::size_t i = 0; i < tracks; ++i) {
    const ReadoutArea& track = s.RandomTracks[i];
    // Both end rows belong to the track. Tracks on rows 10 to 19 and 30 to 34 give 10 and 5 rows,
    // a gap of 30 - 19 - 1 = 10 between them, and 0 after the last. The tracks must be listed from
    // the bottom up without overlap, or a gap comes out negative.
    context.TrackRows.push_back(track.Top - track.Bottom + 1);
    context.TrackGaps.push_back(i + 1 < tracks ? s.RandomTracks[i + 1].Bottom - track.Top - 1 : 0);
  }
  return true;
}

bool UnrollRandomTrackDumps(BoundedList<TLoopBlock>& loopBlocks, const AcqData& s) {
  if (s.ReadMode != read_mode::kRandomTrack) return true;
  for (TLoopBlock& loopBlock : loopBlocks) {
    for (TBlock& block : loopBlock.Blocks) {
      if (block.Name != kRandomTrackDumpBlock) continue;  // case counts here
      // A copy, because the loop below grows block.Lines and must not walk the lines it has just
      // added.
      const BoundedList<TLoopInst> once = block.Lines;
      // Starts at 1 since the block already holds the first pass: 2 lines and 3 areas end as 6
      // lines, and 0 or 1 areas leave the block as it is. A second call would multiply the lines
      // again.
      for (std::int32_t copy = 1; copy < s.NumberReadoutAreas; ++copy) {
        for (const TLoopInst& line : once) {
          // Nothing is rolled back: the lines appended before the block was full stay in it.
          if (!block.Lines.Append(line)) return false;
        }
      }
    }
  }
  return true;
}

}  // namespace tarvo
