// The EDF reader: the inverse of the writer's one-file mode (edf_writer.h). A
// file-per-frame file reads as a data set of one frame.
//
// The geometry comes from the first frame's blocks: the image format, the
// number of frames and sub-images from block 1, each sub-image from its own
// block. The records come from block 1's keys; a key that is missing or does
// not read as its field's kind leaves the field as a new data set has it. Each
// frame's time stamp comes from its first block.
//
// A cut or garbage file fails cleanly: the pixels are allocated only once the
// file is known to be long enough to hold every block the header claims, and
// every block's Size must be that of its sub-image.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string_view>

#include "imagefile/gundle_image.h"

namespace tarvo {

enum class EdfReadResult : std::int32_t {
  kRead = 0,
  kCannotOpen = -1,
  // A block has no Size key, its Size is not that of its sub-image, or its
  // data are cut short.
  kBadBlock = -2,
  // The image or sub-image keys are missing, do not describe a data set, or
  // claim more data than the file holds.
  kBadImageKeys = -3,
};

// Reads the file at `path` (either separator) into a new data set in
// `result`, which is left as it was unless the answer is kRead.
EdfReadResult ReadEdfFile(std::unique_ptr<TGundleImage>& result, std::string_view path);

// The same from a stream of `streamSize` bytes, positioned at its start.
EdfReadResult ReadEdf(std::istream& in, std::uint64_t streamSize,
                      std::unique_ptr<TGundleImage>& result);

}  // namespace tarvo
