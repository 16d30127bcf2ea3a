// Random-track unrolling: in read mode 2 a few blocks of the section are
// written for one track and compiled once per track.
//
//   loop block 1  READROWS  a track's rows: its line counted "RTREAD" becomes
//                           the track's row count;
//                 DUMPROWS  the rows between two tracks: its line counted
//                           "RTDUMP" becomes the gap, and tracks without a gap
//                           get no copy;
//   loop block 2  RTPART1R, RTPART2R  call the per-track copies of loop block 1;
//   loop block 3  RNDTRKS   calls the per-track copies of loop block 2.
//
// The instructions of such a block are held back and, once the block is
// through, emitted per track with the addresses of that track's copies. Block
// names are compared without regard to case.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "patterns/compile_context.h"
#include "patterns/pattern_store.h"
#include "patterns/sequencer_program_writer.h"

namespace tarvo {

class TrackUnroller {
 public:
  // Unrolls only when the context's read mode is 2.
  TrackUnroller(CompileContext& context, bool usbHead);

  // A new block `name` of loop block `level` (from 0): sets the context's
  // block flags and empties the held instructions.
  void SetUnrollFlags(std::string_view name, int level);

  // A pattern line's instruction, with its count text; true when it is held.
  bool RecordRowInstruction(const Instruction& instruction, std::string_view countText);
  // A block call's instruction; true when it is held.
  bool RecordTrackInstruction(const Instruction& instruction);

  // Emits the held instructions of the block, once per track. Answers kBuilt,
  // or why the block can't be unrolled: more lines than the unrolling holds or
  // more tracks than the context describes (kTooLarge), or fewer lines than
  // the block's per-track layout calls (kMissingBlock).
  ProgramBuild FinishBlock(ProgramWriter& writer);

 private:
  enum class Placeholder { kNone, kTrackRows, kTrackGap };
  struct Held {
    Instruction Instr;
    Placeholder Kind = Placeholder::kNone;
  };

  bool HoldsRows() const;
  bool Hold(std::vector<Held>& recorder, std::size_t capacity, const Instruction& instruction,
            Placeholder kind);
  ProgramBuild CheckTracks(std::size_t heldNeeded, const std::vector<Held>& held) const;
  ProgramBuild EmitReadRows(ProgramWriter& writer) const;
  ProgramBuild EmitDumpRows(ProgramWriter& writer) const;
  ProgramBuild EmitPart1(ProgramWriter& writer) const;
  ProgramBuild EmitPart2(ProgramWriter& writer) const;
  ProgramBuild EmitTracks(ProgramWriter& writer) const;

  CompileContext& context_;
  bool active_;
  bool usbHead_;
  bool overflowed_ = false;
  std::vector<Held> rows_;    // READROWS or DUMPROWS
  std::vector<Held> parts_;   // RTPART1R or RTPART2R
  std::vector<Held> tracks_;  // RNDTRKS
};

}  // namespace tarvo
