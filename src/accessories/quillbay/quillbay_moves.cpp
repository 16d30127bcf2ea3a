// Moves of single axes, the status registers, the sensor searches and the
// presence tests.
#include <array>

#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/quillbay/quillbay_waits.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr float kPresenceSettleMs = 10.0f;

// `bit` counts from 0 in the axis's status flags, while ReadSensor numbers the sensors from 1;
// `level` is the value that ends the search.
struct SensorLevel {
  int bit;
  int level;
};

// MoveUntilSensor's conditions 1 to 4.
constexpr std::array<SensorLevel, 4> kConditions = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};

int BitOf(std::uint8_t byte, int bit) { return (byte >> bit) & 1; }

}  // namespace

// Starts a move with the speeds in the record and the step size and direction in the axis's
// control bytes, all of which callers set beforehand. The count carries no sign, and zero is
// refused, so a caller whose distance may be zero has to skip the call. kDone means the move was
// started, not that it has ended; WaitUntilIdle or a sensor tells that.
int Quillbay::Move(int axis, std::int32_t count, int homingMode) {
  if (!IsAxis(axis) || count < 1) return kFailed;
  const ControlBytes& control = ControlOf(axis);
  const auto a = static_cast<std::size_t>(axis);
  std::int32_t ramp = 0;
  std::int32_t constantSteps = 0;
  const std::int32_t started = Record->MoveMotor(
      CommAddress, count, Record->MinDum[a], Record->MaxDum[a], Record->DelDum[a],
      control[kDoubleStep] != 0, control[kDirection] != 0, axis, ramp, constantSteps, homingMode);
  return started == static_cast<std::int32_t>(ST_SUCCESS) ? kDone : kFailed;
}

int Quillbay::WaitUntilIdle(int axis) {
  // The namespace must be named: inside the class, the plain name finds this method and hides the
  // function of the same name.
  return quillbay::WaitUntilIdle(*Record, axis) ? kDone : kFailed;
}

// The register the axis reports in: its sensor form while SensorSelect is set.
std::uint8_t Quillbay::StatusCode(int axis) {
  const auto a = static_cast<std::size_t>(axis);
  // Both conditions are needed: an axis without a sensor form stays at its base register even
  // while its SensorSelect is set.
  const bool sensorForm = status::kHasSensorForm[a] && ControlOf(axis)[kSensorSelect] != 0;
  return static_cast<std::uint8_t>(status::kRegisterBase[a] + (sensorForm ? 1 : 0));
}

// A change of SensorSelect reaches the device only through this call, which is why
// HomeWavelengthDrive calls it after each change.
int Quillbay::SelectStatusRegister(int axis) {
  if (!IsAxis(axis)) return kFailed;
  const std::uint8_t code = StatusCode(axis);
  const std::array<std::uint8_t, 2> select = {code, code};
  return Record->I2CBurstWrite(StatusDevice(), select) == ST_SUCCESS ? kDone : kFailed;
}

int Quillbay::ReadStatus(int axis) {
  if (SelectStatusRegister(axis) != kDone) return kFailed;
  std::uint8_t bits = 0;
  if (Record->I2CRead(StatusDevice(), StatusCode(axis), bits) != ST_SUCCESS) return kFailed;
  // The flags are replaced only once both transfers have succeeded; after a failure they still
  // hold the previous reading. Flag n is bit n, so a byte of 2 clears flag 0 and sets flag 1.
  StatusFlags& flags = StatusOf(axis);
  for (std::size_t bit = 0; bit < flags.size(); ++bit)
    flags[bit] = BitOf(bits, static_cast<int>(bit)) != 0;
  return kDone;
}

int Quillbay::ReadSensor(int which, int& value, int axis) {
  if ((which != 1 && which != 2) || !IsAxis(axis)) return kFailed;
  // SensorSelect stays set afterwards, so later ReadStatus calls for this axis also use the sensor
  // form, if it has one, until something clears it, as IsPresent does for three axes.
  ControlOf(axis)[kSensorSelect] = 1;
  if (ReadStatus(axis) != kDone) return kFailed;
  value = StatusOf(axis)[static_cast<std::size_t>(which - 1)] ? 1 : 0;
  return kDone;
}

bool Quillbay::IsPresent(int device) {
  if (device == kAccessoryDevice) return IsAccessoryPresent();
  if (!IsAxis(device)) return false;
  const PresenceTest test = kPresenceTests[static_cast<std::size_t>(device)];
  const std::array<std::uint8_t, 1> select = {test.Register};
  Record->I2CBurstWrite(kStatusDevice, select);
  std::uint8_t bits = 0;
  // The result and value of this first read are dropped; only the second read decides.
  Record->I2CRead(kStatusDevice, test.Register, bits);
  const bool read = Record->I2CRead(kStatusDevice, test.Register, bits) == ST_SUCCESS;
  EEQuilData::DelayMs(kPresenceSettleMs);
  // The test has selected another register, so these three axes are put back to their ordinary
  // form and selected again, whatever the test found. A sensor form chosen before the call is
  // therefore lost.
  for (const int axis : {kWavelengthDrive, kInputSlit, kOutputSlit}) {
    ControlOf(axis)[kSensorSelect] = 0;
    SelectStatusRegister(axis);
  }
  return read && (bits & test.Mask) == 0;
}

// Leaves the record's speeds of the drive at the seek's; the stop command
// ends the move where the sensor changed (or, when the sensor never changes
// within the longest move, wherever the drive then is).
int Quillbay::SeekWavelengthSensor(int homingMode, std::int32_t count, std::int32_t shortestDelay,
                                   std::int32_t startDelay, bool doubleStep, bool direction,
                                   int bit, int level, std::int32_t delayChange) {
  if (bit < 0 || bit > 7) return kFailed;
  // Move reads its speeds from the record, so the seek's go there first. HomeWavelengthDrive saves
  // the drive's own set before the seeks and puts it back after them.
  Record->MinDum[kWavelengthDrive] = shortestDelay;
  Record->MaxDum[kWavelengthDrive] = startDelay;
  Record->DelDum[kWavelengthDrive] = delayChange;
  WaveControl[kDoubleStep] = doubleStep ? 1 : 0;
  WaveControl[kDirection] = direction ? 1 : 0;
  if (Move(kWavelengthDrive, count, homingMode) != kDone) return kFailed;
  if (SelectStatusRegister(kWavelengthDrive) != kDone) return kFailed;
  // `level` is the value to leave, not the one to reach. Starting with the bit at that level makes
  // the loop read the sensor at least once: for bit 1 and level 1 the start is 2, and the loop
  // runs until bit 1 reads 0.
  std::uint8_t sensors = static_cast<std::uint8_t>((level & 1) << bit);
  const MoveDeadline deadline;
  bool changed = true;
  while (BitOf(sensors, bit) == (level & 1)) {
    if (deadline.Expired()) {
      changed = false;
      break;
    }
    Record->I2CRead(kStatusDevice, status::kWavelengthSensors, sensors);
    MoveDeadline::Pause();
  }
  Record->I2CWrite(kMotorController, command::kStop, 0);
  return changed ? kDone : kFailed;
}

int Quillbay::MoveUntilSensor(std::int32_t count, int condition, std::int32_t limit, int axis) {
  if (condition < 1 || condition > 4 || !IsAxis(axis) || count < 1) return kFailed;
  // Condition 3, for example, is {1, 1}: sensor 2 has to read 1.
  const SensorLevel wanted = kConditions[static_cast<std::size_t>(condition - 1)];
  const int which = wanted.bit + 1;
  if (WaitUntilIdle(axis) != kDone) return kFailed;
  int value = 0;
  if (ReadSensor(which, value, axis) != kDone) return kFailed;
  // An axis already at the wanted level is not moved. Otherwise it moves in whatever direction its
  // control bytes hold, since none is set here.
  if (value == wanted.level) return kDone;
  const MoveDeadline deadline;
  // Single steps are checked against the sensor one by one, and only this form uses `limit`. With
  // a limit of 3 the sensor is read after steps 1 and 2, and the third step ends the search with
  // kOutOfRange.
  if (count == 1) {
    for (std::int32_t steps = 1;; ++steps) {
      if (Move(axis, 1, 0) != kDone) return kFailed;
      if (steps >= limit) return kOutOfRange;
      if (ReadSensor(which, value, axis) != kDone) return kFailed;
      if (value == wanted.level) return kDone;
      if (deadline.Expired()) return kFailed;
    }
  }
  // Longer moves follow one another until the sensor changes; only the deadline bounds their
  // number. The sensor is polled while the axis is busy, and the stop cuts off the rest of the
  // current move.
  while (!deadline.Expired()) {
    if (Move(axis, count, 0) != kDone) return kFailed;
    while (Record->IsBusy(axis) != 0 && !deadline.Expired()) {
      if (ReadSensor(which, value, axis) != kDone) return kFailed;
      if (value == wanted.level) {
        Record->I2CWrite(CommAddress, command::kStop, 0);
        return kDone;
      }
    }
  }
  // The deadline may pass in the middle of a move, so the axis is stopped before the failure is
  // reported.
  Record->I2CWrite(CommAddress, command::kStop, 0);
  return kFailed;
}

}  // namespace tarvo::accessories
