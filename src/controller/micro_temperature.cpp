// The cooler and the temperature: set points, readings and the ramp, for heads
// cooled by the controller program and for heads with the I2C sequencer.
#include <cmath>
#include <optional>
#include <string_view>

#include "controller/cooler_conversions.h"
#include "controller/cooler_ramp.h"
#include "controller/micro.h"
#include "device/camera_description.h"
#include "device/head_registers.h"
#include "head/head_models.h"
#include "platform/text.h"

namespace tarvo {
namespace {

using namespace host_command;

// The controller program's DAC code that switches its cooler off.
constexpr std::uint32_t kControllerCoolerOffCode = 999;
// Readings of 256 and more are not readings.
constexpr std::uint32_t kControllerReadings = 256;
// The band around the set point, in whole degrees, that counts as stable.
constexpr std::int64_t kStableBelow = -2;
constexpr std::int64_t kStableAbove = 3;
// The second value that the device's cooler set-point slot is given.
constexpr std::int32_t kCoolerSetPointSecondValue = -20;

bool InRange(const Micro::Temperature& cooler, std::int32_t celsius) {
  return celsius >= cooler.Min && celsius <= cooler.Max;
}

// ---- Heads cooled by the controller program ---------------------------------

TarvoStatus SetControllerTemperature(Micro& micro, std::int32_t celsius) {
  micro.temperature.SetPoint = celsius;
  std::uint32_t code = kControllerCoolerOffCode;
  if (celsius != kCoolerOff) {
    if (!InRange(micro.temperature, celsius)) return ST_TEMP_OUT_OF_RANGE;
    code = static_cast<std::uint32_t>(
        ControllerDacCode(celsius, micro.temperature.Max, micro.temperature.Min));
  }
  HostWords reply{};
  return micro.SendHostCommand({kSetTemperature, code, 0, 0}, reply);
}

TarvoStatus GetControllerTemperature(Micro& micro, float& celsius) {
  HostWords reply{};
  if (micro.SendHostCommand({kGetTemperature, 0, 0, 0}, reply) != ST_SUCCESS ||
      reply[1] >= kControllerReadings) {
    celsius = kNoTemperatureReading;
    return ST_TEMP_OFF;
  }
  celsius = ControllerTemperature(reply[1], micro.temperature.Max, micro.temperature.Min);
  const auto fromSetPoint =
      static_cast<std::int64_t>(std::trunc(double{celsius} - micro.temperature.SetPoint));
  const bool stable = fromSetPoint >= kStableBelow && fromSetPoint <= kStableAbove;
  return stable ? ST_TEMP_STABILIZED : ST_TEMP_NOT_REACHED;
}

// ---- Heads with the I2C sequencer -------------------------------------------

SequencerCoolerFamily CoolerFamily(const Micro& micro) {
  return DescriptionIsDexbox(micro.identity.Description) ? SequencerCoolerFamily::kDexbox
                                                         : SequencerCoolerFamily::kStandard;
}

// The XR4 head's cooler must be moved a few degrees at a time.
bool HasRampedCooler(const Micro& micro) { return HeadModelIsXR4(micro.identity.HeadModel); }

// The sensor's converter settles on the first read; the second one counts.
std::optional<float> ReadHeadTemperature(Micro& micro) {
  std::uint8_t reading = 0;
  micro.I2CRead(head::kCoolerDevice, head::kCoolerDacRegister, reading);
  if (micro.I2CRead(head::kCoolerDevice, head::kCoolerDacRegister, reading) != ST_SUCCESS) {
    return std::nullopt;
  }
  return SequencerTemperature(CoolerFamily(micro), reading, micro.temperature.Offset);
}

// A failed reading is a hardware error, never the monitor's status of an
// earlier good one.
TarvoStatus GetHeadTemperature(Micro& micro, float& celsius) {
  const std::optional<float> reading = ReadHeadTemperature(micro);
  celsius = reading.value_or(kNoTemperatureReading);
  if (!reading) return ST_HARDWARE_ERROR;
  return static_cast<TarvoStatus>(micro.temperature.Status);
}

// An XR4 head steps from where it is, so without a reading it is not touched.
// Switching off is not a step: a head at or above its idle temperature is
// switched off at once, and its set point becomes kCoolerOff.
TarvoStatus SetHeadTemperature(Micro& micro, std::int32_t celsius) {
  Micro::Temperature& cooler = micro.temperature;
  std::int32_t target = celsius;
  std::int32_t setPoint = celsius;
  if (HasRampedCooler(micro)) {
    const std::optional<float> current = ReadHeadTemperature(micro);
    if (!current) return ST_HARDWARE_ERROR;
    target = RampTarget(celsius, *current, cooler.IdleTemperature);
    if (target != kCoolerOff) setPoint = RampStep(target, *current, cooler.StepLimit);
  }
  cooler.SetPoint = setPoint;
  std::uint8_t code = 0;
  if (target != kCoolerOff) {
    if (!InRange(cooler, target)) return ST_TEMP_OUT_OF_RANGE;
    code = SequencerDacCode(CoolerFamily(micro), setPoint, cooler.Offset);
  }
  const TarvoStatus written = micro.I2CWrite(head::kCoolerDevice, head::kCoolerDacRegister, code);
  micro.device().SetCoolerSetPoint(setPoint, kCoolerSetPointSecondValue);
  return written;
}

}  // namespace

TarvoStatus Micro::SetTemperatureRange(std::int32_t maximum, std::int32_t minimum) {
  temperature.Max = maximum;
  temperature.Min = minimum;
  return ST_SUCCESS;
}

TarvoStatus Micro::SetTemperature(std::int32_t celsius) {
  return identity.I2CSequencerFlag != 0 ? SetHeadTemperature(*this, celsius)
                                        : SetControllerTemperature(*this, celsius);
}

TarvoStatus Micro::GetTemperature(float& celsius) {
  return identity.I2CSequencerFlag != 0 ? GetHeadTemperature(*this, celsius)
                                        : GetControllerTemperature(*this, celsius);
}

void Micro::SetTemperatureOffset(std::int32_t offset) {
  temperature.Offset = static_cast<std::int8_t>(static_cast<std::uint8_t>(offset & 0xFF));
}

void Micro::SetCoolerLimits(std::int32_t rate, std::int32_t idleCelsius) {
  temperature.StepLimit = ValidRampRate(rate);
  temperature.IdleTemperature = idleCelsius;
}

// The idle temperature is where the controller lets the head warm to when the
// cooler ramps down; outside the settable range 0 degrees is used for it.
void Micro::SetCoolerRamp(std::int32_t rate, std::int32_t idleCelsius) {
  SetCoolerLimits(rate, idleCelsius);
  const std::int32_t idleCode = ControllerDacCode(
      InRange(temperature, idleCelsius) ? idleCelsius : 0, temperature.Max, temperature.Min);
  HostWords reply{};
  SendHostCommand(
      {kCoolerRamp, CoolerRampWord(temperature.StepLimit), static_cast<std::uint32_t>(idleCode), 0},
      reply);
}

}  // namespace tarvo
