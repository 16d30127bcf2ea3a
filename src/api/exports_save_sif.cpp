// Saving an acquisition as a multi-channel image file, with a comment.
#include <mutex>
#include <string>
#include <string_view>

#include "api/guard.h"
#include "api/save_common.h"
#include "imagefile/multi_channel_file.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

// Null becomes an empty view, because building a string_view from a null pointer is undefined. The
// view only borrows the caller's characters.
std::string_view TextOrEmpty(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetSifComment(const char* comment) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    // WithCamera is asked for no lock, so the comment is guarded here; SaveAsSif takes the same
    // lock to copy it.
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    camera.slot.sifComment = std::string(TextOrEmpty(comment));
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SaveAsCommentedSif(const char* path, const char* comment) {
  SaveOptions options;
  options.newUserComment = TextOrEmpty(comment);
  return SaveAcquisition(options, NoDataSetCheck, [&](const SavedAcquisition& saved) {
    // The type comes from the settings at the time of the save, not from the data set.
    const std::int32_t type = saved.camera.slot.settings->AcquisitionType;
    return WriteFile(path,
                     [&](std::ostream& out) { WriteMultiChannelFile(out, saved.dataSet, type); });
  });
}

TarvoStatus TARVO_CALL SaveAsSif(const char* path) {
  std::string comment;
  TarvoStatus status = WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
    // A private copy keeps the text passed on below valid after the lock is released, even if
    // SetSifComment then replaces the stored one.
    comment = camera.slot.sifComment;
    return ST_SUCCESS;
  });
  if (status != ST_SUCCESS) return status;
  return SaveAsCommentedSif(path, comment.c_str());
}

}  // extern "C"
