// The EM amplifier path of the Galeth, Dexbox and USB Pryzm heads, their
// amplifier converters and pre-amplifier registers.
#include <string>

#include "controller/em_calibration.h"
#include "controller/micro.h"
#include "device/camera_description.h"
#include "device/head_registers.h"
#include "patterns/section_selection.h"
#include "patterns/sequencer_program.h"
#include "platform/text.h"

namespace tarvo {
namespace {

using namespace head;

constexpr float kSwitchSettleMs = 200.0f;
constexpr float kPollIntervalMs = 100.0f;
// With 100 ms between polls this bounds the wait for the switch at about 10 s.
constexpr int kMostPolls = 100;
constexpr float kResetPulseMs = 20.0f;

constexpr std::uint8_t kAmpSelectSwitch = 8;
constexpr std::uint8_t kAmpSelectOverride = 0x18;
constexpr std::uint8_t kAmpSelectEm = 0x28;
constexpr std::uint8_t kPulseBit = 0x08;
constexpr std::uint8_t kSwitchDoneBit = 0x80;
constexpr std::uint8_t kRestartA = 0x49;
constexpr std::uint8_t kRestartB = 0x59;
constexpr std::uint8_t kResetA = 0xC9;
constexpr std::uint8_t kResetB = 0xD9;
constexpr std::int32_t kEmChannel = 1;

bool HasEmAmplifierPath(const std::string& description) {
  return DescriptionIsEmFamily(description);
}

// An index outside the speed table gives -1, which matches no channel, so the selection counts as
// not being on the EM channel.
std::int32_t SelectedChannel(const AcqData& s) {
  if (s.HSSpeedIndex < 0 || s.HSSpeedIndex >= AcqData::kMaxHSSpeeds) return -1;
  return s.HSSpeedChannel[static_cast<std::size_t>(s.HSSpeedIndex)];
}

// The values SetEMAmplifier compares with those of its last run; a difference in one of them is
// enough to repeat the switch.
std::array<std::int32_t, 5> SwitchSettings(const AcqData& s) {
  return {s.AmpSwitchOverride, s.AmpSwitchPulse, s.HSSpeedIndex, s.ImageHBin,
          s.SavedSettings[AcqData::kSavedAreaHBin]};
}

}  // namespace

// Makes the switch when `force` is 1 or a compared setting has changed, and rewrites the
// speed/gain and amplifier-select registers in either case. AmpSwitchPattern has to be set before
// each ReprogramHeadPattern call: it is 1 for the pattern in place during the switch and 0 for the
// one restored afterwards.
void Micro::SetEMAmplifier(AcqData& s, std::int32_t force) {
  if (!HasEmAmplifierPath(identity.Description)) return;
  em.EMAmpTimeout = 0;
  if (force == 1 || em.SwitchCache != SwitchSettings(s)) {
    s.AmpSwitchPattern = 1;
    ReprogramHeadPattern(s);
    I2CWrite(kSequencerDevice, kAmpSelect, kAmpSelectSwitch);
    DelayMs(kSwitchSettleMs);
    if (s.AmpSwitchOverride == 1) {
      if (s.AmpSwitchPulse == 1) {
        std::uint8_t control = 0;
        I2CRead(kSequencerDevice, kEmControl, control);
        I2CWrite(kSequencerDevice, kEmControl, static_cast<std::uint8_t>(control | kPulseBit));
        I2CWrite(kSequencerDevice, kEmControl, static_cast<std::uint8_t>(control & ~kPulseBit));
        // The pulse is a one-time request. It is cleared before SwitchCache is taken at the end,
        // so the next call does not see the clearing as a change and switch again.
        s.AmpSwitchPulse = 0;
      }
      I2CWrite(kSequencerDevice, kAmpSelect, kAmpSelectOverride);
    } else if (SelectedChannel(s) == kEmChannel) {
      I2CWrite(kSequencerDevice, kAmpSelect, kAmpSelectEm);
      int polls = 0;
      for (; polls < kMostPolls; ++polls) {
        std::uint8_t control = 0;
        // A failed read leaves the loop with `polls` below the limit, so the timeout flag is
        // raised only after 100 good reads without the done bit.
        if (I2CRead(kSequencerDevice, kEmControl, control) != ST_SUCCESS) break;
        if ((control & kSwitchDoneBit) != 0) break;
        DelayMs(kPollIntervalMs);
      }
      if (polls == kMostPolls) em.EMAmpTimeout = 1;
    } else {
      I2CWrite(kSequencerDevice, kAmpSelect, 0);
      DelayMs(kSwitchSettleMs);
      I2CWrite(kSequencerDevice, kUsbPryzmControl, kRestartA);
      DelayMs(kSwitchSettleMs);
      I2CWrite(kSequencerDevice, kUsbPryzmControl, kRestartB);
    }
    s.AmpSwitchPattern = 0;
    ReprogramHeadPattern(s);
  }
  WriteSpeedGainRegister(em.PreAmpRegisterValues, s);
  WriteAmpSelectRegister(em.PreAmpRegisterMode, s);
  em.SwitchCache = SwitchSettings(s);
}

// Passing 1 skips the comparison with the cached settings, so the switch is made even if nothing
// has changed.
void Micro::ForceEMAmplifierSwitch(AcqData& s) {
  if (IsGalethCamera()) SetEMAmplifier(s, 1);
}

// Register 23 is switched off around the download and on again even if the download fails; the
// status returned is that of the download. Without a pattern store or context the compile step is
// skipped, but the registers are still programmed.
TarvoStatus Micro::ReprogramHeadPattern(AcqData& s) {
  device_->HeadRegister23Off();
  if (head_.Store != nullptr && head_.Context != nullptr) CompileHeadProgram(s);
  const TarvoStatus status = ProgramHeadRegisters(true);
  device_->HeadRegister23On();
  return status;
}

// The two words differ in bit 4 alone, which is held low for 20 ms and then set. The result is 1
// whatever the writes return.
std::int32_t Micro::PulseEMReset() {
  I2CWrite(kSequencerDevice, kUsbPryzmControl, kResetA);
  DelayMs(kResetPulseMs);
  I2CWrite(kSequencerDevice, kUsbPryzmControl, kResetB);
  return 1;
}

void Micro::SetAmplifierDacs(const AcqData& s) {
  const std::string& d = identity.Description;
  if (!DescriptionIsGaleth(d) && !DescriptionIsDexbox(d)) return;
  // Stays 0 when the selected speed has no calibration entry, so channel 1 is still written, with
  // code 0.
  std::int32_t v = 0;
  if (const auto entry = SelectedCalibration(s)) {
    v = entry->Of(s.OutputAmplifier == 0 ? entry->Channel->ChNormal : entry->Channel->ChHRRange);
  }
  auto send = [&](std::int32_t device, std::uint8_t channel, DacWord word) {
    const std::uint8_t bytes[] = {channel, word[0], word[1]};
    I2CBurstWrite(device, bytes);
  };
  // The record's two amplifier words go as they are stored, high byte first.
  auto stored = [](std::int32_t word) {
    // A stored word of 0x1234 goes out as 0x12, 0x34.
    return DacWord{static_cast<std::uint8_t>((word >> 8) & 0xFF),
                   static_cast<std::uint8_t>(word & 0xFF)};
  };
  send(kVoltageDevice, 1, DacCodeBytes(v));
  send(kVoltageDevice, 2, DacCodeBytes(0));
  send(kVoltageDevice, 4, kDacFullScale);
  send(kAmplitudeDevice, 4, stored(s.AmplifierDac1));
  send(kVoltageDevice, 8, stored(s.AmplifierDac2));
}

void Micro::SetPreAmpRegisterValues(std::uint8_t mode, const std::array<std::uint8_t, 3>& values) {
  em.PreAmpRegisterMode = mode;
  em.PreAmpRegisterValues = values;
}

// Keeps `values` for later calls and writes one of them: the first at 0.05, the second at 1 MHz,
// the third at other speeds or an index outside the table. Speeds are floats, so they are matched
// within a small band instead of by equality.
void Micro::WriteSpeedGainRegister(const std::array<std::uint8_t, 3>& values, const AcqData& s) {
  em.PreAmpRegisterValues = values;
  const float speed = s.HSSpeedIndex >= 0 && s.HSSpeedIndex < AcqData::kMaxHSSpeeds
                          ? s.HSSpeeds[static_cast<std::size_t>(s.HSSpeedIndex)]
                          : 0.0f;
  std::uint8_t value = values[2];
  if (speed > 0.049f && speed < 0.051f) value = values[0];
  if (IsOneMHz(s)) value = values[1];
  I2CWrite(kSequencerDevice, kSpeedGain, value);
}

void Micro::WriteAmpSelectRegister(std::uint8_t mode, const AcqData& s) {
  em.PreAmpRegisterMode = mode;
  if (SelectedChannel(s) != kEmChannel) return;
  const int j = IsOneMHz(s) ? 1 : 2;
  // Two bits of `mode` move to bits 6 and 7 beside the EM selection: bits 2-3 at 1 MHz, bits 4-5
  // otherwise. For mode 0x24 that gives 0x68 at 1 MHz and 0xA8 at other speeds.
  const auto value = static_cast<std::uint8_t>(kAmpSelectEm | (((mode >> (2 * j)) & 3) << 6));
  // Under an override the register keeps the value SetEMAmplifier gave it; `mode` has been stored
  // all the same.
  if (s.AmpSwitchOverride == 0) I2CWrite(kSequencerDevice, kAmpSelect, value);
}

void Micro::SelectOneMHzReadout(const AcqData& s) {
  // Both bits are cleared first, so a speed other than 1 MHz ends with 0 in both.
  I2CWrite(kSequencerDevice, kGainBit0, 0);
  I2CWrite(kSequencerDevice, kGainBit1, 0);
  if (IsOneMHz(s)) I2CWrite(kSequencerDevice, kGainBit1, 1);
}

}  // namespace tarvo
