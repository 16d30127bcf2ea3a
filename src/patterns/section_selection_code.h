// The section code: the name of the master-file section that fits a camera's
// settings.
//
// Six letters, one meaning per position: 1 the acquisition kind (S single, F
// frame transfer, K fast kinetics or virtual chip, V a USB head's full vertical
// binning), 2 the trigger (I internal, E external, S external start, B bulb or
// the sequencer's own), 3 the horizontal binning (N none, H binned), 4 the
// read-out layout (S plain, M tracks with rows between them, C random tracks),
// 5 and 6 "IN". A virtual chip writes its number from position 4 on; the
// custom-size multi-track and amplifier-switch sections have fixed codes.
#pragma once

#include <cstdint>
#include <string>

#include "patterns/compile_context.h"

namespace tarvo {

struct AcqData;

// The code for `settings`, with the compiler settings that the build has
// copied, the horizontal binning of area 1 and the rows between the first two
// tracks.
std::string SectionCode(const AcqData& settings, const CompilerSettings& compiler,
                        std::int64_t xbin, std::int64_t mtdump);

}  // namespace tarvo
