#include "settings/shutter_settings.h"

namespace tarvo {

void ShutterSettings::SetMode(std::uint8_t mode) {
  if (external_ != 0 || IsInternalMode(mode)) {
    mode_ = mode;
  } else {
    savedMode_ = mode;
  }
}

void ShutterSettings::SetExternal(std::uint8_t flag) {
  // Only a switch moves the mode; repeating the current setting keeps it.
  const bool wasExternal = external_ != 0;
  if (wasExternal && flag == 0) {
    savedMode_ = mode_;
    // Without external drive the shutter needs a mode that it can run itself.
    if (!IsInternalMode(mode_)) mode_ = 2;
  } else if (!wasExternal && flag != 0) {
    mode_ = savedMode_;
  }
  external_ = flag;
}

void ShutterSettings::CopyFrom(const ShutterSettings& other) {
  const std::uint8_t keptSavedMode = savedMode_;
  *this = other;
  savedMode_ = keptSavedMode;
}

}  // namespace tarvo
