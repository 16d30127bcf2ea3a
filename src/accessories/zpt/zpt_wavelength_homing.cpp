// Homing the wavelength drive: find the wide hole, leave it upwards, find the
// next narrow hole and stop at its upper edge, position 0. A drive marked
// parked first moves up off its rest position; the first homing in the
// object's life first finds the narrow hole once, to settle the motor.
#include "accessories/spectrograph_ini.h"
#include "accessories/zpt/zpt_control.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;
constexpr std::int32_t kStepsOffRest = 6000;
constexpr float kLinePauseMs = 10.0f;
constexpr int kParkMarkTries = 3;
constexpr int kShutdownParkMarkTries = 10;
constexpr std::int32_t kFileParked = 99;
constexpr std::int32_t kFileNotParked = 0;
constexpr std::int32_t kRevolution = 260000;
constexpr std::int32_t kShutdownSteps = 4000;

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
  if (parked) {
    port2_.Out[kDirection] = 1;
    port2_.Out[kHalfStep] = 1;
    controller_.DelayMs(kLinePauseMs);
    if (MoveMotor(wave, kStepsOffRest, 0) != kDone) return kFailed;
    controller_.DelayMs(kLinePauseMs);
  }
  if (waveFirstMove_ == 1) {
    port2_.Out[kHalfStep] = 0;
    port2_.Out[kDirection] = 1;
    if (SearchSensor(20, 3, 2600, wave) != kDone || SearchSensor(1, 4, 60, wave) != kDone) {
      return kFailed;
    }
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
  std::int32_t s = SearchSensor(flag == 1 ? 1000 : 500, 1, kRevolution, wave);
  if (s == kDone) {
    set(1, 1);
    s = SearchSensor(10, 2, 4800, wave);
  }
  if (s == kDone) {
    port2_.Out[kHalfStep] = 0;
    s = SearchSensor(10, 3, 2600, wave);
  }
  if (s == kDone) s = MoveMotor(wave, 10, 1);
  if (s == kDone) {
    port2_.Out[kHalfStep] = 0;
    s = SearchSensor(1, 4, 60, wave);
  }
  if (SwitchSensors(PortId::k2, 0) != kDone || s != kDone) return kFailed;
  if (CheckLimits() != kDone) return kAtLimit;
  return FinishHoming();
}

std::int32_t ZPTControl::ParkStepper(std::int32_t flag) {
  if (!HasData()) return kNoData;
  const Motor wave = Motor::kWavelength;
  const HomingParameters& h = record_.WaveHoming;
  bool parked = false;
  if (ReadParked(parked) != kDone) return kFailed;
  if (parked) {
    port2_.Out[kDirection] = 1;
    port2_.Out[kHalfStep] = flag != 0 ? 1 : 0;
    controller_.DelayMs(kLinePauseMs);
    if (MoveMotor(wave, kStepsOffRest, 0) != kDone) return kFailed;
    controller_.DelayMs(kLinePauseMs);
  }
  if (SwitchSensors(PortId::k2, 1) != kDone) return kFailed;
  const SpeedSet saved = waveSpeeds_;
  const auto fail = [&] {
    // An interrupted homing leaves the position unknown.
    waveSpeeds_ = saved;
    StorePosition(kUnknownPosition);
    SwitchSensors(PortId::k2, 0);
    return kFailed;
  };
  if (waveFirstMove_ == 1) {
    if (StepperSearch(wave, {3, 2600, 5000, 80000, false, true, 1, 0, 1000}) != kDone ||
        MoveMotor(wave, 10, 0) != kDone ||
        StepperSearch(wave, {4, 100, 40000, 100000, false, true, 1, 1, 1000}) != kDone) {
      return fail();
    }
    waveFirstMove_ = 0;
  }
  std::int32_t position = 0;
  if (ReadStoredPosition(position) != kDone) return fail();
  bool near = false;
  if (position != kPositionAfterLimit) {
    while (position > kRevolution) position -= kRevolution;
    while (position < -kRevolution) position += kRevolution;
    near = !parked && position >= -129999 && position < -1400;
  }
  const bool half = flag != 0;
  if (StepperSearch(wave, 1, h, kHole1FindDist, half, near, 0, 1) != kDone) return fail();
  waveSpeeds_.min = 5000;
  if (!near) {
    if (MoveMotor(wave, h[kHole1IntoDist] + 1000, 0) != kDone) return fail();
    port2_.Out[kDirection] = 1;
  }
  if (MoveMotor(wave, h[kHole1IntoDist], 0) != kDone ||
      StepperSearch(wave, 2, h, kHole1EdgeDist, half, true, 0, 0) != kDone ||
      StepperSearch(wave, 3, h, kHole2FindDist, false, true, 1, 0) != kDone ||
      MoveMotor(wave, h[kHole2IntoDist], 0) != kDone ||
      StepperSearch(wave, 4, h, kHole2EdgeDist, false, true, 1, 1) != kDone) {
    return fail();
  }
  waveSpeeds_ = saved;
  if (!WaitUntilIdle(0) || SwitchSensors(PortId::k2, 0) != kDone) return kFailed;
  return FinishHoming();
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
