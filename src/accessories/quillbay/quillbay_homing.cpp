// Homing of the wavelength drive by its two index holes.
//
// Hole 1 is found at a fast speed set and its edge at a slower one, both in
// double steps; hole 2, close behind it, fixes the position to a single step.
// Every speed set and distance comes from the record's homing parameters.
#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_registers.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr std::int32_t kStepsPerTurn = 480000;
// A drive standing a little before zero (between half a turn and this far
// back) is nearer hole 1 going forwards.
constexpr std::int32_t kForwardSearchStart = -240000;
constexpr std::int32_t kForwardSearchEnd = -1400;
// Going backwards the drive passes hole 1 by this much more before it comes
// back into the hole forwards.
constexpr std::int32_t kHoleOvershoot = 1000;
constexpr std::int32_t kHomingShortestDelay = 5000;
constexpr int kHole1Bit = status::kIndexHole1Bit;
constexpr int kHole2Bit = status::kIndexHole2Bit;

}  // namespace

// The first homing after power-up clears the hole-2 sensor with a short
// preamble.
int Quillbay::RunHomingPreamble() {
  if (SeekWavelengthSensor(3, 3000, 5000, 80000, false, true, kHole2Bit, 0, 1000) != kDone) {
    return kFailed;
  }
  if (Move(kWavelengthDrive, 10, 0) != kDone) return kFailed;
  if (SeekWavelengthSensor(4, 100, 40000, 100000, false, true, kHole2Bit, 1, 1000) != kDone) {
    return kFailed;
  }
  FirstHoming = 0;
  return kDone;
}

// The seeks and moves between leaving and finding home; kFailed at the first
// that fails.
int Quillbay::SeekHome() {
  const HomingParameters& hole = Record->Hole;
  if (FirstHoming == 1 && RunHomingPreamble() != kDone) return kFailed;
  std::int32_t position = 0;
  if (GetWavelengthSteps(position) != kDone) return kFailed;
  bool forwards = false;
  if (position != kUnknownPosition) {
    position %= kStepsPerTurn;
    forwards = position > kForwardSearchStart && position < kForwardSearchEnd;
  }
  if (SeekWavelengthSensor(1, hole[kHole1FindDist], hole[kHole1FindMinDum], hole[kHole1FindMaxDum],
                           true, forwards, kHole1Bit, 1, hole[kHole1FindDelta]) != kDone) {
    return kFailed;
  }
  Record->MinDum[kWavelengthDrive] = kHomingShortestDelay;
  if (!forwards) {
    if (Move(kWavelengthDrive, hole[kHole1IntoDist] + kHoleOvershoot, 0) != kDone) return kFailed;
    WaveControl[kDirection] = 1;
  }
  if (Move(kWavelengthDrive, hole[kHole1IntoDist], 0) != kDone) return kFailed;
  if (SeekWavelengthSensor(2, hole[kHole1EdgeDist], hole[kHole1EdgeMinDum], hole[kHole1EdgeMaxDum],
                           true, true, kHole1Bit, 0, hole[kHole1EdgeDelta]) != kDone) {
    return kFailed;
  }
  if (SeekWavelengthSensor(3, hole[kHole2FindDist], hole[kHole2FindMinDum], hole[kHole2FindMaxDum],
                           false, true, kHole2Bit, 0, hole[kHole2FindDelta]) != kDone) {
    return kFailed;
  }
  if (Move(kWavelengthDrive, hole[kHole2IntoDist], 0) != kDone) return kFailed;
  if (SeekWavelengthSensor(4, hole[kHole2EdgeDist], hole[kHole2EdgeMinDum], hole[kHole2EdgeMaxDum],
                           false, true, kHole2Bit, 1, hole[kHole2EdgeDelta]) != kDone) {
    return kFailed;
  }
  return kDone;
}

// The seeks change the drive's speed set in the record; it is put back
// whether the homing succeeds or not. A homing that fails once the drive has
// started moving leaves the position stored as not known.
int Quillbay::HomeWavelengthDrive(bool reset) {
  if (!HasConfiguration()) return kNoConfiguration;
  WaveControl[kSensorSelect] = 1;
  if (SelectStatusRegister(kWavelengthDrive) != kDone) return kFailed;
  EEQuilData& record = *Record;
  const std::int32_t minDum = record.MinDum[kWavelengthDrive];
  const std::int32_t maxDum = record.MaxDum[kWavelengthDrive];
  const std::int32_t delDum = record.DelDum[kWavelengthDrive];
  const int sought = SeekHome();
  record.MinDum[kWavelengthDrive] = minDum;
  record.MaxDum[kWavelengthDrive] = maxDum;
  record.DelDum[kWavelengthDrive] = delDum;
  if (sought != kDone || WaitUntilIdle(kWavelengthDrive) != kDone) {
    SetWavelengthSteps(kUnknownPosition);
    return kFailed;
  }
  WaveControl[kSensorSelect] = 0;
  if (SelectStatusRegister(kWavelengthDrive) != kDone) return kFailed;
  if (!reset) return kDone;
  if (SetWavelengthSteps(0) != kDone) return kFailed;
  GotoZeroOrder(1);
  return kDone;
}

}  // namespace tarvo::accessories
