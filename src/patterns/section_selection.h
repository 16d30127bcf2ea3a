// Building a camera's sequencer program: the settings that the compiler takes
// from its callers, and the build that selects the section of the master file
// that fits the settings, copies its loop blocks, fills in their counts,
// compiles the pattern memory and fits the timed counts.
//
// Callers, in this order: the setters, BuildSequencerProgram, then
// CompileLoopBlocks with the same compile context. All work on the store they
// are given and touch no hardware.
#pragma once

#include <cstdint>
#include <string_view>

#include "patterns/compile_context.h"
#include "patterns/pattern_store.h"

namespace tarvo {

struct AcqData;

// The acquisition mode as the compiler sees it (callers pass AcqMode).
void SetPatternAcqMode(PatternStore& store, std::int32_t mode);
// Seconds that the shutter open and close lines must last.
void SetPatternShutterTimes(PatternStore& store, float open, float close);
// VSValue of the vertical-shift patterns (callers pass NumberFastVSSpeeds +
// VSSpeedIndex).
void SetVSPatternParam(PatternStore& store, std::int32_t value);
// The two name suffixes of TLoopInst::MakePatternName: the head's (from the A/D
// type and horizontal speed, at most 16 characters) and the amplifier's (at
// most 18); longer texts are cut.
void SetPatternHeadSuffix(PatternStore& store, std::string_view text);
void SetPatternAmpSuffix(PatternStore& store, std::string_view text);

// Builds the program of `settings` into `store`: rebuilds settings'
// ReadoutAreas (and NumberReadoutAreas in read modes 1 and 2), fills
// `context`, copies the section whose code fits the settings into the store's
// loop-block list, compiles the pattern memory, replaces the count symbols of
// the copied lines by their values and fits the exposure, shutter,
// frame-transfer and delay counts.
//
// Answers the outcome, also kept as store.LastBuild. Without a fitting section
// (read modes above 4 have none) the loop-block list stays empty and nothing
// is compiled; the store's earlier texts stay, but LastBuild says they are not
// this build's.
ProgramBuild BuildSequencerProgram(PatternStore& store, CompileContext& context, AcqData& settings);

}  // namespace tarvo
