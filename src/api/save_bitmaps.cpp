/*
 * Renders acquisition frames to bitmap files, one per frame or a single one that is then loaded
 * onto the clipboard. Both routes resolve the scale first and write through WriteFrameBitmap,
 * whose failure ends them at once.
 */
#include "api/save_bitmaps.h"

#include <span>

#include "api/save_common.h"
#include "platform/clipboard.h"

namespace tarvo {

Palette PaletteOrGrey(const char* path) {
  if (path == nullptr) return GreyPalette();
  return ReadPaletteFile(path).value_or(GreyPalette());
}

TarvoStatus WriteFrameBitmap(const char* path, const BitmapFrames& frames, std::int32_t k,
                             const BitmapScale& scale, const Palette& palette) {
  if (path == nullptr) return ST_ARG1_INVALID;
  // Tested before WriteFile is called, so a frame with nothing to show does not touch a file
  // already at the path.
  if (!HasFrameBitmap(frames, k)) return ST_ERROR;
  // The rows go to the file as they are made, so that the save holds no
  // whole bitmap beside the acquisition.
  return WriteFile(path, [&](std::ostream& out) {
    StreamFrameBitmap(frames, k, scale, palette, [&](std::span<const std::uint8_t> piece) {
      out.write(reinterpret_cast<const char*>(piece.data()),
                static_cast<std::streamsize>(piece.size()));
    });
  });
}

TarvoStatus WriteBitmapFiles(const char* path, const BitmapFrames& frames, BitmapLimits limits,
                             const Palette& palette) {
  if (path == nullptr) return ST_ARG1_INVALID;
  // One scale serves the whole series, which keeps brightness comparable between files. With zero
  // frames the loop is skipped and the answer is ST_SUCCESS.
  const BitmapScale scale(ResolveLimits(limits, frames));
  for (std::int32_t k = 0; k < frames.frames; ++k) {
    const std::string name = BitmapFrameFileName(path, k, frames.frames);
    if (TarvoStatus status = WriteFrameBitmap(name.c_str(), frames, k, scale, palette);
        status != ST_SUCCESS) {
      return status;
    }
  }
  return ST_SUCCESS;
}

TarvoStatus CopyBitmapToClipboard(const BitmapFrames& frames, const Palette& palette,
                                  const std::string& bitmapPath) {
  std::optional<platform::Clipboard> clipboard = platform::Clipboard::Open();
  if (!clipboard) return ST_ERROR;
  const BitmapScale scale(ResolveLimits(BitmapLimits{}, frames));
  // Index 0 is frame 1.
  if (TarvoStatus status = WriteFrameBitmap(bitmapPath.c_str(), frames, 0, scale, palette);
      status != ST_SUCCESS) {
    return status;
  }
  // Reads back the file just written; going on after a failed write could put an older file's
  // picture on the clipboard.
  return clipboard->SetBitmapFromFile(bitmapPath) ? ST_SUCCESS : ST_ERROR;
}

}  // namespace tarvo
