// The aperture drive: where it stands and its moves between the record's
// aperture positions. Like the wavelength drive it always arrives moving up.
#include "accessories/zpt/zpt_control.h"
#include "accessories/zpt/zpt_stepper.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;
using namespace zpt_search;
constexpr std::int32_t kLongestApertureMove = 580000;
// A move that ends downwards goes this far further down and back up again.
constexpr std::int32_t kStepperBacklash = 1000;
constexpr std::int32_t kTimedBacklash = kStepperBacklash / 2;  // pulses of two positions
constexpr float kBacklashPauseMs = 100.0f;
// The timed homing looks for the wide hole first this far towards the end
// nearer the stored aperture, then over the whole travel the other way.
constexpr std::int32_t kCoarseStep = 1000;
constexpr std::int32_t kNearerEndSearch = 90000;
constexpr std::int32_t kFineStep = 10;
constexpr std::int32_t kFirstMoveStep = 23;
constexpr std::int32_t kSensorClearance = 5;  // single steps before each narrow-hole search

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
  const std::int64_t distance = std::int64_t{positionOf(target)} - from;
  port1_.Out[kHalfStep] = 1;
  if (distance == 0) return kDone;
  if (distance > kLongestApertureMove || !FitsInSteps(distance)) return kFailed;
  const bool up = distance > 0;
  port1_.Out[kDirection] = up ? 1 : 0;
  auto delta = static_cast<std::int32_t>(up ? distance : -distance);
  std::int32_t backlash = kStepperBacklash;
  if (!Stepper()) {
    delta /= 2;  // each pulse moves two positions
    backlash = kTimedBacklash;
  }
  if (MoveMotor(Motor::kAperture, delta, 0) != kDone) return kFailed;
  if (up) return kDone;
  return TakeUpApertureBacklash(backlash);
}

// Moving down: `steps` further down, a pause, and `steps` back up, so that the
// drive arrives moving up.
std::int32_t ZPTControl::TakeUpApertureBacklash(std::int32_t steps) {
  if (MoveMotor(Motor::kAperture, steps, 0) != kDone) return kFailed;
  port1_.Out[kDirection] = 1;
  controller_.DelayMs(kBacklashPauseMs);
  return MoveMotor(Motor::kAperture, steps, 0);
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

// 0; 2 when the wide hole was not found, 3 when the narrow one was not; 4 at
// a limit; else 1.
std::int32_t ZPTControl::HomeApertureTimed() {
  if (!HasData()) return kNoData;
  std::int32_t current = 0;
  if (GetAperture(&current) != kDone) return kFailed;
  if (CheckLimits() != kDone) return kAtLimit;
  if (StoreAperture(kUnknownPosition) != kDone || SwitchSensors(PortId::k1, 1) != kDone) {
    return kFailed;
  }
  if (apertureFirstMove_ == 1) {
    port1_.Out[kDirection] = 0;
    if (FirstMoveSearch(Motor::kAperture, kFirstMoveStep) != kDone) {
      return EndApertureOperation(kFailed);
    }
    apertureFirstMove_ = 0;
  }
  std::int32_t result = FindApertureWideHoleTimed(current);
  if (result == kDone) result = FindApertureNarrowEdgeTimed();
  if (result == kDone && StoreAperture(0) != kDone) result = kFailed;
  return EndApertureOperation(result);
}

// Into the wide hole, from the stored aperture `current` towards the nearer
// end first; found moving down, the backlash is taken up; then out of the
// hole upwards. 0, 2 (not found) or 1.
std::int32_t ZPTControl::FindApertureWideHoleTimed(std::int32_t current) {
  const Motor aperture = Motor::kAperture;
  port1_.Out[kDirection] = ApertureCount() / 2 < current ? 1 : 0;
  port1_.Out[kHalfStep] = 1;
  std::int32_t s = SearchSensor(kCoarseStep, kIntoWideHole, kNearerEndSearch, aperture);
  if (s == kOutOfRange) {
    port1_.Out[kDirection] ^= 1u;
    s = SearchSensor(kCoarseStep, kIntoWideHole, kLongestApertureMove, aperture);
  }
  if (s != kDone) return s;
  if (port1_.Out[kDirection] == 0) {
    port1_.Out[kHalfStep] = 1;
    if (TakeUpApertureBacklash(kTimedBacklash) != kDone) return kFailed;
  }
  port1_.Out[kDirection] = 1;
  port1_.Out[kHalfStep] = 1;
  return SearchSensor(kFineStep, kOutOfWideHole, aperture);
}

// Up, at full step, into the next narrow hole and to its upper edge, position
// 0. 0, 3 (a search ran its full distance) or 1.
std::int32_t ZPTControl::FindApertureNarrowEdgeTimed() {
  const Motor aperture = Motor::kAperture;
  port1_.Out[kDirection] = 1;
  port1_.Out[kHalfStep] = 0;
  MoveMotor(aperture, kSensorClearance, 1);
  std::int32_t s = SearchSensor(kFineStep, kIntoNarrowHole, aperture);
  if (s == kDone) {
    MoveMotor(aperture, kSensorClearance, 1);
    port1_.Out[kHalfStep] = 0;
    s = SearchSensor(1, kOutOfNarrowHole, aperture);
  }
  return s == kOutOfRange ? kSecondSensorMissing : s;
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
  if (FindNarrowHoleEdgeStepper(aperture, a, true) != kDone) return fail();
  if (!WaitUntilIdle(zpt_stepper::kApertureMotor) || StoreAperture(0) != kDone) return fail();
  for (int write = 0; write < 2; ++write) {
    if (SwitchSensors(PortId::k1, 0) != kDone) return kFailed;
  }
  return kDone;
}

}  // namespace tarvo::accessories
