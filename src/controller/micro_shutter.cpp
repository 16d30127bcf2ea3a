// The shutter: the controller's shutter word with its times, the shutter
// register of a head with the I2C sequencer, and the per-frame preparations.
#include <algorithm>
#include <cmath>

#include "controller/head_registers.h"
#include "controller/micro.h"
#include "controller/shutter_word.h"
#include "patterns/pattern_store.h"
#include "patterns/section_selection.h"

namespace tarvo {
namespace {

using namespace host_command;

constexpr std::uint8_t kPerFrameMode = 1;
constexpr std::uint8_t kOpenMode = 2;
constexpr std::uint8_t kClosedMode = 3;
// After a per-frame shutter move the shutter is given its opening time in
// whole seconds and this much more.
constexpr float kShutterSettleMs = 100.0f;
constexpr float kLongestOpeningSeconds = 3600.0f;

// Sends the word for one background or custom frame of mode `frameMode`, then
// puts the per-frame mode back and gives the shutter time to move.
TarvoStatus PrepareShutterForFrame(Micro& micro, AcqData& settings, std::uint8_t frameMode) {
  ShutterSettings& shutter = settings.Shutter;
  if (shutter.Mode() != kPerFrameMode || shutter.External() != 0) return ST_SUCCESS;
  shutter.SetMode(frameMode == kClosedMode ? kClosedMode : kOpenMode);
  micro.SetShutterWord(settings);
  shutter.SetMode(kPerFrameMode);
  const float opening = std::clamp(shutter.OpeningTime(), 0.0f, kLongestOpeningSeconds);
  micro.DelayMs(std::trunc(opening) * 1000.0f + kShutterSettleMs);
  return ST_SUCCESS;
}

}  // namespace

// The head's own shutter register; its write is not checked, the controller's
// word that follows decides the answer. The sequencer's program times an
// automatic shutter itself, so the compiler of the camera's patterns is given
// the times that the register leaves to it, and none otherwise.
void Micro::SetSequencerShutter(const ShutterSettings& shutter) {
  if (head_.Store != nullptr) SetPatternShutterTimes(*head_.Store, 0.0f, 0.0f);
  const SequencerShutter setting = SequencerShutterSetting(shutter);
  if (setting.UsesPatternTimes && head_.Store != nullptr) {
    SetPatternShutterTimes(*head_.Store, shutter.OpeningTime(), shutter.ClosingTime());
  }
  I2CWrite(head::kSequencerDevice, head::kShutterControl, setting.Register);
}

TarvoStatus Micro::SetShutterWord(const AcqData& settings) {
  const ShutterSettings& shutter = settings.Shutter;
  if (identity.I2CSequencerFlag != 0) SetSequencerShutter(shutter);
  const ShutterContext context{settings.ReadMode, settings.AcqMode, DevaSysDeviceIndex() >= 0};
  HostWords reply{};
  return SendHostCommand(
      {kShutterWord, ShutterWord(shutter, context), ShutterMilliseconds(shutter.OpeningTime()),
       ShutterMilliseconds(shutter.ClosingTime())},
      reply);
}

TarvoStatus Micro::PrepareBackgroundShutter(AcqData& settings) {
  return PrepareShutterForFrame(*this, settings, settings.Shutter.CustomBgMode());
}

TarvoStatus Micro::PrepareCustomShutter(AcqData& settings) {
  return PrepareShutterForFrame(*this, settings, settings.Shutter.CustomMode());
}

}  // namespace tarvo
