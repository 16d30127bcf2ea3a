// Programming a head with the I2C sequencer from the settings: shutter,
// trigger, vertical clock amplitude, the per-speed register table, gain and
// amplifier registers, then the compiled read-out program.
#include <algorithm>
#include <cmath>
#include <string>

#include "controller/micro.h"
#include "controller/shutter_word.h"
#include "device/head_registers.h"
#include "head/head_models.h"
#include "patterns/pattern_store.h"
#include "patterns/section_selection.h"
#include "patterns/settings_program.h"
#include "platform/text.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

using namespace head;

constexpr std::int32_t kLastTriggerExternalOnly = 7;  // J, K, F heads: external start
constexpr const char* kModel4240 = "4240";
constexpr float kConverterSettleMs = 10.0f;
constexpr float kSettingsSettleMs = 50.0f;
constexpr std::uint16_t kFirstClampVersion = 146;
constexpr std::int32_t kSubTableJKFirstVersion = 10;  // EPROMVersion above 9
constexpr std::size_t kSubTable14 = 14;
constexpr std::size_t kSubTable12 = 12;
constexpr std::size_t kHighSpeedByte = 24;        // register 0x58
constexpr std::size_t kHighSpeedSourceByte = 38;  // of the first record
constexpr std::uint8_t kHighCapacityFull[] = {0x04, 0x2F, 0xE1};
constexpr std::uint8_t kHighCapacityNormal[] = {0x04, 0x20, 0x0F};
constexpr std::uint8_t kVoltageChannel1 = 0x04;
constexpr std::uint8_t kVoltageChannel2 = 0x08;

bool Ok(TarvoStatus status) { return status == ST_SUCCESS; }

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }
// What the selected speed is: its channel, the channel's type letter, MHz.
struct SelectedSpeed {
  const ADChannel* Channel = nullptr;
  char Letter = '\0';
  float Speed = 0.0f;
  bool JK = false;
  bool F = false;
};

SelectedSpeed Selected(const AcqData& s) {
  SelectedSpeed out;
  const auto k = static_cast<std::size_t>(std::clamp(s.HSSpeedIndex, 0, AcqData::kMaxHSSpeeds - 1));
  out.Speed = s.HSSpeeds[k];
  const std::int32_t ch = s.HSSpeedChannel[k];
  if (ch >= 0 && ch < AcqData::kADChannels)
    out.Channel = &s.ADChannels[static_cast<std::size_t>(ch)];
  if (out.Channel != nullptr && out.Channel->ADType.size() >= 2)
    out.Letter = out.Channel->ADType[1];
  const char upper = ToUpperAscii(out.Letter);
  out.JK = upper == 'J' || upper == 'K';
  out.F = upper == 'F';
  return out;
}

// The per-speed record of the selected speed, counted from the end of the
// merged speed list.
std::int32_t SpeedRecord(const AcqData& s) { return s.NumberHSSpeeds - s.HSSpeedIndex - 1; }

// Byte `i` of the register tables taken end to end.
std::uint8_t TableByte(const AcqData& s, std::size_t i) {
  return s.SpeedRegisterTables[i / AcqData::kSpeedRegisterBytes][i % AcqData::kSpeedRegisterBytes];
}
constexpr std::size_t kTableBytes =
    std::size_t{AcqData::kSpeedRegisterTables} * AcqData::kSpeedRegisterBytes;

// The output amplifier, the high-capacity converters of two head models and
// the pre-amplifier gain.
void WriteAmplifierRegisters(Micro& micro, const AcqData& s) {
  std::uint8_t amplifier = static_cast<std::uint8_t>(s.OutputAmplifier);
  if (s.HeadTextFlag != 0 && s.NoSensorOutputs != 2) {
    amplifier = HeadModelIsKT41x(s.HeadText) ? 0 : 1;
  }
  micro.I2CWrite(kSequencerDevice, kOutputAmplifier, amplifier);
  if (Contains(s.HeadModel, kModel4240)) {
    micro.I2CBurstWrite(kVoltageDevice, s.HighCapacity == 1
                                            ? std::span<const std::uint8_t>(kHighCapacityFull)
                                            : std::span<const std::uint8_t>(kHighCapacityNormal));
  }
  if (s.HeadTextFlag != 0 && HeadModelIsKT230(s.HeadText)) {
    const std::uint8_t hcg[] = {kHighCapacityRegister,
                                s.HighCapacity == 1 ? s.GalethHCGHigh : s.GalethHCGLow};
    micro.I2CBurstWrite(kHighCapacityDevice, hcg);
  }
  if (!(s.PreAmpMult[0] == s.PreAmpMult[1] && s.PreAmpMult[1] == s.PreAmpMult[2])) {
    const std::int32_t g = s.PreAmpGainIndex;
    micro.I2CWrite(kSequencerDevice, kPreAmpSelect, g == 1 || g == 2 ? 2 : 1);
    micro.I2CWrite(kSequencerDevice, kPreAmpGain, g == 2 ? 2 : 1);
  }
}

// The two head voltages of a J or K head, as 12-bit converter codes.
void WriteHeadVoltages(Micro& micro, const AcqData& s) {
  auto voltage = [&](std::uint8_t channel, std::int32_t h) {
    const DacWord word = DacCodeBytesLeftAligned(h);
    const std::uint8_t command[] = {channel, word[0], word[1]};
    micro.I2CBurstWrite(kVoltageDevice, command);
  };
  voltage(kVoltageChannel1, s.HeadVoltage1);
  voltage(kVoltageChannel2, s.HeadVoltage2);
}

}  // namespace

void Micro::CompileHeadProgram(AcqData& s) {
  CompileSettingsProgram(*head_.Store, *head_.Context, s);
}

void Micro::WriteVerticalClockAmplitude(const AcqData& s, bool jk, float speed) {
  if (jk) {
    const std::uint8_t port = speed >= 54.0f ? 5 : speed >= 35.0f ? 3 : speed >= 27.0f ? 1 : 0;
    OutAuxPort(8, port);
    I2CWrite(kSequencerDevice, kPreAmpPort, port);
    if (s.VSAmplitude == 0) {
      I2CWrite(kJKAmplitudeDevice, kJKAmplitudeOff, 0);
    } else {
      const auto v = static_cast<std::uint8_t>((50 + 50 * s.VSAmplitude) & 0xFF);
      for (std::int32_t r = 0; r < 4; ++r) {
        I2CWrite(kJKAmplitudeDevice, kJKAmplitudeFirst + r, v);
        DelayMs(kConverterSettleMs);
      }
    }
    DelayMs(kConverterSettleMs);
    return;
  }
  if (Contains(s.HeadModel, kModel4240) || s.DisableVertClockVoltAmpI2C != 0) return;
  static constexpr std::uint8_t kCommands[5][3] = {{0x02, 0x20, 0x00},
                                                   {0x02, 0x24, 0x00},
                                                   {0x02, 0x27, 0xF0},
                                                   {0x02, 0x2B, 0xF0},
                                                   {0x02, 0x2F, 0xF0}};
  const std::int32_t a = s.VSAmplitude >= 1 && s.VSAmplitude <= 4 ? s.VSAmplitude : 0;
  I2CBurstWrite(kAmplitudeDevice, kCommands[a]);
}

void Micro::WriteSpeedRegisters(const AcqData& s, bool jk, bool f) {
  const std::int32_t record = SpeedRecord(s);
  if (jk && s.EPROMVersion >= kSubTableJKFirstVersion && record >= 0 && record < 8) {
    I2CWrite(kSequencerDevice, kCdsCapacitor,
             static_cast<std::uint8_t>((s.ExtCdsCap >> record) & 1));
  }
  const std::int32_t r = record + (s.OutputAmplifier == 1 ? s.NumberHSSpeeds : 0);
  if (r < 0) return;
  std::size_t offset = static_cast<std::size_t>(r) * AcqData::kSpeedRegisterBytes;
  std::size_t length = AcqData::kSpeedRegisterBytes;
  const auto gain = static_cast<std::size_t>(std::max(s.PreAmpGainIndex, 0));
  if (f || (jk && s.EPROMVersion >= kSubTableJKFirstVersion)) {
    length = kSubTable14;
    offset += kSubTable14 * gain;
  } else if (IsGalethCamera()) {
    length = kSubTable12;
    offset += kSubTable12 * gain;
  }
  // A table beyond the ones the settings hold is not there to send.
  if (offset + length > kTableBytes) return;
  const bool highSpeedRule = length == AcqData::kSpeedRegisterBytes &&
                             identity.HighSpeedController != 0 && identity.CardType1 == 0 && !jk;
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t value = TableByte(s, offset + i);
    if (highSpeedRule && i == kHighSpeedByte) value = TableByte(s, kHighSpeedSourceByte);
    I2CWrite(kSequencerDevice, kSpeedTableFirst + static_cast<std::int32_t>(i), value);
  }
}

void Micro::WriteGainBits(const AcqData& s, float speed) {
  if (IsGalethCamera()) {
    SelectOneMHzReadout(s);
    return;
  }
  const SelectedSpeed sel = Selected(s);
  if (sel.Channel == nullptr) return;
  const std::string& type = sel.Channel->ADType;
  std::int32_t bit0 = -1;
  std::int32_t bit1 = -1;
  if (s.EPROMVersion > 1) {
    if (type.size() < 2) return;
    const AdSpeedTable list = AcqData::GetSpeedTable(type[0], type[1]);
    std::int32_t i = -1;
    for (std::int32_t p = 0; p < list.Count; ++p) {
      if (Near(list.Speeds[static_cast<std::size_t>(p)], speed)) {
        i = p;
        break;
      }
    }
    if (i < 0) return;
    if (s.OutputAmplifier != 0) i += list.Count;
    if (i >= static_cast<std::int32_t>(sel.Channel->Pipeline.size())) return;
    const std::int32_t v = sel.Channel->Pipeline[static_cast<std::size_t>(i)];
    bit0 = v & 1;
    bit1 = (v >> 1) & 1;
  } else {
    const std::string upper = ToUpperCase(type);
    if (upper == "2C") {
      bit0 = Near(speed, 3.0f) || Near(speed, 1.0f) ? 1 : 0;
      bit1 = Near(speed, 1.0f) ? 1 : 0;
    } else if (upper == "2D" || upper == "2E") {
      bit0 = Near(speed, 5.0f) || Near(speed, 1.0f) ? 1 : 0;
      bit1 = Near(speed, 3.0f) || Near(speed, 1.0f) ? 1 : 0;
    } else {
      return;
    }
  }
  I2CWrite(kSequencerDevice, kGainBit0, static_cast<std::uint8_t>(bit0));
  I2CWrite(kSequencerDevice, kGainBit1, static_cast<std::uint8_t>(bit1));
}

TarvoStatus Micro::ApplyHeadSettings(AcqData& s) {
  if (identity.I2CSequencerFlag == 0) return ST_SUCCESS;
  const bool compiles = head_.Store != nullptr && head_.Context != nullptr;
  SetSequencerShutter(s.Shutter);
  if (compiles) SetPatternAcqMode(*head_.Store, s.AcqMode);

  const SelectedSpeed sel = Selected(s);
  if (IsGalethCamera()) {
    s.HeadTextFlag = 1;
    s.HeadText = s.HeadModel;
  }
  if (!sel.JK && !sel.F) {
    const bool internal = s.TriggerMode == 0;
    I2CWrite(kSequencerDevice, kTriggerSource, internal ? 0 : 1);
    I2CWrite(kSequencerDevice, kTriggerInternal, internal ? 1 : 0);
  } else {
    I2CWrite(kSequencerDevice, kTriggerInternal, 0);
    const bool external = s.TriggerMode == kLastTriggerExternalOnly;
    I2CWrite(kSequencerDevice, kTriggerSource, external ? 0 : 3);
    I2CWrite(kSequencerDevice, kExternalTrigger, external ? 1 : 0);
  }
  if (compiles) CompileHeadProgram(s);

  const bool edge = double{s.VSTime} * 1e6 + 0.01 < static_cast<double>(s.EdgeChange);
  const std::uint8_t edgeWrite[] = {kEdge, static_cast<std::uint8_t>(edge ? 1 : 0)};
  const TarvoStatus edgeStatus = I2CBurstWrite(kSequencerDevice, edgeWrite);

  WriteVerticalClockAmplitude(s, sel.JK, sel.Speed);
  if (Ok(edgeStatus) && s.KolmMode == 0) {
    WriteSpeedRegisters(s, sel.JK, sel.F);
    WriteGainBits(s, sel.Speed);
    WriteAmplifierRegisters(*this, s);
  }
  if (s.EPROMVersion > 7 && sel.JK) WriteHeadVoltages(*this, s);
  if (GetFirmwareVersion().ProgramVersion >= kFirstClampVersion) SetBaselineClamp(s.BaselineClamp);

  SetEMCCDGain(s);
  const TarvoStatus download = ProgramHeadRegisters(true);
  s.DeviceDescription = identity.Description;
  if (IsGalethCamera()) {
    SetEMAmplifier(s, 0);
    SetAmplifierDacs(s);
  }
  DelayMs(kSettingsSettleMs);
  return download;
}

}  // namespace tarvo
