// The sequencer programs of a head: one program per loop block of the
// selected section, and the text in which each is sent to the head.
//
// An instruction names an address, a repeat count and control bits. In loop
// block 1 the address is a pattern's place in the pattern memory
// (pattern_memory.h); in higher loop blocks it is the index of the first
// instruction of a block of the program one loop level below, plus 128 on the
// last line of a block. Repeat counts are sent less one (the count field).
//
// Text format, one line per instruction, then the end line "-1":
//   address, control, low byte and high byte of the count field, each as eight
//   binary digits followed by one blank (none after the last), then a comment
//   "        II AAh CCCC" of the instruction's index, its encoded address and
//   its count field in lower-case hexadecimal. An address above 255 is sent
//   less 256 with 1 added to the control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "patterns/compile_context.h"
#include "patterns/pattern_store.h"

namespace tarvo {

// Instructions that the head holds in the program of one loop block.
inline constexpr std::int32_t kProgramDepth = 128;
// Added to the address of the last line of a block in loop blocks 2 and up.
inline constexpr std::int32_t kLastLineMark = 128;
// The largest count field an instruction carries (16 bits).
inline constexpr std::int32_t kMaxCountField = 65535;
// A series longer than this is sent as several instructions.
inline constexpr std::int32_t kSeriesSplit = 65000;

// The repeats that a line's time counts for its count text: as often as the
// head runs the line (a USB head leaves out the lines counted "0", and any
// other count below 1 goes out as the count field of a count of 1), except that
// a series count stands for one pass: the time of one image.
std::int64_t TimedRepeats(std::string_view countText, bool usbHead);

// `n` binary digits of `value`, most significant first: all zeros for a
// negative value, all ones for a value of 2^n or more.
std::string ToBinaryDigits(std::int64_t value, int n);

// Appends one instruction line to `text`.
void EmitInstruction(std::int32_t address, std::int32_t control, std::int32_t countField,
                     std::int32_t index, std::string& text);

// The repeat count of a line whose count reads "SeriesLength" (minusOne false)
// or "SeriesLength-1" (true): how many images or accumulations the settings'
// acquisition takes.
std::int64_t SeriesLength(const CompilerSettings& settings, bool minusOne);

// Compiles every loop block of store.LoopBlocks into store.ProgramTexts, with
// the context of the store's last build. Answers the outcome and keeps it as
// store.LastBuild: a line naming a missing pattern or block, or a program
// beyond what the head or the random-track unrolling holds, leaves the store
// without program texts. An empty loop-block list compiles nothing and answers
// the last build's outcome.
ProgramBuild CompileLoopBlocks(PatternStore& store, CompileContext& context);

}  // namespace tarvo
