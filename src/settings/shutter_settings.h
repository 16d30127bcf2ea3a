// The shutter record of one camera: how the shutter is driven, its modes for
// ordinary, background and custom frames, and its closing and opening times.
//
// While the shutter is driven externally (the normal case) every mode is kept
// as given. With External off only the modes 1, 2 and 3 reach Mode(); any
// other mode is parked in the saved mode and comes back when External is
// switched on again.
#pragma once

#include <cstdint>

namespace tarvo {

class ShutterSettings {
 public:
  ShutterSettings() = default;

  std::uint8_t Type() const { return type_; }
  std::uint8_t Mode() const { return mode_; }
  std::uint8_t CustomBgMode() const { return customBgMode_; }
  std::uint8_t CustomMode() const { return customMode_; }
  float ClosingTime() const { return closingTime_; }  // seconds
  float OpeningTime() const { return openingTime_; }  // seconds
  std::int32_t ExtraTime() const { return extraTime_; }
  std::uint8_t CycleFlag() const { return cycleFlag_; }
  std::uint8_t External() const { return external_; }
  std::uint8_t SavedMode() const { return savedMode_; }

  void SetType(std::uint8_t type) { type_ = type; }
  void SetCustomBgMode(std::uint8_t mode) { customBgMode_ = mode; }
  void SetCustomMode(std::uint8_t mode) { customMode_ = mode; }
  void SetClosingTime(float seconds) { closingTime_ = seconds; }
  void SetOpeningTime(float seconds) { openingTime_ = seconds; }
  void SetExtraTime(std::int32_t time) { extraTime_ = time; }
  void SetCycleFlag(std::uint8_t flag) { cycleFlag_ = flag; }

  void SetMode(std::uint8_t mode);
  void SetExternal(std::uint8_t flag);

  // Takes every field of `other` except the saved mode, which belongs to this
  // record's own history of External switches.
  void CopyFrom(const ShutterSettings& other);

 private:
  static bool IsInternalMode(std::uint8_t mode) { return mode >= 1 && mode <= 3; }

  std::uint8_t type_ = 0;
  std::uint8_t mode_ = 0;
  std::uint8_t customBgMode_ = 2;
  std::uint8_t customMode_ = 0;
  float closingTime_ = 0.01f;
  float openingTime_ = 0.01f;
  std::int32_t extraTime_ = 0;
  std::uint8_t cycleFlag_ = 0;
  std::uint8_t external_ = 1;
  std::uint8_t savedMode_ = 0;
};

}  // namespace tarvo
