// The shutter control word that the controller program takes, and the shutter
// register of a head with the I2C sequencer.
//
// Shutter modes as the settings keep them: 0 automatic (open for each
// exposure), 1 per frame (background and custom frames have modes of their
// own), 2 permanently open, 3 permanently closed. The type (0 or 1) is the
// polarity of the shutter signal.
#pragma once

#include <cstdint>

#include "settings/shutter_settings.h"

namespace tarvo {

// What else decides the word: the read and acquisition modes (full vertical
// binning and fast kinetics hold the shutter differently) and whether a
// USB-to-I2C adapter drives the shutter instead of the controller.
struct ShutterContext {
  std::int32_t ReadMode = 0;
  std::int32_t AcqMode = 0;
  bool AdapterOpen = false;
};

// The bits of the word.
namespace shutter_word {
inline constexpr std::uint32_t kExposure = 1;    // open for each exposure
inline constexpr std::uint32_t kBackground = 2;  // open for background frames too
inline constexpr std::uint32_t kKeepOpen = 4;    // with kExposure: held open past the exposure
inline constexpr std::uint32_t kHighSignal = 8;  // shutter type 1
}  // namespace shutter_word

// The word of host command 22 (its first argument).
std::uint32_t ShutterWord(const ShutterSettings& shutter, const ShutterContext& context);

// The value of the head's shutter register. `usesPatternTimes` tells whether
// the sequencer's program times the shutter itself (automatic mode).
struct SequencerShutter {
  std::uint8_t Register = 0;
  bool UsesPatternTimes = false;
};
SequencerShutter SequencerShutterSetting(const ShutterSettings& shutter);

// A time in seconds as whole milliseconds, rounded to nearest (half up); a
// negative or unusable time is 0, and the largest is the word's limit.
std::uint32_t ShutterMilliseconds(float seconds);

}  // namespace tarvo
