// The EDF writer: a data set as header blocks of "key = value ;" lines in
// braces, each padded so that its raw little-endian float data start at a
// multiple of 1024 bytes from the start of the file.
//
// One block is written per frame and sub-image, frames in order and the
// sub-images of each frame in list order. Its header carries the block's
// geometry and every field of the data set's header, calibration, shutter and
// spectrograph records (edf_keys.h), so an EDF file holds what a
// multi-channel file holds.
//
// Two modes: one file holding every frame, with a line feed after the blocks
// of each frame; or one file per frame, named from the path's stem and the
// frame number (EdfFramePath).
//
// Numbers are written the same in every locale. Text values are written with
// their line breaks, braces and semicolons made blanks, since those would end
// a line, a value or the header early.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "imagefile/gundle_image.h"

namespace tarvo {

enum class EdfSaveMode : std::int32_t {
  kOneFile = 0,       // every frame in the file at the path
  kFilePerFrame = 1,  // frame n in EdfFramePath(path, n)
};

// The local time that the Date and Time keys of each block show.
using LocalTimeSource = std::function<std::tm()>;
// The local time now.
std::tm LocalTimeNow();

// The file of frame n (from 1) in the file-per-frame mode: the path up to the
// extension of its file name (the last '.' after the last separator), then
// "_", the frame number in at least four digits, and ".edf". The stem "run"
// gives run_0001.edf.
std::string EdfFramePath(std::string_view path, std::int32_t frame);

// Every frame of `image`, as the one file of EdfSaveMode::kOneFile.
void WriteEdfFile(std::ostream& out, const TGundleImage& image,
                  const LocalTimeSource& now = LocalTimeNow);

// Frame n (from 1) of `image` as its own file of EdfSaveMode::kFilePerFrame.
void WriteEdfFrameFile(std::ostream& out, const TGundleImage& image, std::int32_t frame,
                       const LocalTimeSource& now = LocalTimeNow);

}  // namespace tarvo
