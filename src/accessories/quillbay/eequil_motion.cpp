// The record's motion operations: programming a move on the motor controller,
// the busy bits of the two motor groups, and the change of the bus that carries
// the spectrograph.
#include <algorithm>
#include <array>

#include "accessories/quillbay/eequil_data.h"
#include "accessories/quillbay/quillbay_ramp.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/quillbay/quillbay_waits.h"
#include "platform/clock.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr std::uint32_t kBusyPollMs = 10;
constexpr std::int32_t kLargest24 = 0xFFFFFF;

bool InSecondGroup(int axis) {
  return axis == kInputSlit || axis == kFlipperMirror || axis == kOutputSlit;
}

}  // namespace

bool quillbay::WaitUntilIdle(EEQuilData& record, int axis) {
  const MoveDeadline deadline;
  while (record.IsBusy(axis) != 0) {
    if (deadline.Expired()) return false;
  }
  return true;
}

int EEQuilData::IsBusy(int axis) {
  const std::uint8_t reg = AdapterFlag == 1 ? status::kBusyViaAdapter : status::kBusy;
  const std::uint8_t mask =
      InSecondGroup(axis) ? status::kSecondGroupBusy : status::kFirstGroupBusy;
  const std::array<std::uint8_t, 1> select = {reg};
  I2CBurstWrite(kStatusDevice, select);
  std::uint8_t bits = mask;
  const TarvoStatus read = I2CRead(kStatusDevice, reg, bits);
  platform::SleepMs(kBusyPollMs);
  if (read != ST_SUCCESS) return -1;
  return (bits & mask) != 0 ? 1 : 0;
}

// The controller takes three-byte parameters; values outside them are held at
// its limits.
void EEQuilData::Write24(std::uint8_t address, std::int32_t value, std::uint8_t firstRegister) {
  const std::int32_t held = std::clamp(value, 0, kLargest24);
  for (int i = 0; i < 3; ++i) {
    I2CWrite(address, static_cast<std::uint8_t>(firstRegister + i),
             static_cast<std::uint8_t>(held >> (8 * i)));
  }
}

// A double-step move of an odd count makes its odd step first as a single
// unit. A wait for the motor group that gives up, or a first unit that was not
// started, ends the move before its start command: the answer is then that of
// the failure, never the start of a move of the wrong length.
std::int32_t EEQuilData::MoveMotor(std::uint8_t address, std::int32_t count,
                                   std::int32_t shortestDelay, std::int32_t startDelay,
                                   std::int32_t delayChange, bool doubleStep, bool direction,
                                   int axis, std::int32_t& ramp, std::int32_t& constantSteps,
                                   int homingMode) {
  if (count < 1 || !IsAxis(axis)) return 0;
  const AxisCommands& codes = kAxisCommands[static_cast<std::size_t>(axis)];
  std::int32_t units = count;
  if (!WaitUntilIdle(*this, axis)) return ST_HARDWARE_ERROR;
  if (doubleStep && count % 2 != 0) {
    const std::int32_t first = MoveMotor(address, 1, shortestDelay, startDelay, delayChange, false,
                                         direction, axis, ramp, constantSteps, homingMode);
    if (count == 1 || first != ST_SUCCESS) return first;
    if (!WaitUntilIdle(*this, axis)) return ST_HARDWARE_ERROR;
    units = count - 1;
  }
  I2CWrite(address, codes.First, 0);
  if (axis == kWavelengthDrive && homingMode >= 1 && homingMode <= command::kLastHomingMode) {
    I2CWrite(kMotorController, static_cast<std::uint8_t>(command::kHomingModeBase + 2 * homingMode),
             0);
  }
  if (direction) I2CWrite(address, codes.Direction, 0);
  if (doubleStep) units /= 2;
  if ((axis == kWavelengthDrive) == doubleStep) I2CWrite(address, codes.StepMode, 0);
  const RampPlan plan = PlanRamp(units, shortestDelay, startDelay, delayChange);
  I2CWrite(address, static_cast<std::uint8_t>(codes.MoveType + plan.MoveTypeOffset), 0);
  const std::uint8_t base = codes.ParameterBase;
  Write24(address, plan.StartDelay, static_cast<std::uint8_t>(base + parameter::kStartDelay));
  Write24(address, plan.DelayChange - kSmallestDelayChange,
          static_cast<std::uint8_t>(base + parameter::kDelayChange));
  Write24(address, plan.Ramp - 1, static_cast<std::uint8_t>(base + parameter::kRampSteps));
  Write24(address, plan.ConstantSteps, static_cast<std::uint8_t>(base + parameter::kConstantSteps));
  ramp = plan.Ramp;
  constantSteps = plan.ConstantSteps;
  return I2CWrite(address, codes.Start, 0);
}

// The status device is told when the adapter takes over the bus or gives it
// back, through the bus in use before the change.
void EEQuilData::SetI2CInterface(TI2CInterface* i2c, std::uint8_t adapterFlag) {
  if (AdapterFlag == 1 && adapterFlag == 0) {
    const std::array<std::uint8_t, 2> cameraBus = {status::kInterfaceSelect, status::kCameraBus};
    I2CBurstWrite(kStatusDevice, cameraBus);
  } else if (AdapterFlag == 0 && adapterFlag != 0) {
    const std::array<std::uint8_t, 2> adapterBus = {status::kInterfaceSelect, status::kAdapterBus};
    I2CBurstWrite(kStatusDevice, adapterBus);
  }
  I2C = i2c;
  AdapterFlag = adapterFlag;
}

}  // namespace tarvo::accessories
