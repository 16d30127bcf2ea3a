// The bitmap saves of an acquisition: one file per frame (SaveAsBmp), and
// frame 1 through a file onto the clipboard (SaveToClipBoard). See
// imagefile/bmp_export.h for what the bitmaps show.
#pragma once

#include <cstdint>
#include <string>

#include "imagefile/bmp_export.h"
#include "imagefile/palette_file.h"
#include "tarvo.h"

namespace tarvo {

// The palette of the file at `path`; the grey ramp when `path` is null or the
// file cannot be opened.
Palette PaletteOrGrey(const char* path);

// Writes frame k's bitmap to `path`, replacing a file there. ST_ARG1_INVALID
// when the path is null or the file cannot be opened or written whole (a full
// disk); ST_ERROR when the frame holds no pixel to show.
TarvoStatus WriteFrameBitmap(const char* path, const BitmapFrames& frames, std::int32_t k,
                             const BitmapScale& scale, const Palette& palette);

// Writes every frame to its own file (BitmapFrameFileName), in order, with
// the limits resolved once. The first failure ends the save with its answer;
// the files of earlier frames stay.
TarvoStatus WriteBitmapFiles(const char* path, const BitmapFrames& frames, BitmapLimits limits,
                             const Palette& palette);

// Puts frame 1's bitmap, between the extremes of frame 1, on the clipboard
// through the file at `bitmapPath`, which stays on disk. In order: opens the
// clipboard (ST_ERROR when it cannot, and nothing is written); writes the file
// (WriteFrameBitmap's answer when that fails, and the clipboard keeps what it
// held); loads the file onto the clipboard (ST_ERROR when it does not load or
// the system refuses it).
TarvoStatus CopyBitmapToClipboard(const BitmapFrames& frames, const Palette& palette,
                                  const std::string& bitmapPath);

}  // namespace tarvo
