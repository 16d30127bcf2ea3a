// A compressed block: [u32 compressed length][u32 uncompressed length]
// [raw deflate data], lengths little-endian.
#pragma once

#include <istream>
#include <ostream>

namespace tarvo {

// Compresses what is left of `source` and writes it to `destination` as one
// block. False when a stream failed or the data does not fit a block.
bool WriteCompressedBlock(std::istream& source, std::ostream& destination);

// Reads one block from `source` and writes its data to `destination`. False,
// with nothing written, when the block is cut short or does not inflate to
// its stated length.
bool ReadCompressedBlock(std::istream& source, std::ostream& destination);

}  // namespace tarvo
