#include "patterns/sequencer_program_tracks.h"

#include "patterns/master_file_sections.h"
#include "patterns/sequencer_program.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

namespace {

// The per-track blocks and the loop level (from 0) at which each is one.
constexpr std::string_view kReadRowsBlock = "READROWS";
constexpr std::string_view kDumpRowsBlock = "DUMPROWS";
constexpr std::string_view kPart1Block = "RTPART1R";
constexpr std::string_view kPart2Block = "RTPART2R";
constexpr std::string_view kTracksBlock = "RNDTRKS";
constexpr int kRowsLevel = 0;
constexpr int kPartsLevel = 1;
constexpr int kTracksLevel = 2;

// The count texts that stand for a track's rows and for the gap after it.
constexpr std::string_view kTrackRowsCount = "RTREAD";
constexpr std::string_view kTrackGapCount = "RTDUMP";

// Instructions that each per-track copy in the loop block below takes: a
// DUMPROWS copy is 2, a READROWS copy 3 (Z4: 4; USB head: 2) and a RTPART2R
// copy 4 (Z4: 3); on a USB head RTPART1R and RTPART2R copies are 2.
constexpr std::int32_t kDumpRowsCopy = 2;
constexpr std::int32_t kReadRowsCopy = 3;
constexpr std::int32_t kReadRowsCopyZ4 = 4;
constexpr std::int32_t kUsbReadRowsCopy = 2;
constexpr std::int32_t kPart2Copy = 4;
constexpr std::int32_t kPart2CopyZ4 = 3;
constexpr std::int32_t kUsbPartCopy = 2;

Instruction At(const Instruction& instruction, std::int32_t address) {
  Instruction moved = instruction;
  moved.Address = address;
  return moved;
}

}  // namespace

TrackUnroller::TrackUnroller(CompileContext& context, bool usbHead)
    : context_(context), active_(context.ReadMode == read_mode::kRandomTrack), usbHead_(usbHead) {}

void TrackUnroller::SetUnrollFlags(std::string_view name, int level) {
  if (!active_) return;
  context_.ReadRowsBlock = level == kRowsLevel && EqualsIgnoringCase(name, kReadRowsBlock);
  context_.DumpRowsBlock = level == kRowsLevel && EqualsIgnoringCase(name, kDumpRowsBlock);
  context_.Part1Block = level == kPartsLevel && EqualsIgnoringCase(name, kPart1Block);
  context_.Part2Block = level == kPartsLevel && EqualsIgnoringCase(name, kPart2Block);
  context_.TracksBlock = level == kTracksLevel && EqualsIgnoringCase(name, kTracksBlock);
  rows_.clear();
  parts_.clear();
  tracks_.clear();
  overflowed_ = false;
}

// An instruction beyond the recorder's room is dropped, and the block then
// fails to unroll.
bool TrackUnroller::Hold(std::vector<Held>& recorder, std::size_t capacity,
                         const Instruction& instruction, Placeholder kind) {
  if (recorder.size() >= capacity) {
    overflowed_ = true;
  } else {
    recorder.push_back({instruction, kind});
  }
  return true;
}

bool TrackUnroller::HoldsRows() const { return context_.ReadRowsBlock || context_.DumpRowsBlock; }

bool TrackUnroller::RecordRowInstruction(const Instruction& instruction,
                                         std::string_view countText) {
  if (!active_ || !HoldsRows()) return false;
  Placeholder kind = Placeholder::kNone;
  if (countText == kTrackRowsCount) kind = Placeholder::kTrackRows;
  if (countText == kTrackGapCount) kind = Placeholder::kTrackGap;
  return Hold(rows_, CompileContext::kRowRecorderEntries, instruction, kind);
}

bool TrackUnroller::RecordTrackInstruction(const Instruction& instruction) {
  if (!active_) return false;
  if (context_.Part1Block || context_.Part2Block) {
    return Hold(parts_, CompileContext::kPartRecorderEntries, instruction, Placeholder::kNone);
  }
  if (context_.TracksBlock) {
    return Hold(tracks_, CompileContext::kTrackRecorderEntries, instruction, Placeholder::kNone);
  }
  return false;
}

ProgramBuild TrackUnroller::CheckTracks(std::size_t heldNeeded,
                                        const std::vector<Held>& held) const {
  const std::int32_t n = context_.TrackCount;
  const auto tracks = static_cast<std::size_t>(n < 0 ? 0 : n);
  if (n > CompileContext::kMaxRandomTracks || context_.TrackRows.size() < tracks ||
      context_.TrackGaps.size() < tracks) {
    return ProgramBuild::kTooLarge;
  }
  return held.size() < heldNeeded ? ProgramBuild::kMissingBlock : ProgramBuild::kBuilt;
}

ProgramBuild TrackUnroller::FinishBlock(ProgramWriter& writer) {
  if (!active_) return ProgramBuild::kBuilt;
  if (overflowed_) return ProgramBuild::kTooLarge;
  if (context_.ReadRowsBlock && !rows_.empty()) return EmitReadRows(writer);
  if (context_.DumpRowsBlock && !rows_.empty()) return EmitDumpRows(writer);
  if (context_.Part1Block && !parts_.empty()) return EmitPart1(writer);
  if (context_.Part2Block && !parts_.empty()) return EmitPart2(writer);
  if (context_.TracksBlock && !tracks_.empty()) return EmitTracks(writer);
  return ProgramBuild::kBuilt;
}

ProgramBuild TrackUnroller::EmitReadRows(ProgramWriter& writer) const {
  const ProgramBuild check = CheckTracks(0, rows_);
  if (check != ProgramBuild::kBuilt) return check;
  for (std::int32_t t = 0; t < context_.TrackCount; ++t) {
    for (const Held& held : rows_) {
      Instruction instruction = held.Instr;
      if (held.Kind == Placeholder::kTrackRows) instruction.CountField = context_.TrackRows[t] - 1;
      writer.Emit(instruction);
    }
  }
  return ProgramBuild::kBuilt;
}

ProgramBuild TrackUnroller::EmitDumpRows(ProgramWriter& writer) const {
  const ProgramBuild check = CheckTracks(0, rows_);
  if (check != ProgramBuild::kBuilt) return check;
  for (std::int32_t t = 0; t < context_.TrackCount; ++t) {
    const std::int32_t gap = context_.TrackGaps[t];
    if (gap <= 0) continue;
    for (const Held& held : rows_) {
      Instruction instruction = held.Instr;
      if (held.Kind == Placeholder::kTrackGap) instruction.CountField = gap - 1;
      writer.Emit(instruction);
    }
  }
  return ProgramBuild::kBuilt;
}

// A USB head's tracks: the first line calls each track's READROWS copy.
ProgramBuild TrackUnroller::EmitPart1(ProgramWriter& writer) const {
  const ProgramBuild check = CheckTracks(2, parts_);
  if (check != ProgramBuild::kBuilt) return check;
  const Instruction& p0 = parts_[0].Instr;
  for (std::int32_t t = 0; t < context_.TrackCount; ++t) {
    writer.Emit(At(p0, p0.Address + kUsbReadRowsCopy * t));
    writer.Emit(parts_[1].Instr);
  }
  return ProgramBuild::kBuilt;
}

ProgramBuild TrackUnroller::EmitPart2(ProgramWriter& writer) const {
  const std::int32_t n = context_.TrackCount;
  if (usbHead_) {
    // Only the tracks with a gap after them have a DUMPROWS copy to call.
    const ProgramBuild check = CheckTracks(2, parts_);
    if (check != ProgramBuild::kBuilt) return check;
    const Instruction& p0 = parts_[0].Instr;
    std::int32_t copy = 0;
    for (std::int32_t t = 0; t < n; ++t) {
      if (context_.TrackGaps[t] <= 0) continue;
      writer.Emit(At(p0, p0.Address + kDumpRowsCopy * copy + kUsbReadRowsCopy * (n - 1)));
      writer.Emit(parts_[1].Instr);
      ++copy;
    }
    return ProgramBuild::kBuilt;
  }
  const bool z4 = context_.Z4Master;
  const ProgramBuild check = CheckTracks(z4 ? 3 : 4, parts_);
  if (check != ProgramBuild::kBuilt) return check;
  const std::int32_t readCopy = z4 ? kReadRowsCopyZ4 : kReadRowsCopy;
  const Instruction& p0 = parts_[0].Instr;
  const Instruction& p2 = parts_[2].Instr;
  std::int32_t skipped = 0;
  for (std::int32_t t = 0; t < n; ++t) {
    // The DUMPROWS copies follow the n READROWS copies; a track without a gap
    // has none. The tracks of such a head never touch (the track setter
    // refuses it), so only the last track goes without.
    if (context_.TrackGaps[t] < 1) {
      ++skipped;
    } else {
      writer.Emit(At(p0, p0.Address + kDumpRowsCopy * t + (n - 1) * readCopy - skipped));
    }
    writer.Emit(parts_[1].Instr);
    writer.Emit(At(p2, p2.Address + t * readCopy));
    if (!z4) writer.Emit(parts_[3].Instr);
  }
  return ProgramBuild::kBuilt;
}

ProgramBuild TrackUnroller::EmitTracks(ProgramWriter& writer) const {
  const std::int32_t n = context_.TrackCount;
  const ProgramBuild check = CheckTracks(usbHead_ ? 3 : 2, tracks_);
  if (check != ProgramBuild::kBuilt) return check;
  const Instruction& r0 = tracks_[0].Instr;
  const Instruction& r1 = tracks_[1].Instr;
  // The block's last line carries the mark, and the calls that follow its
  // address are made from it without; the unrolled block ends on the last
  // track instead.
  std::int32_t base = (usbHead_ ? tracks_[2].Instr.Address : r1.Address) - kLastLineMark;
  const std::int32_t partCopy = context_.Z4Master ? kPart2CopyZ4 : kPart2Copy;
  std::int32_t copy = 0;
  for (std::int32_t t = 0; t < n; ++t) {
    const bool last = t == n - 1;
    if (last) base += kLastLineMark;
    if (!usbHead_) {
      writer.Emit(r0);
      writer.Emit(At(r1, base + t * partCopy));
      continue;
    }
    writer.Emit(At(r0, r0.Address + kUsbPartCopy * t));
    writer.Emit(At(r1, r1.Address + (last ? kLastLineMark : 0)));
    if (context_.TrackGaps[t] > 0) {
      writer.Emit(At(tracks_[2].Instr, base + kUsbPartCopy * copy + kUsbPartCopy * (n - 1)));
      ++copy;
    }
  }
  return ProgramBuild::kBuilt;
}

}  // namespace tarvo
