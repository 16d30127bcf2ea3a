// The read-out speeds: the horizontal speeds of the A/D channels and output
// amplifiers, the vertical shift speeds, and the older functions that offer
// the same tables without channels.
//
// Units: a head without the I2C sequencer lists its horizontal speeds as
// microseconds per pixel, a head with it (Vexa) as MHz, merged from its
// channels; vertical speeds are microseconds per row. The selected speed's time
// is entry x 1e-6 seconds whatever the unit, as the heads have always had it.
#include <algorithm>
#include <cstdint>

#include "api/argument_checks.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "settings/acq_data.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr std::size_t At(std::int32_t index) { return static_cast<std::size_t>(index); }

bool IsChannel(const AcqData& s, std::int32_t channel) {
  return IsIndexOf(channel, s.NumberADChannels, AcqData::kADChannels);
}

bool IsAmplifier(const AcqData& s, std::int32_t amplifier) {
  return amplifier >= 0 && amplifier < s.NoSensorOutputs;
}

bool IsHSSpeedIndex(const AcqData& s, std::int32_t index) {
  return IsIndexOf(index, s.NumberHSSpeeds, AcqData::kMaxHSSpeeds);
}

// --- Channels of a head with the I2C sequencer -------------------------------

// The head's top horizontal speed through `amplifier`, MHz.
float TopSpeed(const AcqData& s, std::int32_t amplifier) {
  return amplifier == 1 ? std::min(s.MaxHRSpeed, s.MaxHSSpeed) : s.MaxLSSpeed;
}

// The channel's speeds below the amplifier's top speed. They are the last ones
// of its table, which lists its speeds fastest first.
std::int32_t UsableSpeedCount(const AcqData& s, std::int32_t channel, std::int32_t amplifier) {
  const ADChannel& ad = s.ADChannels[At(channel)];
  const float top = TopSpeed(s, amplifier);
  return static_cast<std::int32_t>(std::count_if(ad.HSSpeeds[0].begin(),
                                                 ad.HSSpeeds[0].begin() + ad.UsedSpeeds(0),
                                                 [top](float speed) { return speed < top; }));
}

// Where the channel's speeds start in the merged table.
std::int32_t FirstMergedIndex(const AcqData& s, std::int32_t channel) {
  std::int32_t index = 0;
  for (std::int32_t c = 0; c < channel; ++c) index += s.ADChannels[At(c)].UsedSpeeds(0);
  return index;
}

// The channel that owns the selected horizontal speed (0 when none is selected).
std::int32_t SelectedChannel(const AcqData& s) {
  if (!IsHSSpeedIndex(s, s.HSSpeedIndex)) return 0;
  return s.HSSpeedChannel[At(s.HSSpeedIndex)];
}

// --- Selection ---------------------------------------------------------------

void SelectHSSpeed(Camera& camera, std::int32_t index) {
  AcqData& s = camera.settings();
  s.HSSpeedIndex = index;
  s.HSTime = s.HSSpeeds[At(index)] * 1e-6f;
  s.DummyHSTime = s.HSTime;
  MarkSettingsChanged(camera);
}

void SetTime(Camera& camera, float& time, float value) {
  if (time == value) return;
  time = value;
  MarkSettingsChanged(camera);
}

// The same speed as an integer, rounded to the nearest.
std::int32_t Rounded(float speed) { return TruncatedToInt32(speed + 0.5); }

}  // namespace

extern "C" {

// --- The older speed functions -------------------------------------------------

TarvoStatus TARVO_CALL GetNumberHorizontalSpeeds(int32_t* number) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (number == nullptr) return ST_ARG1_INVALID;
    *number = camera.settings().NumberHSSpeeds;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetHorizontalSpeed(int32_t index) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (!IsHSSpeedIndex(s, index)) return ST_ARG1_INVALID;
    SetTime(camera, s.HSTime, s.HSSpeeds[At(index)] * 1e-6f);
    s.DummyHSTime = s.HSTime;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetHorizontalSpeed(int32_t index, int32_t* speed) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const AcqData& s = camera.settings();
    if (!IsHSSpeedIndex(s, index)) return ST_ARG1_INVALID;
    if (speed == nullptr) return ST_ARG2_INVALID;
    *speed = Rounded(s.HSSpeeds[At(index)]);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetNumberVerticalSpeeds(int32_t* number) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (number == nullptr) return ST_ARG1_INVALID;
    *number = camera.slot.verticalSpeedCount;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetVerticalSpeed(int32_t index, int32_t* speed) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const auto& table = camera.slot.config.VerticalSpeedTable;
    const auto capacity = static_cast<std::int32_t>(table.size());
    if (!IsIndexOf(index, camera.slot.verticalSpeedCount, capacity)) return ST_ARG1_INVALID;
    if (speed == nullptr) return ST_ARG2_INVALID;
    *speed = TruncatedToInt32(table[At(index)] + 0.1);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetVerticalSpeed(int32_t index) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const auto& table = camera.slot.config.VerticalSpeedTable;
    const auto capacity = static_cast<std::int32_t>(table.size());
    if (!IsIndexOf(index, camera.slot.verticalSpeedCount, capacity)) return ST_ARG1_INVALID;
    SetTime(camera, camera.settings().VSTime, table[At(index)] * 1e-6f);
    return ST_SUCCESS;
  });
}

// --- Channels and horizontal speeds ----------------------------------------------

TarvoStatus TARVO_CALL GetNumberADChannels(int32_t* channels) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    if (channels == nullptr) return ST_ARG1_INVALID;
    *channels = camera.settings().NumberADChannels;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetADChannel(int32_t channel) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (s.Vexa == 0) return ST_SUCCESS;  // one channel, chosen by the speed
    if (!IsChannel(s, channel)) return ST_ARG1_INVALID;
    if (IsHSSpeedIndex(s, s.HSSpeedIndex) && SelectedChannel(s) == channel) return ST_SUCCESS;
    // The channel's first speed; a channel that lost every speed to the others
    // has none to offer.
    const std::int32_t first = FirstMergedIndex(s, channel);
    if (!IsHSSpeedIndex(s, first)) return ST_ARG1_INVALID;
    SelectHSSpeed(camera, first);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetBitDepth(int32_t channel, int32_t* depth) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    const AcqData& s = camera.settings();
    if (s.Vexa != 0 && !IsChannel(s, channel)) return ST_ARG1_INVALID;
    if (depth == nullptr) return ST_ARG2_INVALID;
    *depth = s.Vexa != 0 ? s.ADChannels[At(channel)].BitDepth : 16;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetNumberHSSpeeds(int32_t channel, int32_t amplifier, int32_t* speeds) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const AcqData& s = camera.settings();
    if (s.Vexa != 0) {
      if (!IsChannel(s, channel)) return ST_ARG1_INVALID;
      if (!IsAmplifier(s, amplifier)) return ST_ARG2_INVALID;
    }
    if (speeds == nullptr) return ST_ARG3_INVALID;
    *speeds = s.Vexa != 0 ? UsableSpeedCount(s, channel, amplifier) : s.NumberHSSpeeds;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetHSSpeed(int32_t channel, int32_t amplifier, int32_t index, float* speed) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const AcqData& s = camera.settings();
    if (s.Vexa == 0) {
      if (!IsHSSpeedIndex(s, index)) return ST_ARG3_INVALID;
      if (speed == nullptr) return ST_ARG4_INVALID;
      *speed = static_cast<float>(Rounded(s.HSSpeeds[At(index)]));
      return ST_SUCCESS;
    }
    if (!IsChannel(s, channel)) return ST_ARG1_INVALID;
    if (!IsAmplifier(s, amplifier)) return ST_ARG2_INVALID;
    const std::int32_t usable = UsableSpeedCount(s, channel, amplifier);
    if (index < 0 || index >= usable) return ST_ARG3_INVALID;
    if (speed == nullptr) return ST_ARG4_INVALID;
    const ADChannel& ad = s.ADChannels[At(channel)];
    *speed = ad.HSSpeeds[0][At(ad.UsedSpeeds(0) - usable + index)];
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetHSSpeed(int32_t amplifier, int32_t index) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    // Only a head with the I2C sequencer chooses its amplifier here; any other
    // head takes the index alone.
    std::int64_t merged = index;
    if (s.Vexa != 0) {
      if (!IsAmplifier(s, amplifier)) return ST_ARG1_INVALID;
      // The index counts the selected channel's usable speeds for this amplifier.
      const std::int32_t channel = SelectedChannel(s);
      if (amplifier != s.OutputAmplifier) {
        s.OutputAmplifier = amplifier;
        MarkSettingsChanged(camera);
      }
      const std::int32_t usable = UsableSpeedCount(s, channel, amplifier);
      if (index >= 0 && index < usable) {
        merged = std::int64_t{index} + FirstMergedIndex(s, channel) +
                 (s.ADChannels[At(channel)].UsedSpeeds(0) - usable);
      }
    }
    if (merged < 0 || merged >= std::min(s.NumberHSSpeeds, AcqData::kMaxHSSpeeds)) {
      return ST_ARG2_INVALID;
    }
    if (merged != s.HSSpeedIndex) SelectHSSpeed(camera, static_cast<std::int32_t>(merged));
    return ST_SUCCESS;
  });
}

// --- Vertical speeds ----------------------------------------------------------------

TarvoStatus TARVO_CALL GetNumberVSSpeeds(int32_t* speeds) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (speeds == nullptr) return ST_ARG1_INVALID;
    *speeds = camera.settings().NumberVSSpeeds;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetVSSpeed(int32_t index, float* speed) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const AcqData& s = camera.settings();
    if (!IsIndexOf(index, s.NumberVSSpeeds, AcqData::kMaxVSSpeeds)) return ST_ARG1_INVALID;
    if (speed == nullptr) return ST_ARG2_INVALID;
    *speed = s.VSSpeeds[At(index)];
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetFastestRecommendedVSSpeed(int32_t* index, float* speed) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (index == nullptr) return ST_ARG1_INVALID;
    if (speed == nullptr) return ST_ARG2_INVALID;
    const AcqData& s = camera.settings();
    const std::int32_t count = std::min(s.NumberVSSpeeds, AcqData::kMaxVSSpeeds);
    if (count < 1) return ST_NOT_AVAILABLE;
    // The first speed that is not faster than the head's normal shift; when
    // every one is faster, the last of the list.
    std::int32_t chosen = count - 1;
    for (std::int32_t i = 0; i < count; ++i) {
      if (s.VSSpeeds[At(i)] >= s.FastestRecommendedVSIndex) {
        chosen = i;
        break;
      }
    }
    *index = chosen;
    *speed = s.VSSpeeds[At(chosen)];
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetVSSpeed(int32_t index) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (!IsIndexOf(index, s.NumberVSSpeeds, AcqData::kMaxVSSpeeds)) return ST_ARG1_INVALID;
    if (index == s.VSSpeedIndex) return ST_SUCCESS;
    s.VSSpeedIndex = index;
    s.VSTime = s.VSSpeeds[At(index)] * 1e-6f;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

}  // extern "C"
