// The EM gain: from the caller's gain to a DAC code by the head's
// calibration, and the code's writing by head family.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "controller/em_calibration.h"
#include "controller/micro.h"
#include "device/camera_description.h"
#include "device/head_registers.h"
#include "platform/text.h"

namespace tarvo {
namespace {

using namespace head;

constexpr double kRoomTemperature = 20.0;
constexpr double kTemperatureBase = 50.0;
constexpr std::int32_t kCalibratedSpeeds = 5;
constexpr std::int32_t kNoSpeed = -1;
constexpr std::int32_t kNoGain = -2;
constexpr std::int32_t kNoCalibration = -3;

constexpr std::int32_t kLargestGalethGain = 255;

bool Ok(TarvoStatus status) { return status == ST_SUCCESS; }
// The largest value of a converter with `bits` bits: 255 for 8, 4095 for 12. The 64-bit shift lets
// 31 bits give the largest 32-bit value without overflow.
std::int32_t LargestCode(std::int32_t bits) {
  return static_cast<std::int32_t>((std::int64_t{1} << (bits % 32)) - 1);
}

// A converter burst, sent once more when the first attempt fails; the outcome.
TarvoStatus SendConverter(Micro& micro, std::int32_t device, std::uint8_t channel, DacWord word) {
  const std::uint8_t bytes[] = {channel, word[0], word[1]};
  TarvoStatus status = micro.I2CBurstWrite(device, bytes);
  if (!Ok(status)) status = micro.I2CBurstWrite(device, bytes);
  return status;
}

// A 12-bit code in the converter's 12-bit form, else the code's top 8 bits.
TarvoStatus SendGainCode(Micro& micro, std::uint8_t select, std::int32_t v, std::int32_t bits) {
  if (bits == 12) {
    return SendConverter(micro, kAmplitudeDevice, select, DacCodeBytes(v));
  }
  return SendConverter(micro, kAmplitudeDevice, select, DacCodeBytesLeftAligned(v));
}

// The gain the converters are given: the calibrated code when the head has a
// calibration, else the caller's value.
std::int32_t GainCode(const Micro& micro, const AcqData& s) {
  std::int32_t g = s.Gain;
  if (s.EMGainAvailable != 0) {
    const std::int32_t d = micro.EMGainToDac(s, s.Gain);
    // EMGainToDac reports errors as negative numbers; these and codes too large for the converter
    // become 0, which the gain writers treat as gain off or code 0.
    g = d >= 0 && d <= LargestCode(s.GainDAC) ? d : 0;
  }
  return g;
}

}  // namespace

// Evaluates c1 / ln(ln(gain) / c0) - c2 + (t + 50) * c3 and rounds it. With c = {1, 1000, 100, 2},
// gain 100 at 20 degrees gives 654.8 - 100 + 140 = 694.8, so code 695. A negative result may be an
// error: speed, gain and calibration are checked in that order, and the first failure decides
// which one is returned.
std::int32_t Micro::EMGainToDac(const AcqData& s, std::int32_t gain) const {
  const double t =
      s.Temperature == kCoolerOff ? kRoomTemperature : static_cast<double>(s.Temperature);
  if (s.HSSpeedIndex < 0 || s.HSSpeedIndex >= kCalibratedSpeeds) return kNoSpeed;
  if (gain < 1) return kNoGain;
  const auto& c = s.SpeedCalibration[static_cast<std::size_t>(s.HSSpeedIndex)];
  // Written as a negated comparison so that a NaN coefficient is refused along with zero and
  // negative ones.
  if (!(c[0] > 0.0f)) return kNoCalibration;
  double v = 0.0;
  // Gain 1 has ln(1) = 0, for which the outer logarithm has no finite value; it is given code 0
  // directly, without the temperature term.
  if (gain != 1) {
    const auto part = static_cast<float>(
        double{c[1]} / std::log(std::log(static_cast<double>(gain)) / c[0]) - double{c[2]});
    v = double{part} + (t + kTemperatureBase) * double{c[3]};
  }
  const double code = std::trunc(v + 0.5);
  // When ln(gain) equals c0 the division is by zero, and converting an infinite or too large
  // double to an integer is undefined, so the range is checked before the cast.
  if (!std::isfinite(code) || code < std::numeric_limits<std::int32_t>::min() ||
      code > std::numeric_limits<std::int32_t>::max()) {
    return kNoCalibration;
  }
  return static_cast<std::int32_t>(code);
}

// The inverse of EMGainToDac, with the temperature shift cut to a whole code first. With the
// coefficients {1, 1000, 100, 2} at 20 degrees, code 695 gives 1000 / (695 - 140 + 100) = 1.527,
// and the double exponential of that is 99.8, rounded back to gain 100.
std::int32_t Micro::EMDacToGain(const AcqData& s, std::int32_t code) const {
  const double t =
      s.Temperature == kCoolerOff ? kRoomTemperature : static_cast<double>(s.Temperature);
  if (s.HSSpeedIndex < 0 || s.HSSpeedIndex >= kCalibratedSpeeds) return kNoSpeed;
  const auto& c = s.SpeedCalibration[static_cast<std::size_t>(s.HSSpeedIndex)];
  if (!(c[0] > 0.0f)) return kNoCalibration;
  const double shift = std::trunc((t + kTemperatureBase) * double{c[3]});
  const double gain = std::trunc(
      std::exp(double{c[0]} * std::exp(double{c[1]} / (code - shift + double{c[2]}))) + 0.5);
  if (!std::isfinite(gain) || gain > std::numeric_limits<std::int32_t>::max()) {
    return kNoCalibration;
  }
  return static_cast<std::int32_t>(gain);
}

// Routes the gain by head family. A set UsbModelTypeFlag takes precedence over the description,
// and heads outside the three named families get their clock voltage set before the gain. The
// status returned is that of the gain write.
TarvoStatus Micro::SetEMCCDGain(const AcqData& s) {
  const std::int32_t g = GainCode(*this, s);
  if (UsbModelTypeFlag != 0) return SetUsbGaterGain(g);
  const std::string& d = identity.Description;
  const bool galeth = DescriptionIsGaleth(d);
  const bool dexbox = DescriptionIsDexbox(d);
  if (!galeth && !dexbox && !DescriptionIsUsbPryzm(d)) SetEMClockVoltage(s);
  if (galeth) return SetGalethEMGain(g, s);
  if (dexbox) return SetDexboxEMGain(g, s.GainDAC);
  return SetEMGainDac(g, s.GainDAC);
}

TarvoStatus Micro::SetGalethEMGain(std::int32_t gain, const AcqData& s) {
  const std::int32_t g = std::clamp(gain, 0, kLargestGalethGain);
  std::int32_t code = 0;
  if (g != 0) {
    const auto entry = SelectedCalibration(s);
    if (!entry) return WriteGalethEMDac(0);
    const double lo = entry->Of(entry->Channel->ChMin);
    const double hi = entry->Of(entry->Channel->ChMax);
    // Gains 1 to 255 are spread evenly from `lo` to `hi`. With 1000 and 3540, gain 1 gives 1000,
    // gain 128 gives 2270 and gain 255 gives 3540. Gain 0 lies outside this line and sends code 0.
    code = static_cast<std::int32_t>(std::trunc((g - 1) * (1.0 / 254.0) * (hi - lo) + lo));
  }
  return WriteGalethEMDac(code);
}

TarvoStatus Micro::WriteGalethEMDac(std::int32_t code) {
  return SendConverter(*this, kAmplitudeDevice, 1, DacCodeBytes(code));
}

namespace {

// Output off for gain 0, else on (once) and the inverted code.
TarvoStatus SetGainWithOutput(Micro& micro, bool& outputOn, std::uint8_t s1, std::uint8_t s2,
                              std::int32_t g, std::int32_t bits) {
  if (g == 0) {
    outputOn = false;
    return SendConverter(micro, kAmplitudeDevice, s1, DacCodeBytes(0));
  }
  if (!outputOn) {
    const TarvoStatus on = SendConverter(micro, kAmplitudeDevice, s1, kDacFullScale);
    if (!Ok(on)) return on;
    // Recorded only after the full-scale write succeeded, so a failed switch-on is tried again at
    // the next call.
    outputOn = true;
  }
  // The code falls as the gain rises: with 12 bits, gain 1 sends 4094 and gain 4095 sends 0.
  return SendGainCode(micro, s2, LargestCode(bits) - g, bits);
}

}  // namespace

TarvoStatus Micro::SetDexboxEMGain(std::int32_t gain, std::int32_t bits) {
  return SetGainWithOutput(*this, em.DexboxOutputOn, 0x0C, 0x04, gain, bits);
}

// Same sequence as for the Dexbox, but with its own output flag, and with converter channels that
// depend on whether the head has the I2C sequencer.
TarvoStatus Micro::SetEMGainDac(std::int32_t gain, std::int32_t bits) {
  const bool sequencer = identity.I2CSequencerFlag != 0;
  return SetGainWithOutput(*this, em.OutputOn, sequencer ? 0x0C : 0x03, sequencer ? 0x04 : 0x01,
                           gain, bits);
}

TarvoStatus Micro::SetEMClockVoltage(const AcqData& s) {
  std::int32_t g = GainCode(*this, s);
  const std::int32_t largest = LargestCode(s.GainDAC);
  // Before version 6, channel 2 carries the baseline offset. It is sent ahead of the compensation
  // test below, so it goes out even when compensation is off.
  if (s.EPROMVersion < 6) {
    const std::int32_t adjust = s.BaselineOffsetAdjust;
    DacWord word = DacCodeBytesLeftAligned(adjust);
    word[1] |= 0x0F;  // the unused low bits are sent set
    SendConverter(*this, kVoltageDevice, 2, word);
  }
  if (!(s.EPROMVersion > 2 && s.EMClockCompensation != 0)) return ST_SUCCESS;
  if (s.KolmMode == 0 && s.OutputAmplifier != 0) g = 0;

  const auto entry = SelectedCalibration(s);
  if (!entry) return ST_SUCCESS;
  const ADChannel& ch = *entry->Channel;
  const bool normal = s.OutputAmplifier == 0;
  // The channel keeps the head's high-resolution ranges and offsets swapped.
  const float n = static_cast<float>(entry->Of(normal ? ch.ChNormal : ch.ChHRRange));
  const float lo = static_cast<float>(entry->Of(ch.ChMin));
  const float hi = static_cast<float>(entry->Of(ch.ChMax));
  const float r = static_cast<float>(entry->Of(normal ? ch.ChRange : ch.ChHROffset));
  for (float value : {n, lo, hi, r}) {
    // A table value of 0 or -1 leaves the clock voltage as it is; this also keeps `r` from being a
    // zero divisor below.
    if (value == 0.0f || value == -1.0f) return ST_SUCCESS;
  }
  const std::int32_t b = s.EPROMVersion > 11 && ch.BitDepth == 16 ? s.Baseline16 : s.Baseline;
  const float full = s.EPROMVersion < 6 ? 255.0f : 4095.0f;
  const float base = static_cast<float>(b);
  const float vlo = full - (lo - base) * full / r;
  const float vhi = full - (hi - base) * full / r;
  // Gain 1 maps to `vlo` and gain `largest` to `vhi`. With full 4095, base 100, r 4095, lo 1100
  // and hi 2100, these are 3095 and 2095. A `largest` of 1 would divide by zero, so the step is
  // then 0.
  const float step = largest > 1 ? (vhi - vlo) / static_cast<float>(largest - 1) : 0.0f;
  const float v =
      g == 0 ? full - (n - base) * full / r : static_cast<float>(g) * step + (vlo - step);
  // The magnitude is rounded and the sign dropped: -12.4 becomes 12. From version 6 on the sign is
  // expressed by the channel chosen below.
  const double rounded = v >= 0.0f ? std::trunc(double{v} + 0.5) : std::trunc(0.5 - double{v});
  const auto code = static_cast<std::int32_t>(std::clamp(rounded, 0.0, double{full}));

  if (s.EPROMVersion >= 6) {
    const std::uint8_t off = v < 0.0f ? 1 : 2;
    const std::uint8_t on = v < 0.0f ? 2 : 1;
    // The channel for the other sign is zeroed first, so a code left there by an earlier call does
    // not stay beside the new one. For -12.4, channel 1 gets 0 and then channel 2 gets 12.
    SendConverter(*this, kVoltageDevice, off, DacCodeBytes(0));
    return SendConverter(*this, kVoltageDevice, on, DacCodeBytes(code));
  }
  return SendConverter(*this, kVoltageDevice, 1, DacCodeBytesLeftAligned(code));
}

}  // namespace tarvo
