// The bitmap exports: SaveAsBmp writes the last acquisition as one 8-bit
// palette bitmap per frame; SaveToClipBoard puts frame 1 on the clipboard.
#include "api/guard.h"
#include "api/save_bitmaps.h"
#include "api/save_common.h"
#include "tarvo.h"

using namespace tarvo;

extern "C" {

TarvoStatus TARVO_CALL SaveAsBmp(const char* path, const char* palette, int32_t lower,
                                 int32_t upper) {
  SaveOptions options;
  options.endFinishedAcquisition = true;
  options.writesIntegers = true;
  return SaveAcquisition(options, NoDataSetCheck, [&](const SavedAcquisition& saved) {
    return WriteBitmapFiles(path, BitmapFrames::Of(saved.dataSet, saved.acquired),
                            BitmapLimits{lower, upper}, PaletteOrGrey(palette));
  });
}

TarvoStatus TARVO_CALL SaveToClipBoard(const char* palette) {
  SaveOptions options;
  options.writesIntegers = true;
  return SaveAcquisition(options, NoDataSetCheck, [&](const SavedAcquisition& saved) {
    return CopyBitmapToClipboard(BitmapFrames::Of(saved.dataSet, saved.acquired),
                                 PaletteOrGrey(palette),
                                 saved.camera.library.ClipboardBitmapPath());
  });
}

}  // extern "C"
