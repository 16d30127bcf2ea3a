// Saving one frame of an acquisition as a TIFF file.
#include <optional>
#include <ostream>

#include "api/save_common.h"
#include "imagefile/palette_file.h"
#include "imagefile/tiff_export.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

bool IsTiffType(std::int32_t type) {
  return type >= static_cast<std::int32_t>(TiffType::kGrey8) &&
         type <= static_cast<std::int32_t>(TiffType::kPalette8);
}

// The colours of a palette page from the palette file; nothing when it
// cannot be read.
std::optional<Palette> PaletteFor(TiffType type, const char* paletteFile) {
  if (type != TiffType::kPalette8) return GreyPalette();
  if (paletteFile == nullptr) return std::nullopt;
  return ReadPaletteFile(paletteFile);
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SaveAsTiff(const char* path, const char* palette, int32_t position,
                                  int32_t type) {
  auto checkArguments = [&](const TGundleImage& dataSet) {
    if (position < 1 || position > dataSet.GetNumberImages()) return ST_ARG3_INVALID;
    if (!IsTiffType(type)) return ST_ARG4_INVALID;
    return ST_SUCCESS;
  };
  SaveOptions options;
  options.endFinishedAcquisition = true;
  return SaveAcquisition(options, checkArguments, [&](const SavedAcquisition& saved) {
    TiffRequest request;
    request.frame = position;
    request.type = static_cast<TiffType>(type);
    request.scaleMode = TiffScaleMode::kFrameRange;
    request.regionMode = 0;  // sub-image 1
    const std::optional<Palette> colours = PaletteFor(request.type, palette);
    if (!colours) return ST_ARG2_INVALID;
    const TExportTIFF page(saved.dataSet, request, *colours, saved.camera.library.TiffDefaults());
    // A page wider or higher than 65535 samples, or a file past 4 GiB, is
    // beyond what the format's fields can hold.
    if (!page.CanWrite()) return ST_ERROR;
    return WriteFile(path, [&](std::ostream& out) { page.Write(out); });
  });
}

}  // extern "C"
