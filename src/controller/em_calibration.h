// The calibration entry of the selected horizontal speed that the EM gain and
// amplifier converters are set from.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "settings/acq_data.h"

namespace tarvo {

// The A/D channel of the selected speed, its gain set and its entry: the
// speed's position in the channel's speed list for its type (positions added
// when the speed occurs more than once); the gain set is the pre-amplifier
// gain from record version 5 on. Nothing when the entry lies outside the
// channel's tables.
struct CalibrationEntry {
  const ADChannel* Channel = nullptr;
  std::size_t GainSet = 0;
  std::size_t Entry = 0;

  std::int32_t Of(const ADChannel::Calibration& table) const { return table[GainSet][Entry]; }
};

inline std::optional<CalibrationEntry> SelectedCalibration(const AcqData& s) {
  if (s.HSSpeedIndex < 0 || s.HSSpeedIndex >= AcqData::kMaxHSSpeeds) return std::nullopt;
  const auto k = static_cast<std::size_t>(s.HSSpeedIndex);
  const std::int32_t ch = s.HSSpeedChannel[k];
  if (ch < 0 || ch >= AcqData::kADChannels) return std::nullopt;
  const ADChannel& channel = s.ADChannels[static_cast<std::size_t>(ch)];
  if (channel.ADType.size() < 2) return std::nullopt;
  const AdSpeedTable list = AcqData::GetSpeedTable(channel.ADType[0], channel.ADType[1]);
  std::size_t entry = 0;
  for (std::int32_t p = 0; p < list.Count; ++p) {
    if (std::fabs(list.Speeds[static_cast<std::size_t>(p)] - s.HSSpeeds[k]) < 1e-4f) {
      entry += static_cast<std::size_t>(p);
    }
  }
  const std::int32_t gain = s.EPROMVersion >= 5 ? s.PreAmpGainIndex : 0;
  if (entry >= ADChannel::kCalibrationEntries || gain < 0 || gain >= ADChannel::kGainSets) {
    return std::nullopt;
  }
  return CalibrationEntry{&channel, static_cast<std::size_t>(gain), entry};
}

// Whether the selected speed is the 1 MHz read-out.
inline bool IsOneMHz(const AcqData& s) {
  if (s.HSSpeedIndex < 0 || s.HSSpeedIndex >= AcqData::kMaxHSSpeeds) return false;
  const float speed = s.HSSpeeds[static_cast<std::size_t>(s.HSSpeedIndex)];
  return speed > 0.99f && speed < 1.01f;
}

}  // namespace tarvo
