// The shutter: the controller's shutter word with its times, the shutter
// register of a head with the I2C sequencer, and the per-frame preparations.
#include <algorithm>
#include <cmath>

#include "controller/micro.h"
#include "controller/shutter_word.h"
#include "device/head_registers.h"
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
// Quillbay::SetShutter's modes.
constexpr int kSpectrographShutterOpen = 1;
constexpr int kSpectrographShutterClosed = 0;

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

// A Quillbay spectrograph's own shutter is closed while the camera's
// controller drives the shutter. While the USB-to-I2C adapter is open, the
// spectrograph's shutter is opened in mode 2 with type 1 and in mode 3 with
// type 0, and closed otherwise.
TarvoStatus Micro::SetShutterWord(const AcqData& settings) {
  const ShutterSettings& shutter = settings.Shutter;
  if (identity.I2CSequencerFlag != 0) SetSequencerShutter(shutter);
  const bool adapterOpen = DevaSysDeviceIndex() >= 0;
  const ShutterContext context{settings.ReadMode, settings.AcqMode, adapterOpen};
  const std::uint32_t word = ShutterWord(shutter, context);
  if (!adapterOpen && spectrograph_) spectrograph_->SetShutter(kSpectrographShutterClosed);
  HostWords reply{};
  const TarvoStatus status =
      SendHostCommand({kShutterWord, word, ShutterMilliseconds(shutter.OpeningTime()),
                       ShutterMilliseconds(shutter.ClosingTime())},
                      reply);
  if (adapterOpen && spectrograph_) {
    const bool held = (shutter.Mode() == kOpenMode && shutter.Type() == 1) ||
                      (shutter.Mode() == kClosedMode && shutter.Type() == 0);
    spectrograph_->SetShutter(held ? kSpectrographShutterOpen : kSpectrographShutterClosed);
  }
  return status;
}

TarvoStatus Micro::PrepareBackgroundShutter(AcqData& settings) {
  return PrepareShutterForFrame(*this, settings, settings.Shutter.CustomBgMode());
}

TarvoStatus Micro::PrepareCustomShutter(AcqData& settings) {
  return PrepareShutterForFrame(*this, settings, settings.Shutter.CustomMode());
}

}  // namespace tarvo
