// The steps of BuildSequencerProgram that prepare the section: the read-out
// areas of the build, the compile context, and the unrolling of the
// random-track dump block. Pure functions over the settings, for the build and
// its tests.
#pragma once

#include <cstdint>

#include "patterns/bounded_list.h"
#include "patterns/compile_context.h"
#include "patterns/master_file_sections.h"

namespace tarvo {

struct AcqData;

// Copies the compiler settings that every build takes from `settings`.
void CopyBuildSettings(const AcqData& settings, CompilerSettings& compiler);

// Rebuilds settings.ReadoutAreas as the sequencer reads the sensor, and sets
// compiler.CustomLayoutFlag. NumberReadoutAreas is set in read modes 1 and 2
// and elsewhere keeps its value, but never counts more areas than the list
// holds. False for a read mode without sequencer sections (above 4): the areas
// are then left as they are.
bool RebuildReadoutAreas(AcqData& settings, CompilerSettings& compiler);

// Fills the read mode, track count, master-file kind and random-track tables of
// `context`. False when there are more random tracks than it can hold.
bool FillCompileContext(const AcqData& settings, CompileContext& context);

// In read mode 2 the lines of every block named exactly "RTDUMP" are repeated
// once per read-out area. False when a block would then hold more lines than
// a block can.
bool UnrollRandomTrackDumps(BoundedList<TLoopBlock>& loopBlocks, const AcqData& settings);

}  // namespace tarvo
