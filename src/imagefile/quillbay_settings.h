// QuillbaySettings: the spectrograph settings that a saved acquisition
// carries: centre wavelength, grating, slits, filter wheel, flipper mirror and
// ports. Both texts hold at most kTextLength characters; longer ones are cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo {

class QuillbaySettings {
 public:
  // The texts are fields of 32 bytes in the spectrograph's own records.
  static constexpr std::size_t kTextLength = 31;

  QuillbaySettings() = default;
  void SetDefaults() { *this = QuillbaySettings(); }

  const std::string& GratBlaze() const { return gratBlaze_; }
  const std::string& FilterString() const { return filterString_; }
  void SetGratBlaze(std::string_view text) { gratBlaze_ = text.substr(0, kTextLength); }
  void SetFilterString(std::string_view text) { filterString_ = text.substr(0, kTextLength); }

  std::int32_t IsActive = 0;
  std::int32_t WavePresent = 0;
  float Wave = 500.0f;  // nm
  std::int32_t GratPresent = 0;
  std::int32_t GratIndex = 0;
  float GratLines = 1200.0f;  // lines per mm
  std::int32_t SlitPresent = 0;
  float SlitWidth = 10.0f;  // micrometres
  std::int32_t FlipperPresent = 0;
  std::int32_t FlipperPort = 0;
  std::int32_t FilterPresent = 0;
  std::int32_t FilterIndex = 0;
  std::int32_t AccessoryPresent = 0;
  std::int32_t Port1State = 0;
  std::int32_t Port2State = 0;
  std::int32_t Port3State = 0;
  std::int32_t Port4State = 0;
  std::int32_t OutputSlitPresent = 0;
  float OutputSlitWidth = 10.0f;  // micrometres

 private:
  std::string gratBlaze_ = "1200";
  std::string filterString_;
};

}  // namespace tarvo
