#include "patterns/sequencer_program.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/master_file_sections.h"
#include "patterns/pattern_memory.h"
#include "patterns/pattern_text.h"
#include "patterns/sequencer_program_tracks.h"
#include "patterns/sequencer_program_writer.h"

namespace tarvo {

namespace {

// Control bits of an instruction of loop block 1, and of loop blocks 2 to 4.
// Loop blocks from 5 on carry none.
constexpr std::int32_t kPatternControlBit3 = 8;
constexpr std::int32_t kPatternControlBit4 = 4;
constexpr std::int32_t kPatternControlBit5 = 16;
constexpr std::int32_t kPatternLastLine = 2;
constexpr std::int32_t kCallControlBit3 = 2;
constexpr std::int32_t kCallControlBit4 = 1;
constexpr std::int32_t kCallControlBit5 = 4;
constexpr int kLastControlledLevel = 3;

// The count texts that stand for the length of the acquisition's series.
constexpr std::string_view kSeriesLength = "SeriesLength";
constexpr std::string_view kSeriesLengthLessOne = "SeriesLength-1";
// A USB head leaves out lines counted exactly this.
constexpr std::string_view kLeftOutCount = "0";

// Acquisition modes as the series length tells them apart.
constexpr std::int32_t kSingleScan = 0;
constexpr std::int32_t kAccumulate = 2;
constexpr std::int32_t kKineticSeries = 3;
constexpr std::int32_t kFastKinetics = 4;
constexpr std::int32_t kRunTillAbort = 5;
constexpr std::int32_t kFrameTransfer = 6;
constexpr std::int32_t kFrameTransferRunTillAbort = 7;
constexpr std::int32_t kTimeDelayIntegration = 9;
// As good as endless: the most one instruction repeats.
constexpr std::int64_t kEndlessSeries = 65000;

std::int32_t PatternControl(std::uint32_t column1, bool lastLine) {
  std::int32_t control = lastLine ? kPatternLastLine : 0;
  if ((column1 & column1::kControlBit3) != 0) control += kPatternControlBit3;
  if ((column1 & column1::kControlBit4) != 0) control += kPatternControlBit4;
  if ((column1 & column1::kControlBit5) != 0) control += kPatternControlBit5;
  return control;
}

std::int32_t CallControl(std::uint32_t column1, int level) {
  if (level > kLastControlledLevel) return 0;
  std::int32_t control = 0;
  if ((column1 & column1::kControlBit3) != 0) control += kCallControlBit3;
  if ((column1 & column1::kControlBit4) != 0) control += kCallControlBit4;
  if ((column1 & column1::kControlBit5) != 0) control += kCallControlBit5;
  return control;
}

// Index of the first instruction of the first block named `name` in the
// program of `below`, as laid out by its blocks' line counts.
std::optional<std::int32_t> BlockAddress(const TLoopBlock& below, std::string_view name) {
  std::int32_t address = 0;
  for (const TBlock& block : below.Blocks) {
    if (EqualsIgnoringCase(block.Name, name)) return address;
    address += block.LineCount();
  }
  return std::nullopt;
}

// Compiles the loop blocks of one store, noting the first fault met.
class ProgramCompiler {
 public:
  ProgramCompiler(const PatternStore& store, CompileContext& context)
      : store_(store),
        settings_(store.Settings),
        placement_(PlacePatterns(store)),
        unroller_(context, store.Settings.UsbHead) {}

  ProgramBuild Compile(std::vector<std::string>& texts) {
    const std::int32_t levels = store_.LoopBlocks.Count();
    texts.assign(static_cast<std::size_t>(levels), std::string());
    for (int level = levels - 1; level >= 0; --level) {
      texts[static_cast<std::size_t>(level)] = CompileLevel(level);
    }
    return fault_;
  }

 private:
  void Note(ProgramBuild fault) {
    if (fault_ == ProgramBuild::kBuilt) fault_ = fault;
  }

  std::string CompileLevel(int level) {
    ProgramWriter writer(level);
    for (const TBlock& block : store_.LoopBlocks.At(level + 1)->Blocks) {
      CompileBlock(block, level, writer);
    }
    if (writer.Overflowed()) Note(ProgramBuild::kTooLarge);
    return writer.Finish();
  }

  // A USB head leaves out the lines counted 0 and pads the block with as many
  // empty instructions, so the block keeps its length.
  void CompileBlock(const TBlock& block, int level, ProgramWriter& writer) {
    unroller_.SetUnrollFlags(block.Name, level);
    std::int32_t leftOut = 0;
    for (std::int32_t i = 1; i <= block.LineCount(); ++i) {
      const TLoopInst& line = *block.GetInst(i);
      if (settings_.UsbHead && line.CountText == kLeftOutCount) {
        ++leftOut;
        continue;
      }
      if (level == 0) {
        CompilePatternLine(line, i == block.LineCount(), writer);
      } else {
        CompileCallLine(block, i, level, writer);
      }
    }
    // What the unrolling held back goes out once the block is through, also
    // when its last line was one left out.
    const ProgramBuild unrolled = unroller_.FinishBlock(writer);
    if (unrolled != ProgramBuild::kBuilt) Note(unrolled);
    for (std::int32_t i = 0; i < leftOut; ++i) writer.Emit(Instruction{});
  }

  void CompilePatternLine(const TLoopInst& line, bool lastLine, ProgramWriter& writer) {
    const PlacedPattern* placed =
        placement_.Find(line.MakePatternName(settings_), PlacementFlags::FromColumn1(line.Column1));
    if (placed == nullptr) {
      Note(ProgramBuild::kMissingPattern);
      return;
    }
    const Instruction instruction{placed->Address, PatternControl(line.Column1, lastLine),
                                  std::int64_t{LeadingInteger(line.CountText)} - 1};
    if (!unroller_.RecordRowInstruction(instruction, line.CountText)) writer.Emit(instruction);
  }

  // The line's last-line mark: on the block's last line, and on a USB head
  // also on the line before a last line that is left out.
  bool MarksLastLine(const TBlock& block, std::int32_t i) const {
    if (i == block.LineCount()) return true;
    return settings_.UsbHead && i == block.LineCount() - 1 &&
           block.GetInst(i + 1)->CountText == kLeftOutCount;
  }

  void CompileCallLine(const TBlock& block, std::int32_t i, int level, ProgramWriter& writer) {
    const TLoopInst& line = *block.GetInst(i);
    const std::optional<std::int32_t> address =
        BlockAddress(*store_.LoopBlocks.At(level), line.MakePatternName(settings_));
    if (!address) {
      Note(ProgramBuild::kMissingBlock);
      return;
    }
    // The mark shares the address field: a block that starts at 128 or later
    // cannot be called.
    if (*address >= kLastLineMark) {
      Note(ProgramBuild::kTooLarge);
      return;
    }
    const std::int32_t mark = MarksLastLine(block, i) ? kLastLineMark : 0;
    const std::int32_t control = CallControl(line.Column1, level);
    const bool lessOne = EqualsIgnoringCase(line.CountText, kSeriesLengthLessOne);
    if (lessOne || EqualsIgnoringCase(line.CountText, kSeriesLength)) {
      EmitSeries(*address, mark, control, SeriesLength(settings_, lessOne), writer);
      return;
    }
    const Instruction instruction{*address + mark, control,
                                  std::int64_t{LeadingInteger(line.CountText)} - 1};
    if (!unroller_.RecordTrackInstruction(instruction)) writer.Emit(instruction);
  }

  // A series longer than one instruction repeats is sent as several, the
  // last with the line's mark.
  static void EmitSeries(std::int32_t address, std::int32_t mark, std::int32_t control,
                         std::int64_t repeats, ProgramWriter& writer) {
    while (repeats > kSeriesSplit && !writer.Overflowed()) {
      writer.Emit({address, control, kSeriesSplit - 1});
      repeats -= kSeriesSplit;
    }
    writer.Emit({address + mark, control, repeats - 1});
  }

  const PatternStore& store_;
  const CompilerSettings& settings_;
  const PatternPlacement placement_;
  TrackUnroller unroller_;
  ProgramBuild fault_ = ProgramBuild::kBuilt;
};

// The outcome of a compile whose programs came out as `programs`: a pattern
// memory that the last build could not compile still stands in the way.
ProgramBuild CombinedOutcome(const PatternStore& store, ProgramBuild programs) {
  if (programs != ProgramBuild::kBuilt || store.PatternMemoryText) return programs;
  return store.LastBuild != ProgramBuild::kBuilt ? store.LastBuild : ProgramBuild::kMissingPattern;
}

}  // namespace

std::int64_t SeriesLength(const CompilerSettings& s, bool minusOne) {
  const std::int64_t less = minusOne ? 1 : 0;
  const std::int32_t mode = s.PatternAcqMode;
  if (mode == kKineticSeries) {
    return std::int64_t{s.KineticsCount} * s.AccumulationCount + s.SeriesExtra - less;
  }
  if (mode == kTimeDelayIntegration) return std::int64_t{s.KineticsCount} - less;
  if (mode == kAccumulate) return std::int64_t{s.SeriesExtra} + s.AccumulationCount - less;
  if (mode == kSingleScan || mode == kRunTillAbort || mode == kFrameTransferRunTillAbort ||
      s.VirtualChipOn) {
    // A USB head takes its single scan as a series of one.
    if (!minusOne && s.UsbHead && mode == kSingleScan) return 1;
    return kEndlessSeries;
  }
  if (mode == kFrameTransfer && s.FTFromKinetics == 1) {
    return std::int64_t{s.SeriesExtra} + s.KineticsCount - less;
  }
  if (mode == kFrameTransfer && s.FTFromKinetics == 0) {
    return std::int64_t{s.SeriesExtra} + s.AccumulationCount - less;
  }
  if (mode == kFastKinetics) return std::int64_t{s.FKSeriesCount} - less;
  return 1 - less;
}

std::int64_t TimedRepeats(std::string_view countText, bool usbHead) {
  if (usbHead && countText == kLeftOutCount) return 0;
  return std::max<std::int64_t>(LeadingInteger(countText), 1);
}

ProgramBuild CompileLoopBlocks(PatternStore& store, CompileContext& context) {
  if (store.LoopBlocks.Empty()) return store.LastBuild;
  std::vector<std::string> texts;
  ProgramBuild outcome = ProgramCompiler(store, context).Compile(texts);
  if (outcome == ProgramBuild::kBuilt) {
    store.ProgramTexts = std::move(texts);
  } else {
    store.ProgramTexts.clear();
  }
  outcome = CombinedOutcome(store, outcome);
  store.LastBuild = outcome;
  return outcome;
}

}  // namespace tarvo
