// Saving an acquisition as EDF files: one file holding every frame, or one
// file per frame.
#include <ostream>
#include <string>

#include "api/save_common.h"
#include "imagefile/edf_writer.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

bool IsEdfSaveMode(std::int32_t mode) {
  return mode == static_cast<std::int32_t>(EdfSaveMode::kOneFile) ||
         mode == static_cast<std::int32_t>(EdfSaveMode::kFilePerFrame);
}

// The data set as EDF at `path`: one file, or frame after frame each in its
// own file, where the first file that cannot be written ends the save and
// the files before it stay. ST_SUCCESS, or ST_ARG1_INVALID when a file cannot
// be opened or written whole.
TarvoStatus SaveEdfFile(const TGundleImage& dataSet, const char* path, EdfSaveMode mode) {
  if (mode == EdfSaveMode::kOneFile) {
    return WriteFile(path, [&](std::ostream& out) { WriteEdfFile(out, dataSet); });
  }
  if (path == nullptr) return ST_ARG1_INVALID;
  for (std::int32_t frame = 1; frame <= dataSet.GetNumberImages(); ++frame) {
    const std::string framePath = EdfFramePath(path, frame);
    TarvoStatus status = WriteFile(
        framePath.c_str(), [&](std::ostream& out) { WriteEdfFrameFile(out, dataSet, frame); });
    if (status != ST_SUCCESS) return status;
  }
  return ST_SUCCESS;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SaveAsEDF(const char* path, int32_t mode) {
  auto checkMode = [&](const TGundleImage&) {
    return IsEdfSaveMode(mode) ? ST_SUCCESS : ST_ARG2_INVALID;
  };
  return SaveAcquisition(SaveOptions{}, checkMode, [&](const SavedAcquisition& saved) {
    return SaveEdfFile(saved.dataSet, path, static_cast<EdfSaveMode>(mode));
  });
}

}  // extern "C"
