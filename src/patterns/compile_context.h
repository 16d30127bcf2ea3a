// What a compile of a camera's sequencer program works from, besides its
// parsed pattern files: the compiler settings, kept with the camera's
// PatternStore, and the compile context, which the caller of a build owns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {

// Settings of one camera's compiler. The setters of section_selection.h store
// the first six; BuildSequencerProgram copies the next ones from the settings
// at every build; the count fitting sets DelayLoopOff and keeps its
// frame-transfer alternation here.
struct CompilerSettings {
  static constexpr std::size_t kNameSuffix1Capacity = 16;  // characters
  static constexpr std::size_t kNameSuffix2Capacity = 18;

  // --- Set by the setters
  std::int32_t PatternAcqMode = 0;  // the acquisition mode as the compiler sees it
  float ShutterOpenTime = 0.0f;     // seconds the shutter lines must last
  float ShutterCloseTime = 0.0f;
  std::int32_t VSSetting = 0;  // VSValue of the vertical-shift patterns
  std::string NameSuffix1;     // see TLoopInst::MakePatternName
  std::string NameSuffix2;

  // --- Copied at each build
  float ClockPeriodNs = 25.0f;  // clock period of the pattern words (CrystalSpeed)
  bool UsbHead = false;
  std::int32_t KineticsCount = 0;
  std::int32_t AccumulationCount = 0;
  std::int32_t SeriesExtra = 0;     // added to the series length
  std::int32_t FTFromKinetics = 0;  // series length of frame transfer from the kinetics
  std::int32_t FKSeriesCount = 0;
  // TriggerMode, or 8 for trigger 1 of a sequencer-triggered camera outside the
  // frame-transfer modes.
  std::int32_t TriggerSetting = 0;
  bool VirtualChipOn = false;
  // Read mode 1 over a custom size: the 1 MHz timing clock and the short
  // exposure fit.
  bool CustomLayoutFlag = false;
  std::int32_t ActiveSlot = 0;  // the pattern list in use (0..3)

  // --- Kept by the count fitting between fits
  bool DelayLoopOff = false;  // the delay lines get count 0
  // Which line of a frame-transfer pair the next frame-transfer line is.
  bool FrameTransferSecondLine = false;
};

// One instruction that the random-track unrolling holds back to emit once per
// track.
struct RecordedInstruction {
  std::int32_t Address = 0;
  std::int32_t Control = 0;
  std::int32_t CountField = 0;

  friend bool operator==(const RecordedInstruction&, const RecordedInstruction&) = default;
};

// Filled by BuildSequencerProgram and read by CompileLoopBlocks. A refit
// without a new build compiles again with the context of the camera's last
// build, so the caller keeps it with the camera.
struct CompileContext {
  static constexpr std::int32_t kMaxRandomTracks = 32;
  static constexpr std::size_t kRowRecorderEntries = 10;
  static constexpr std::size_t kPartRecorderEntries = 4;
  static constexpr std::size_t kTrackRecorderEntries = 3;

  std::int32_t ReadMode = 0;
  // Random tracks in read mode 2, tracks in read mode 1, else 0.
  std::int32_t TrackCount = 0;
  // The master file is of the Z4 kind (its per-track blocks are laid out
  // differently).
  bool Z4Master = false;

  // Kind of the block being compiled (random-track unrolling).
  bool DumpRowsBlock = false;
  bool ReadRowsBlock = false;
  bool Part1Block = false;
  bool Part2Block = false;
  bool TracksBlock = false;

  // Per random track, filled in read mode 2 with more than one track (at most
  // kMaxRandomTracks; else empty): its rows, and the rows between it and the
  // next track (0 for the last).
  std::vector<std::int32_t> TrackRows;
  std::vector<std::int32_t> TrackGaps;

  // The instructions held back by the random-track unrolling during one
  // compile, at most k...Entries each.
  std::vector<RecordedInstruction> RowRecorder;
  std::vector<RecordedInstruction> PartRecorder;
  std::vector<RecordedInstruction> TrackRecorder;
};

}  // namespace tarvo
