// Homing the wavelength drive: find the wide hole, leave it upwards, find the
// next narrow hole and stop at its upper edge, position 0. A drive marked
// parked first moves up off its rest position; the first homing in the
// object's life first finds the narrow hole once, to settle the motor.
#include "accessories/spectrograph_ini.h"
#include "accessories/zpt/zpt_control.h"
#include "accessories/zpt/zpt_stepper.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;
using namespace zpt_search;
constexpr std::int32_t kStepsOffRest = 6000;
constexpr float kLinePauseMs = 10.0f;
constexpr int kParkMarkTries = 3;
constexpr int kShutdownParkMarkTries = 10;
constexpr std::int32_t kFileParked = 99;
constexpr std::int32_t kFileNotParked = 0;
constexpr std::int32_t kRevolution = 260000;
constexpr std::int32_t kShutdownSteps = 4000;
constexpr std::int32_t kFirstMoveStep = 20;
constexpr std::int32_t kFineStep = 10;
// Found moving down, the drive passes the wide hole by this much more before
// it turns.
constexpr std::int32_t kPastWideHole = 1000;
constexpr std::int32_t kHoleSearchMinSpeed = 5000;

// Whether a stored position lies just below position 0 (once brought into one
// revolution), so that the wide hole is searched upwards.
bool JustBelowHome(std::int32_t position) {
  if (position == kPositionAfterLimit) return false;
  while (position > kRevolution) position -= kRevolution;
  while (position < -kRevolution) position += kRevolution;
  return position >= -129999 && position < -1400;
}

}  // namespace

std::int32_t ZPTControl::Park(std::int32_t flag) {
  return Stepper() ? ParkStepper(flag) : ParkTimed(flag);
}

// In the EEPROM its mark; with the record from the file, the file's mark or
// the EEPROM's (which ParkForShutdown writes), when an EEPROM answers.
std::int32_t ZPTControl::ReadParked(bool& parked) {
  std::uint8_t mark = 0;
  if (record_.FromEEPROM != 0) {
    if (ReadParkMark(mark) != kDone) return kFailed;
    parked = mark == zpt_eeprom::kParked;
    return kDone;
  }
  const bool fileMark = ReadIniInteger("Wavelength", "Park", "0", record_.IniPath) == kFileParked;
  parked = fileMark || (ReadParkMark(mark) == kDone && mark == zpt_eeprom::kParked);
  return kDone;
}

// A homed drive is no longer parked: both marks are cleared. The file's mark
// must read back cleared; the EEPROM's, with the record from the file, only
// where an EEPROM answers.
std::int32_t ZPTControl::ClearParkMarks() {
  if (record_.FromEEPROM != 0) return WriteParkMark(0, kParkMarkTries);
  WriteParkMark(0, kParkMarkTries);
  if (!WriteIniInteger("Wavelength", "Park", kFileNotParked, record_.IniPath)) return kFailed;
  return ReadIniInteger("Wavelength", "Park", "0", record_.IniPath) == kFileNotParked ? kDone
                                                                                      : kFailed;
}

std::int32_t ZPTControl::FinishHoming() {
  if (StorePosition(0) != kDone) return kFailed;
  StoreWavelength(0.0f);
  return ClearParkMarks();
}

std::int32_t ZPTControl::ParkTimed(std::int32_t flag) {
  if (!HasData()) return kNoData;
  bool parked = false;
  if (ReadParked(parked) != kDone) return kFailed;
  if (CheckLimits() != kDone) return kAtLimit;
  const Motor wave = Motor::kWavelength;
  if (parked && MoveOffRest(true) != kDone) return kFailed;
  if (waveFirstMove_ == 1) {
    port2_.Out[kHalfStep] = 0;
    port2_.Out[kDirection] = 1;
    if (FirstMoveSearch(wave, kFirstMoveStep) != kDone) return kFailed;
    waveFirstMove_ = 0;
  }
  if (StorePosition(kUnknownPosition) != kDone || SwitchSensors(PortId::k2, 1) != kDone) {
    return kFailed;
  }
  const auto set = [&](std::uint8_t up, std::uint8_t half) {
    port2_.Out[kDirection] = up;
    port2_.Out[kHalfStep] = half;
  };
  set(0, 1);
  std::int32_t s = SearchSensor(flag == 1 ? 1000 : 500, kIntoWideHole, kRevolution, wave);
  if (s == kDone) {
    set(1, 1);
    s = SearchSensor(kFineStep, kOutOfWideHole, wave);
  }
  if (s == kDone) {
    port2_.Out[kHalfStep] = 0;
    s = SearchSensor(kFineStep, kIntoNarrowHole, wave);
  }
  if (s == kDone) s = MoveMotor(wave, kFineStep, 1);
  if (s == kDone) {
    port2_.Out[kHalfStep] = 0;
    s = SearchSensor(1, kOutOfNarrowHole, wave);
  }
  if (SwitchSensors(PortId::k2, 0) != kDone || s != kDone) return kFailed;
  if (CheckLimits() != kDone) return kAtLimit;
  return FinishHoming();
}

// A parked drive first moves up off its rest position.
std::int32_t ZPTControl::MoveOffRest(bool halfStep) {
  port2_.Out[kDirection] = 1;
  port2_.Out[kHalfStep] = halfStep ? 1 : 0;
  controller_.DelayMs(kLinePauseMs);
  if (MoveMotor(Motor::kWavelength, kStepsOffRest, 0) != kDone) return kFailed;
  controller_.DelayMs(kLinePauseMs);
  return kDone;
}

std::int32_t ZPTControl::ParkStepper(std::int32_t flag) {
  if (!HasData()) return kNoData;
  bool parked = false;
  if (ReadParked(parked) != kDone) return kFailed;
  if (parked && MoveOffRest(flag != 0) != kDone) return kFailed;
  if (SwitchSensors(PortId::k2, 1) != kDone) return kFailed;
  const SpeedSet saved = waveSpeeds_;
  if (FindWaveHomeStepper(flag != 0, parked) != kDone) {
    // An interrupted homing leaves the position unknown.
    waveSpeeds_ = saved;
    StorePosition(kUnknownPosition);
    SwitchSensors(PortId::k2, 0);
    return kFailed;
  }
  waveSpeeds_ = saved;
  if (!WaitUntilIdle(zpt_stepper::kWaveMotor) || SwitchSensors(PortId::k2, 0) != kDone) {
    return kFailed;
  }
  return FinishHoming();
}

// The homing's searches with the stepper controller: the wide hole, upwards
// when the stored position lies just below 0, else downwards past it and back
// up; then on to position 0. 0 or 1.
std::int32_t ZPTControl::FindWaveHomeStepper(bool halfStep, bool parked) {
  const Motor wave = Motor::kWavelength;
  const HomingParameters& h = record_.WaveHoming;
  if (waveFirstMove_ == 1) {
    if (SettleWaveStepper() != kDone) return kFailed;
    waveFirstMove_ = 0;
  }
  std::int32_t position = 0;
  if (ReadStoredPosition(position) != kDone) return kFailed;
  const bool up = !parked && JustBelowHome(position);
  if (StepperSearch(wave, 1, h, kHole1FindDist, halfStep, up, 0, 1) != kDone) return kFailed;
  waveSpeeds_.min = kHoleSearchMinSpeed;
  if (!up) {
    if (MoveMotor(wave, h[kHole1IntoDist] + kPastWideHole, 0) != kDone) return kFailed;
    port2_.Out[kDirection] = 1;
  }
  return FindNarrowHoleEdgeStepper(wave, h, halfStep);
}

// The first homing's settling search with the stepper controller: up into the
// narrow hole and to its edge, with speeds of its own.
std::int32_t ZPTControl::SettleWaveStepper() {
  const Motor wave = Motor::kWavelength;
  if (StepperSearch(wave, {3, 2600, 5000, 80000, false, true, 1, 0, 1000}) != kDone ||
      MoveMotor(wave, kFineStep, 0) != kDone ||
      StepperSearch(wave, {4, 100, 40000, 100000, false, true, 1, 1, 1000}) != kDone) {
    return kFailed;
  }
  return kDone;
}

std::int32_t ZPTControl::ParkForShutdown() {
  const auto step = [](std::int32_t result) {
    return result == kAtLimit ? kAtLimit : (result != kDone ? kFailed : kDone);
  };
  if (CheckLimits() != kDone) return kAtLimit;
  std::int32_t result = step(HomeAperture());
  if (result == kDone) result = step(Park(1));
  if (result == kDone) result = step(SetAperture(1));
  if (result != kDone) return result;
  const std::int32_t mode = Stepper() ? 0 : 1;
  port1_.Out[kDirection] = 1;
  port1_.Out[kHalfStep] = 1;
  if (MoveMotor(Motor::kAperture, kShutdownSteps, mode) != kDone) return kFailed;
  if (StoreAperture(kUnknownPosition) != kDone) return kFailed;
  port2_.Out[kDirection] = 0;
  if (CheckLimits() != kDone) return kAtLimit;
  port2_.Out[kHalfStep] = 1;
  if (MoveMotor(Motor::kWavelength, kShutdownSteps, mode) != kDone) return kFailed;
  StorePosition(-kShutdownSteps);
  const std::int32_t marked = WriteParkMark(zpt_eeprom::kParked, kShutdownParkMarkTries);
  if (CheckLimits() != kDone) return kAtLimit;
  return marked;
}

}  // namespace tarvo::accessories
