#include "api/intensified_head_program.h"

#include <cstddef>
#include <utility>

#include "controller/intensifier_registers.h"
#include "controller/internal_ddg.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

using namespace intensifier;

constexpr double kRowShiftSeconds = 1.6e-5;  // per row of a full vertical binning

// The settings' register-1 codes, in the order DDGChannelCodes holds them.
enum ChannelCode : std::size_t { kT0 = 0, kDelay = 1, kEnd = 2, kStart = 3 };

// Integrate-on-chip: the generator's pulse period counts 4 us in 16 bits, and
// the gate with its 100 ns reset fills at most 0.909 of a period.
constexpr double kPeriodStepSeconds = 4e-6;
constexpr std::int64_t kLongestPeriod = 65535;
constexpr std::int64_t kShortestPeriod = 2;
constexpr float kHighestIocFrequency = 50000.0f;
constexpr float kHighestColvaneIocFrequency = 5000.0f;
constexpr double kPulseDuty = 0.909;
constexpr double kPulseResetSeconds = 1e-7;
// The rounded steps of the pulse limit: 25 ps for delay and width, 16 ns for t0.
constexpr double kT0StepsPerNs = 0.0625;
constexpr double kDelayStepSeconds = 2.5e-11;
constexpr double kT0StepSeconds = 1.6e-8;

std::int64_t Rounded(double value) { return TruncatedSteps(value + 0.5); }

std::uint8_t ByteOf(std::int64_t value, int byte) {
  return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * byte));
}

// The frequency at which the gate of t0, delay and width still fits a pulse.
float PulseLimit(const AcqData& acq) {
  const double delay =
      static_cast<double>(Rounded(kStepsPerPs * acq.DDGTimes[1])) * kDelayStepSeconds;
  const double width =
      static_cast<double>(Rounded(kStepsPerPs * acq.DDGTimes[2])) * kDelayStepSeconds;
  const double t0 = static_cast<double>(Rounded(kT0StepsPerNs * acq.DDGTimes[0])) * kT0StepSeconds;
  const double gate = delay + width >= t0 ? delay + width : t0;
  return static_cast<float>(kPulseDuty / (gate + kPulseResetSeconds));
}

void WriteTimes(Micro& micro, const AcqData& acq) {
  const std::int32_t device = acq.DDGI2CAddress;
  const auto& codes = acq.DDGChannelCodes;
  const double t0 = acq.DDGTimes[0];
  const double delay = acq.DDGTimes[1];
  const double width = acq.DDGTimes[2];
  const std::pair<std::uint8_t, std::int64_t> values[] = {
      {codes[kT0], TruncatedSteps(kStepsPerNs * t0)},
      {codes[kDelay], TruncatedSteps(kStepsPerPs * delay)},
      {codes[kEnd], TruncatedSteps(kStepsPerPs * (delay + width))},
  };
  for (const auto& [code, value] : values) {
    micro.I2CWrite(device, kDelayGeneratorSelect, code);
    WriteDelayGeneratorValue(micro, device, value);
  }
  micro.I2CWrite(device, kDelayGeneratorSelect, codes[kStart]);
  micro.I2CWrite(device, kDelayGeneratorCommit, 0);
}

// The exposure the head integrates: without the shutter's closing time, or in
// full vertical binning without the shift of the rows.
double IntegratedExposure(const AcqData& acq, double exposure) {
  if (acq.ReadMode != read_mode::kFullVerticalBinning) return exposure - acq.Shutter.ClosingTime();
  return exposure - acq.DetectorHeight * kRowShiftSeconds;
}

void WritePulseTrain(Micro& micro, const IocPulseTrain& train, std::int32_t device) {
  const std::int64_t lastPulse = train.pulses - 1;
  micro.I2CWrite(device, kIocPulsesLow, ByteOf(lastPulse, 0));
  micro.I2CWrite(device, kIocPulsesHigh, ByteOf(lastPulse, 1));
  micro.I2CWrite(device, kIocPeriodLow, ByteOf(train.period, 0));
  micro.I2CWrite(device, kIocPeriodHigh, ByteOf(train.period, 1));
}

}  // namespace

Micro::GateBlock IntensifierGateBlock(const AcqData& acq) {
  Micro::GateBlock block{};
  switch (acq.GateMode) {
    case 1:
      block[6] = kOn;
      break;
    case 2:
      block[7] = kOn;
      break;
    case 3:
      block[6] = block[7] = kOn;
      break;
    case 4:
      block[4] = kOn;
      break;
    case 5:
      block[3] = kOn;
      break;
    default:
      break;
  }
  if (acq.DDGColvane != 0) block[kMcpGatingRegister] = kOn;
  return block;
}

// The limits apply in this order, so the pulse limit wins over the lowest
// frequency (an exposure shorter than one pulse gets one pulse or none).
IocPulseTrain PlanIocPulseTrain(const AcqData& acq, double exposure) {
  const float highest = acq.DDGColvane != 0 ? kHighestColvaneIocFrequency : kHighestIocFrequency;
  const auto lowest = static_cast<float>(1.0 / exposure);
  const float pulseLimit = PulseLimit(acq);
  auto f = static_cast<float>(acq.DDGIOCFrequency);
  if (f < lowest) f = lowest;
  if (f > highest) f = highest;
  if (f > pulseLimit) f = pulseLimit;

  std::int64_t period = Rounded(1.0 / f / kPeriodStepSeconds);
  if (period > kLongestPeriod) {
    period = kLongestPeriod;
    f = static_cast<float>((1.0 / kPeriodStepSeconds) / static_cast<double>(kLongestPeriod));
  } else if (period < kShortestPeriod) {
    period = kShortestPeriod;
    f = static_cast<float>((1.0 / kPeriodStepSeconds) * 0.5);
  }
  IocPulseTrain train;
  train.period = static_cast<std::int32_t>(period);
  train.pulses = Rounded(exposure * f);
  train.frequency = f;
  return train;
}

void ProgramIntensifiedHead(Micro& micro, AcqData& acq, const std::function<double()>& exposure) {
  micro.SetGain(acq.Gain);
  micro.SetGateRegisters(IntensifierGateBlock(acq));
  const std::int32_t device = acq.DDGI2CAddress;
  micro.I2CWrite(device, kDelayGeneratorSelect,
                 acq.TriggerMode == 0 ? kInternalTriggerCode : kExternalTriggerCode);
  micro.I2CWrite(device, kDelayGeneratorCommit, 0);
  if (acq.GateMode != operation::kGated) return;

  WriteTimes(micro, acq);
  const bool ioc = acq.DDGIOC != 0;
  if (ioc) {
    const IocPulseTrain train = PlanIocPulseTrain(acq, IntegratedExposure(acq, exposure()));
    acq.DDGIOCFrequency = train.frequency;
    WritePulseTrain(micro, train, device);
  }
  // Which of the gate's final registers is cleared depends on whether the
  // pulse train or the trigger opens the gate.
  const bool clearGate = ioc ? acq.TriggerMode == 1 : acq.TriggerMode == 0;
  micro.I2CWrite(device, clearGate ? kGateClearRegister : kGateSetRegister, 0);
}

}  // namespace tarvo
