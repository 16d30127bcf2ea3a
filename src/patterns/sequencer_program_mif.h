// TMIF: turns a pattern-memory or program text into a memory initialization
// file, the form in which the head's FPGA tools take the same contents. The
// library itself never needs one; it is for whoever builds head firmware.
#pragma once

#include <string>
#include <string_view>

namespace tarvo {

enum class MifFormat {
  kPatternMemory = 0,   // 48 bits by 512 words
  kPatternProgram = 1,  // loop block 1: 29 bits by 128 instructions
  kCallingProgram = 2,  // higher loop blocks: 27 bits by 128 instructions
};

struct TMIF {
  // The file for `text` (up to its end line "-1" and at most the memory's
  // depth of lines). Words are written with their bytes reordered as the
  // memory holds them; the addresses left over are filled with zeros. A text
  // with a line of more than 512 characters gives the out-of-range notice
  // instead.
  static std::string ConvertToMif(std::string_view text, MifFormat format);
};

}  // namespace tarvo
