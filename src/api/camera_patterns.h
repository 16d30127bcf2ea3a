// A camera's clock-pattern compiler, as the settings exports use it: compiling
// the settings into the sequencer program of a head with the I2C sequencer,
// refitting its exposure, and the program's timing. Call with the camera's API
// lock held. Nothing here sends anything to the head.
#pragma once

#include "api/guard.h"
#include "patterns/pattern_store.h"
#include "patterns/sequencer_program_timing.h"

namespace tarvo {

// The camera's pattern store.
PatternStore& PatternsOf(Camera& camera);

// Compiles the camera's settings into its sequencer program without sending
// it, so that the program's times are those of the settings: the name
// suffixes of the selected A/D channel, speed and amplifier, the vertical
// speed, the acquisition mode, then the build and the compile. Answers how
// the build came out.
ProgramBuild RunPatternTiming(Camera& camera);

// Refits the compiled program to the settings' new exposure and compiles it
// again, fitting the cycle delay along so the cycle stays as asked. Answers
// whether the head runs the new exposure now: a PCI head programmed register
// by register is sent the changed instructions at once; any other head, and
// one whose download failed, gets the exposure with the next preparation.
bool RefitSequencerExposure(Camera& camera);

}  // namespace tarvo
