// The wavelength drive: its range on each grating, where it stands and its
// moves. Every move ends moving upwards, so the drive's backlash is always
// taken up the same way.
#include "accessories/zpt/zpt_control.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_status;
using namespace zpt_line;
constexpr std::int32_t kLongestWavelength = 100000;  // nm scanned for the range
constexpr std::int32_t kBacklashSteps = 1000;
constexpr float kBacklashPauseMs = 100.0f;
constexpr float kNormalLines = 1200.0f;

}  // namespace

std::int32_t ZPTControl::GetWavelengthLimits(std::int32_t grating, float* lowest, float* highest) {
  if (lowest == nullptr || highest == nullptr) return kFailed;
  *lowest = 0.0f;
  *highest = 0.0f;
  if (!HasData()) return kNoData;
  if (grating < 1 || grating > kMaxGratings) return kOutOfRange;
  std::int32_t high = 0;
  for (std::int32_t wavelength = 0; wavelength < kLongestWavelength; ++wavelength) {
    if (record_.WavelengthToSteps(static_cast<float>(wavelength), grating) >= record_.MaxPos) {
      high = wavelength - 1;
      *highest = static_cast<float>(high);
      break;
    }
  }
  for (std::int32_t wavelength = high; wavelength > 0; --wavelength) {
    if (record_.WavelengthToSteps(static_cast<float>(wavelength), grating) <= record_.MinPos) {
      *lowest = static_cast<float>(wavelength + 1);
      break;
    }
  }
  return kDone;
}

std::int32_t ZPTControl::GetWavelength(float* wavelength) {
  if (wavelength == nullptr) return kFailed;
  *wavelength = 0.0f;
  if (!HasData()) return kNoData;
  float normalised = 0.0f;
  if (ReadStoredWavelength(normalised) != kDone) return kFailed;
  std::int32_t grating = 0;
  if (GetGrating(&grating) != kDone) return kFailed;
  *wavelength = normalised * kNormalLines / record_.Lines[static_cast<std::size_t>(grating - 1)];
  return kDone;
}

// A limit switch on the way is reported as 4; when it made the drive home
// (second generation) the drive stands at 0 and no target is stored.
std::int32_t ZPTControl::SetWavelength(float wavelength) {
  if (!HasData()) return kNoData;
  std::int32_t grating = 0;
  float lowest = 0.0f;
  float highest = 0.0f;
  if (GetGrating(&grating) != kDone || GetWavelengthLimits(grating, &lowest, &highest) != kDone) {
    return kFailed;
  }
  if (wavelength < lowest || wavelength > highest) return kOutOfRange;
  if (!record_.Reaches(wavelength, grating)) return kFailed;

  const std::int32_t target = record_.WavelengthToSteps(wavelength, grating);
  std::int32_t position = 0;
  bool parked = false;
  if (ReadStoredPosition(position) != kDone || ReadParked(parked) != kDone) return kFailed;
  // A stored position that no move could come from (a spoilt EEPROM) is as
  // good as unknown.
  const bool spoilt = !FitsInSteps(std::int64_t{target} - position);
  if (position == kUnknownPosition || position == kPositionAfterLimit || parked || spoilt) {
    const std::int32_t homed = Park(0);
    if (homed == kAtLimit) return kAtLimit;
    if (homed != kDone) return kFailed;
    position = 0;
  }

  if (target > record_.MaxPos || target < record_.MinPos) return kFailed;
  const std::int64_t distance = std::int64_t{target} - position;
  if (!FitsInSteps(distance)) return kFailed;
  std::int32_t delta = static_cast<std::int32_t>(distance < 0 ? -distance : distance);
  port2_.Out[kDirection] = distance < 0 ? 0 : 1;
  port2_.Out[kHalfStep] = 1;
  bool odd = delta % 2 != 0;

  if (StorePosition(kUnknownPosition) != kDone) return kFailed;
  StoreWavelength(-1.0f);
  if (CheckLimitState() != LimitState::kClear) return kAtLimit;
  if (!Stepper() && port2_.Out[kHalfStep] == 1) {
    delta /= 2;  // each pulse moves two positions
  } else {
    odd = false;
  }
  bool failed = MoveMotor(Motor::kWavelength, delta, 0) != kDone;
  if (odd) {
    port2_.Out[kHalfStep] = 0;
    failed = MoveMotor(Motor::kWavelength, 1, 1) != kDone || failed;
  }
  if (port2_.Out[kDirection] == 0) {
    failed = MoveMotor(Motor::kWavelength, kBacklashSteps, 0) != kDone || failed;
    port2_.Out[kDirection] = 1;
    controller_.DelayMs(kBacklashPauseMs);
    failed = MoveMotor(Motor::kWavelength, kBacklashSteps, 0) != kDone || failed;
  }
  // After a failed move the position stays unknown, so the next move homes.
  if (failed) return kFailed;
  if (CheckLimitState() != LimitState::kClear) return kAtLimit;
  if (StorePosition(target) != kDone) return kFailed;
  StoreWavelength(wavelength * record_.Lines[static_cast<std::size_t>(grating - 1)] / kNormalLines);
  return kDone;
}

}  // namespace tarvo::accessories
