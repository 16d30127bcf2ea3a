// Motor moves, sensor searches and the wavelength drive's limit switches.
//
// A first-generation move is a train of step pulses on the port's step line,
// timed by the controller program; each pulse moves the drive two positions
// with the port's half-step line set, one without. A second-generation move is
// one run of the stepper controller, which may end early at the sensor edge
// that its limit selector names.
#include "accessories/zpt/zpt_control.h"
#include "accessories/zpt/zpt_stepper.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;

using namespace zpt_stepper;

constexpr std::array<std::uint8_t, 2> kSelectorClearRegisters{0x24, 0x10};
constexpr std::int32_t kStepsAwayFromLimit = 20000;
constexpr float kPollPauseMs = 10.0f;

}  // namespace

// The two generations read mode differently: MoveTimed takes any value but 0 as a constant pace,
// while MoveStepper passes it on as the limit selector, where 0 means none.
std::int32_t ZPTControl::MoveMotor(Motor motor, std::int32_t steps, std::int32_t mode) {
  return Stepper() ? MoveStepper(motor, steps, mode) : MoveTimed(motor, steps, mode);
}

std::int32_t ZPTControl::MoveTimed(Motor motor, std::int32_t steps, std::int32_t mode) {
  Port& port = PortOf(motor);
  port.Out[kStepLine] = 0;
  const std::uint8_t base = motor == Motor::kAperture ? 0x40 : 0x80;
  const auto low = static_cast<std::uint8_t>(port.Bits() + base);
  const auto high = static_cast<std::uint8_t>(low + 1);
  if (steps < 1) return kDone;
  const std::array<std::uint8_t, 1> first{low};
  TarvoStatus status = controller_.AccessoryI2CBurstWrite(expanderAddress_, first);
  if (status == ST_SUCCESS) {
    controller_.DelayMs(1.0f);
    if (mode != 0) {
      const std::array<std::uint8_t, 2> pulse{low, high};
      // Each repetition writes one of the two bytes in turn, so 3 steps need 6 writes.
      status = controller_.ZPTTimedTransfer(expanderAddress_, record_.PulseDelay, pulse, 2 * steps);
    } else {
      const std::int32_t start =
          motor == Motor::kWavelength ? record_.MinDummies : record_.MinApertureDummies;
      status = controller_.ZPTTimedMove(expanderAddress_, steps, start, 50, 1, low, high);
    }
  }
  return status == ST_SUCCESS ? kDone : kFailed;
}

// A move of no steps has nothing to do, and is no failure.
std::int32_t ZPTControl::MoveStepper(Motor motor, std::int32_t steps, std::int32_t mode) {
  if (steps < 1) return kDone;
  const Port& port = PortOf(motor);
  const SpeedSet& speeds = SpeedsOf(motor);
  StepperMove move;
  move.device = expanderAddress_;
  move.steps = steps;
  move.min = speeds.min;
  move.max = speeds.max;
  move.delta = speeds.delta;
  // Direction and stepping come from the port's output image, so they must be set before the move.
  // Nothing here waits for the motor to stop; StepperSearch and LeaveLimit do that themselves.
  move.halfStep = port.Out[kHalfStep] != 0;
  move.up = port.Out[kDirection] != 0;
  move.motor = motor == Motor::kAperture ? kApertureMotor : kWaveMotor;
  move.limitSelector = mode;
  StepperMoveResult result;
  return controller_.ZPTMove(move, result) == ST_SUCCESS ? kDone : kFailed;
}

std::int32_t ZPTControl::SearchSensor(std::int32_t step, int phase, std::int32_t distance,
                                      Motor motor) {
  // A step below 1 would never add to the distance moved, and the loop below would not end.
  if (phase < 1 || phase > 4 || step < 1) return kFailed;
  const int sensor = phase <= 2 ? 1 : 2;
  // Phases 2 and 4 wait for level 1, out of the hole, and phases 1 and 3 for level 0. SensorFix
  // reverses this for the aperture's wide-hole sensor alone.
  std::uint8_t wanted = phase % 2 == 0 ? 1 : 0;
  if (record_.SensorFix != 0 && motor == Motor::kAperture && sensor == 1) wanted ^= 1u;
  // The loop counts pulses, the distance counts positions. With the half-step line set a pulse
  // covers two positions, so 4800 becomes 2400.
  if (PortOf(motor).Out[kHalfStep] == 1) distance /= 2;
  std::uint8_t level = 0;
  if (ReadSensor(sensor, level, motor) != kDone) return kFailed;
  if (level == wanted) return kDone;
  for (std::int32_t moved = 0;;) {
    if (MoveMotor(motor, step, 1) != kDone) return kFailed;
    moved += step;
    // The distance is checked before the sensor: at step 1 and distance 60, the 60th step ends the
    // search without another reading.
    if (moved >= distance) return kOutOfRange;
    if (ReadSensor(sensor, level, motor) != kDone) return kFailed;
    if (level == wanted) return kDone;
  }
}

std::int32_t ZPTControl::FirstMoveSearch(Motor motor, std::int32_t step) {
  // The coarse step only has to land in the hole; single steps then fix its edge to one pulse. A
  // search that ran its full distance also comes back as kFailed.
  if (SearchSensor(step, zpt_search::kIntoNarrowHole, motor) != kDone ||
      SearchSensor(1, zpt_search::kOutOfNarrowHole, motor) != kDone) {
    return kFailed;
  }
  return kDone;
}

bool ZPTControl::WaitUntilIdle(std::int32_t stepperMotor) {
  for (int poll = 0; poll < kIdlePolls; ++poll) {
    // An unreadable status, -1, counts as not idle and is polled again.
    if (controller_.ZPTMotorBusy(stepperMotor) == 0) return true;
    controller_.DelayMs(kPollPauseMs);
  }
  return false;
}

bool ZPTControl::WaitUntilBothIdle() {
  for (int poll = 0; poll < kIdlePolls; ++poll) {
    if (controller_.ZPTMotorBusy(kWaveMotor) == 0 &&
        controller_.ZPTMotorBusy(kApertureMotor) == 0) {
      return true;
    }
    controller_.DelayMs(kPollPauseMs);
  }
  return false;
}

std::int32_t ZPTControl::StepperSearch(Motor motor, int mode, const HomingParameters& h, int first,
                                       bool halfStep, bool up, int bit, int level) {
  // Four consecutive homing parameters describe a search: distance, start delay, shortest delay
  // and change of delay per ramp step.
  const auto at = [&](std::size_t offset) { return h[static_cast<std::size_t>(first) + offset]; };
  StepperSearchArgs args;
  args.mode = mode;
  args.steps = at(0);
  args.max = at(1);
  args.min = at(2);
  args.delta = at(3);
  args.halfStep = halfStep;
  args.up = up;
  args.bit = bit;
  args.level = level;
  return StepperSearch(motor, args);
}

std::int32_t ZPTControl::FindNarrowHoleEdgeStepper(Motor motor, const HomingParameters& h,
                                                   bool halfStep) {
  // Each stage starts where the last one ended, and the first failure stops the chain. Bit 0 reads
  // 0 inside the wide hole, while bit 1 reads 0 outside the narrow hole and 1 inside it, hence the
  // levels passed.
  if (MoveMotor(motor, h[kHole1IntoDist], 0) != kDone ||
      StepperSearch(motor, 2, h, kHole1EdgeDist, halfStep, true, 0, 0) != kDone ||
      StepperSearch(motor, 3, h, kHole2FindDist, false, true, 1, 0) != kDone ||
      MoveMotor(motor, h[kHole2IntoDist], 0) != kDone ||
      StepperSearch(motor, 4, h, kHole2EdgeDist, false, true, 1, 1) != kDone) {
    return kFailed;
  }
  return kDone;
}

// Moves while the sensor shows `level`; the stepper controller ends the move at
// the sensor's edge. -1 when the edge was not reached, 2 or 3 when the
// wavelength drive stands at its upper or lower limit.
std::int32_t ZPTControl::StepperSearch(Motor motor, const StepperSearchArgs& args) {
  const std::uint8_t statusRegister = motor == Motor::kAperture ? kApertureStatus : kWaveStatus;
  const auto mask = static_cast<std::uint8_t>(1u << args.bit);
  const auto wanted = static_cast<std::uint8_t>(args.level << args.bit);
  const PortId id = motor == Motor::kAperture ? PortId::k1 : PortId::k2;
  const bool wave = motor == Motor::kWavelength;
  std::uint8_t status = 0;
  if (!WaitUntilBothIdle() || WritePort(id) != kDone) return kFailed;
  if (record_.ReadByte(kStatusDevice, statusRegister, status) != ST_SUCCESS) return kFailed;
  Port& port = PortOf(motor);
  port.Out[kHalfStep] = args.halfStep ? 1 : 0;
  port.Out[kDirection] = args.up ? 1 : 0;
  SpeedsOf(motor) = {args.min, args.max, args.delta};
  std::int32_t result = -1;
  // A sensor that already shows the other level needs no move and gives 0. A wavelength drive at a
  // limit is not moved either.
  if ((status & mask) == wanted) {
    if (wave && (status & kUpperLimitBit) != 0) {
      result = 2;
    } else if (wave && (status & kLowerLimitBit) != 0) {
      result = 3;
    } else {
      const std::int32_t moved = MoveMotor(motor, args.steps, args.mode);
      SpeedsOf(motor) = RecordSpeeds(motor);
      if (moved != kDone) return kFailed;
    }
  } else {
    result = 0;
  }
  if (!WaitUntilBothIdle() || WritePort(id) != kDone) return kFailed;
  if (record_.ReadByte(kStatusDevice, statusRegister, status) != ST_SUCCESS) return kFailed;
  // The status was read again after the drives came to rest: a changed level turns -1 into 0, and
  // a limit overrides even a found edge.
  if ((status & mask) != wanted) result = 0;
  if (wave && (status & kUpperLimitBit) != 0) result = 2;
  if (wave && (status & kLowerLimitBit) != 0) result = 3;
  // This looks at the wavelength drive whichever motor searched. A limit found here can move that
  // drive away and home it before the search's result is returned.
  CheckLimits();
  return result;
}

std::int32_t ZPTControl::CheckLimits() {
  return CheckLimitState() == LimitState::kReported ? kFailed : kDone;
}

ZPTControl::LimitState ZPTControl::CheckLimitState() {
  if (!Stepper()) {
    // A port that cannot be read counts as a limit. In this generation the limit is only reported
    // and the drive is not moved.
    const bool clear = ReadPort(PortId::k2) == kDone && port2_.In[kLimitInput] == 0;
    return clear ? LimitState::kClear : LimitState::kReported;
  }
  if (!WaitUntilBothIdle()) return LimitState::kReported;
  for (std::uint8_t reg : kSelectorClearRegisters) {
    controller_.AccessoryI2CWrite(kSelectorDevice, reg, 0);
  }
  std::uint8_t status = 0;
  if (WritePort(PortId::k2) != kDone ||
      record_.ReadByte(kStatusDevice, kWaveStatus, status) != ST_SUCCESS) {
    return LimitState::kReported;
  }
  if ((status & (kUpperLimitBit | kLowerLimitBit)) == 0) return LimitState::kClear;
  return LeaveLimit(status);
}

// Moves the wavelength drive away from the limit and homes it. A limit seen
// again while that homing runs is only reported, so a switch that stays
// active cannot start homing after homing.
ZPTControl::LimitState ZPTControl::LeaveLimit(std::uint8_t status) {
  if (limitHomingRunning_) return LimitState::kReported;
  // Down from the upper limit, up from the lower. MoveStepper takes the direction from this image,
  // and mode 0 names no sensor edge that could end the run early.
  port2_.Out[kDirection] = (status & kUpperLimitBit) != 0 ? 0 : 1;
  if (MoveMotor(Motor::kWavelength, kStepsAwayFromLimit, 0) != kDone) return LimitState::kReported;
  if (!WaitUntilIdle(kWaveMotor)) return LimitState::kReported;
  // Stored only once the motor is idle and before the homing starts; if storing fails, no homing
  // follows.
  if (StorePosition(kPositionAfterLimit) != kDone) return LimitState::kReported;
  limitHomingRunning_ = true;
  Park(1);
  limitHomingRunning_ = false;
  return LimitState::kHomedAfterLimit;
}

}  // namespace tarvo::accessories
