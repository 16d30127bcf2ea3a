// The data blocks of EDF files: 32-bit IEEE floats, low byte first, whatever
// the byte order of the machine.
#pragma once

#include <istream>
#include <ostream>
#include <span>

namespace tarvo {

void WriteEdfFloats(std::ostream& out, std::span<const float> values);

// Fills `values` from the stream; false when the stream ends first (the
// values read so far are kept).
bool ReadEdfFloats(std::istream& in, std::span<float> values);

}  // namespace tarvo
