// The aperture drive: where it stands and its moves between the record's
// aperture positions. Like the wavelength drive it always arrives moving up.
#include "accessories/zpt/zpt_control.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;
constexpr std::int32_t kLongestApertureMove = 580000;
constexpr float kBacklashPauseMs = 100.0f;

}  // namespace

std::int32_t ZPTControl::GetAperture(std::int32_t* aperture) {
  if (aperture == nullptr) return kFailed;
  if (!HasData()) return kNoData;
  std::int32_t stored = -1;
  if (ReadStoredAperture(stored) != kDone) return kFailed;
  *aperture = stored < -1 || stored > ApertureCount() ? -1 : stored;
  return kDone;
}

std::int32_t ZPTControl::MoveAperture(std::int32_t target, std::int32_t current) {
  const auto positionOf = [&](std::int32_t aperture) {
    return record_.AperturePosition[static_cast<std::size_t>(aperture - 1)];
  };
  const std::int32_t from = current == 0 ? 0 : positionOf(current);
  std::int32_t delta = positionOf(target) - from;
  port1_.Out[kHalfStep] = 1;
  if (delta == 0) return kDone;
  if (delta > kLongestApertureMove) return kFailed;
  const bool up = delta > 0;
  port1_.Out[kDirection] = up ? 1 : 0;
  if (!up) delta = -delta;
  std::int32_t backlash = 1000;
  if (!Stepper()) {
    delta /= 2;  // each pulse moves two positions
    backlash = 500;
  }
  if (MoveMotor(Motor::kAperture, delta, 0) != kDone) return kFailed;
  if (up) return kDone;
  if (MoveMotor(Motor::kAperture, backlash, 0) != kDone) return kFailed;
  port1_.Out[kDirection] = 1;
  controller_.DelayMs(kBacklashPauseMs);
  return MoveMotor(Motor::kAperture, backlash, 0);
}

std::int32_t ZPTControl::SetAperture(std::int32_t aperture) {
  if (!HasData()) return kNoData;
  if (!ValidAperture(aperture)) return kOutOfRange;
  if (CheckLimits() != kDone) return kAtLimit;
  std::int32_t current = 0;
  if (GetAperture(&current) != kDone) return kFailed;
  if (current == kUnknownPosition) {
    const std::int32_t homed = HomeAperture();
    if (homed == kAtLimit) return kAtLimit;
    if (homed != kDone) return kFailed;
    current = 0;
  }
  // While the drive moves its aperture is unknown; after a failed move it stays so.
  if (StoreAperture(kUnknownPosition) != kDone || MoveAperture(aperture, current) != kDone ||
      StoreAperture(aperture) != kDone) {
    return kFailed;
  }
  return EndApertureOperation(kDone);
}

// Switches the aperture sensors off (twice, as the expander may miss the
// first) and checks the wavelength drive's limits.
std::int32_t ZPTControl::EndApertureOperation(std::int32_t result) {
  for (int write = 0; write < 2; ++write) {
    if (SwitchSensors(PortId::k1, 0) != kDone) return kFailed;
  }
  if (CheckLimits() != kDone) return kAtLimit;
  return result;
}

std::int32_t ZPTControl::HomeAperture() {
  return Stepper() ? HomeApertureStepper() : HomeApertureTimed();
}

std::int32_t ZPTControl::HomeApertureTimed() {
  if (!HasData()) return kNoData;
  const Motor aperture = Motor::kAperture;
  std::int32_t current = 0;
  if (GetAperture(&current) != kDone) return kFailed;
  if (CheckLimits() != kDone) return kAtLimit;
  if (StoreAperture(kUnknownPosition) != kDone || SwitchSensors(PortId::k1, 1) != kDone) {
    return kFailed;
  }
  if (apertureFirstMove_ == 1) {
    port1_.Out[kDirection] = 0;
    if (SearchSensor(23, 3, 2600, aperture) != kDone || SearchSensor(1, 4, 60, aperture) != kDone) {
      return EndApertureOperation(kFailed);
    }
    apertureFirstMove_ = 0;
  }
  port1_.Out[kDirection] = ApertureCount() / 2 < current ? 1 : 0;
  port1_.Out[kHalfStep] = 1;
  std::int32_t s = SearchSensor(1000, 1, 90000, aperture);
  if (s == kOutOfRange) {
    port1_.Out[kDirection] ^= 1u;
    s = SearchSensor(1000, 1, kLongestApertureMove, aperture);
    if (s == kOutOfRange) return EndApertureOperation(kOutOfRange);
  }
  if (s == kDone) {
    if (port1_.Out[kDirection] == 0) {
      port1_.Out[kHalfStep] = 1;
      s = MoveMotor(aperture, 500, 0);
      if (s == kDone) {
        controller_.DelayMs(kBacklashPauseMs);
        port1_.Out[kDirection] ^= 1u;
        s = MoveMotor(aperture, 500, 0);
      }
    }
    if (s == kDone) {
      port1_.Out[kDirection] = 1;
      port1_.Out[kHalfStep] = 1;
      s = SearchSensor(10, 2, 4800, aperture);
      if (s == kOutOfRange) return EndApertureOperation(kOutOfRange);
    }
  }
  std::int32_t result = kFailed;
  if (s == kDone) {
    port1_.Out[kDirection] = 1;
    port1_.Out[kHalfStep] = 0;
    MoveMotor(aperture, 5, 1);
    s = SearchSensor(10, 3, 2600, aperture);
    if (s == kOutOfRange) return EndApertureOperation(kSecondSensorMissing);
    if (s == kDone) {
      MoveMotor(aperture, 5, 1);
      port1_.Out[kHalfStep] = 0;
      s = SearchSensor(1, 4, 60, aperture);
      if (s == kOutOfRange) return EndApertureOperation(kSecondSensorMissing);
    }
    if (s == kDone && StoreAperture(0) == kDone) result = kDone;
  }
  return EndApertureOperation(result);
}

std::int32_t ZPTControl::HomeApertureStepper() {
  if (!HasData()) return kNoData;
  const Motor aperture = Motor::kAperture;
  const HomingParameters& a = record_.ApertureHoming;
  const auto fail = [&] {
    EndApertureOperation(kFailed);
    return kFailed;
  };
  if (StoreAperture(kUnknownPosition) != kDone || SwitchSensors(PortId::k1, 1) != kDone) {
    return fail();
  }
  if (apertureFirstMove_ == 1) {
    const StepperSearchArgs find{
        3, a[kHole2FindDist], a[kHole1FindMinDum], a[kHole1FindMaxDum], false, false, 1,
        0, a[kHole1FindDelta]};
    StepperSearchArgs edge = find;
    edge.mode = 4;
    edge.steps = a[kHole2EdgeDist];
    edge.level = 1;
    if (StepperSearch(aperture, find) != kDone ||
        MoveMotor(aperture, a[kHole2IntoDist], 0) != kDone ||
        StepperSearch(aperture, edge) != kDone) {
      return fail();
    }
    apertureFirstMove_ = 0;
  }
  std::int32_t current = 0;
  if (GetAperture(&current) != kDone) return fail();
  bool up = current > ApertureCount() / 2;
  if (StepperSearch(aperture, 1, a, kHole1FindDist, true, up, 0, 1) != kDone) {
    up = !up;
    HomingParameters further = a;
    further[kHole1FindDist] = kLongestApertureMove;
    if (StepperSearch(aperture, 1, further, kHole1FindDist, true, up, 0, 1) != kDone) {
      return fail();
    }
  }
  if (!up) {
    if (MoveMotor(aperture, a[kHole1IntoDist], 0) != kDone) return fail();
    port1_.Out[kDirection] = 1;
  }
  if (MoveMotor(aperture, a[kHole1IntoDist], 0) != kDone ||
      StepperSearch(aperture, 2, a, kHole1EdgeDist, true, true, 0, 0) != kDone ||
      StepperSearch(aperture, 3, a, kHole2FindDist, false, true, 1, 0) != kDone ||
      MoveMotor(aperture, a[kHole2IntoDist], 0) != kDone ||
      StepperSearch(aperture, 4, a, kHole2EdgeDist, false, true, 1, 1) != kDone) {
    return fail();
  }
  if (!WaitUntilIdle(1) || StoreAperture(0) != kDone) return fail();
  for (int write = 0; write < 2; ++write) {
    if (SwitchSensors(PortId::k1, 0) != kDone) return kFailed;
  }
  return kDone;
}

}  // namespace tarvo::accessories
