// Compiling the settings into a head's sequencer program: the one sequence
// that the head set-up, which sends the program, and the timing queries, which
// only ask it, both run, so that the times are those of the program the head
// is sent.
#pragma once

#include <string>

#include "patterns/compile_context.h"
#include "patterns/pattern_store.h"

namespace tarvo {

struct AcqData;

// The name suffixes under which a head keeps the patterns of the settings: the
// A/D type of the channel that owns the selected horizontal speed followed by
// that speed in MHz ("2A3" for type 2A at 3 MHz), and "-HR" for the high-rate
// output amplifier. A head whose pattern files carry no channel names (Kolm
// mode) has neither.
struct PatternSuffixes {
  std::string head;
  std::string amplifier;
};
PatternSuffixes PatternSuffixesOf(const AcqData& settings);

// Gives the store the settings' name suffixes and vertical-shift value, builds
// the sequencer program from the settings and compiles its loop blocks; the
// acquisition mode is the caller's to set before. Answers how the build came
// out (kept as store.LastBuild). Sends nothing.
ProgramBuild CompileSettingsProgram(PatternStore& store, CompileContext& context,
                                    AcqData& settings);

}  // namespace tarvo
