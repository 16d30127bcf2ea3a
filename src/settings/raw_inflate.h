// Inflating raw deflate data (no zlib or gzip wrapper), as archive members and
// compressed blocks hold it. Results are zlib's codes: Z_OK when the deflate
// stream ended, Z_BUF_ERROR when the output had no room for all of it,
// Z_DATA_ERROR for damaged or cut-short input, Z_MEM_ERROR when zlib had no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarvo {

// Inflates all of `source` into `destination` in one go; `produced` gets the
// number of bytes written. A dictionary request counts as a data error.
int RawUncompress(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source,
                  std::size_t& produced);

// Inflates `source` into `output`, which grows only as data comes out and
// never past `limit` bytes: a stream with more to give answers Z_BUF_ERROR.
// `output` holds what was inflated in every case.
int RawInflateBounded(std::span<const std::uint8_t> source, std::size_t limit, std::string& output);

}  // namespace tarvo
