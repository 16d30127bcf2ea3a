#include "controller/shutter_word.h"
#include "settings/acquisition_modes.h"

#include <cmath>
#include <limits>

namespace tarvo {
namespace {

using namespace shutter_word;

constexpr std::uint8_t kAutomatic = 0;
constexpr std::uint8_t kPerFrame = 1;
constexpr std::uint8_t kOpen = 2;
constexpr std::uint8_t kClosed = 3;
constexpr std::uint8_t kHighSignalType = 1;

constexpr std::uint32_t kPermanentlyOpen = kExposure | kBackground | kKeepOpen;
constexpr std::uint32_t kPermanentlyClosed = 0;

// Full vertical binning and fast kinetics keep the shutter open longer.
std::uint32_t ExposureWord(const ShutterContext& context) {
  const bool keepOpen = context.ReadMode == read_mode::kFullVerticalBinning ||
                        context.AcqMode == acq_mode::kFastKinetics;
  return keepOpen ? kExposure | kKeepOpen : kExposure;
}

// Per frame: the background frames' mode and the custom frames' mode each
// decide their part of the word.
std::uint32_t PerFrameWord(const ShutterSettings& shutter, const ShutterContext& context) {
  std::uint32_t word = shutter.CustomBgMode() == kOpen ? kBackground : 0;
  if (shutter.CustomMode() == kOpen) word |= kExposure | kKeepOpen;
  if (shutter.CustomMode() == kAutomatic) word |= ExposureWord(context);
  return word;
}

std::uint32_t ModeWord(const ShutterSettings& shutter, const ShutterContext& context) {
  switch (shutter.Mode()) {
    case kAutomatic:
      return ExposureWord(context);
    case kPerFrame:
      return PerFrameWord(shutter, context);
    case kOpen:
      return kPermanentlyOpen;
    case kClosed:
    default:  // a mode the controller has no word for keeps the shutter closed
      return kPermanentlyClosed;
  }
}

}  // namespace

std::uint32_t ShutterWord(const ShutterSettings& shutter, const ShutterContext& context) {
  const bool highSignal = shutter.Type() == kHighSignalType;
  // While the adapter drives the shutter, the controller's word depends only
  // on the signal's polarity.
  if (context.AdapterOpen) return highSignal ? kHighSignal : kPermanentlyOpen;
  const std::uint32_t word = ModeWord(shutter, context);
  return highSignal ? word | kHighSignal : word;
}

SequencerShutter SequencerShutterSetting(const ShutterSettings& shutter) {
  const bool highSignal = shutter.Type() == kHighSignalType;
  switch (shutter.Mode()) {
    case kPerFrame:
    case kOpen:
      return {static_cast<std::uint8_t>(highSignal ? 2 : 1), false};
    case kAutomatic:
      return {static_cast<std::uint8_t>(highSignal ? 0 : 4), true};
    case kClosed:
    default:  // as in the controller's word
      return {static_cast<std::uint8_t>(highSignal ? 1 : 2), false};
  }
}

std::uint32_t ShutterMilliseconds(float seconds) {
  const double ms = std::trunc(double{seconds} * 1000.0 + 0.5);
  if (!(ms > 0.0)) return 0;
  constexpr double kLargest = std::numeric_limits<std::uint32_t>::max();
  return ms >= kLargest ? std::numeric_limits<std::uint32_t>::max()
                        : static_cast<std::uint32_t>(ms);
}

}  // namespace tarvo
