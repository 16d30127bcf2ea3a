// The input slit (slit 0, axis 1) and the output slit (slit 1, axis 4): their
// widths and positions, moves and homing by the home sensor.
#include <algorithm>
#include <cmath>

#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/quillbay/quillbay_store.h"
#include "platform/clock.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr float kNarrowest = 10.0f;
constexpr float kWidest = 2500.0f;
// A slit always arrives opening: a move to a narrower width goes this much
// further and comes back, after a pause.
constexpr std::int32_t kBacklashSteps = 2;
constexpr std::uint32_t kBacklashPauseMs = 250;
// No slit move is longer than the motor controller's count.
constexpr std::int64_t kLongestSlitMove = 0xFFFFFF;
// The home search: off the sensor in coarse moves, onto it in fine ones, back
// across it and forwards onto its edge a step at a time, pausing between the
// small moves. Each part gives up after kSearchSteps, some four times the
// longest slit travel; the last, single steps, after kApproachSteps.
constexpr std::int32_t kLeaveSensorSteps = 50;
constexpr std::int32_t kFindSensorSteps = 10;
constexpr std::int32_t kEdgeMargin = 15;
constexpr std::uint32_t kSearchPauseMs = 100;
constexpr std::int32_t kSearchSteps = 20000;
constexpr std::int32_t kApproachSteps = 1000;

bool IsSlit(int slit) { return slit == 0 || slit == 1; }
int AxisOfSlit(int slit) { return slit == 0 ? kInputSlit : kOutputSlit; }

}  // namespace

int Quillbay::GetSlitSteps(int slit, std::int32_t& steps) {
  steps = kUnknownPosition;
  if (!IsSlit(slit) || !HasConfiguration()) return kFailed;
  return LoadInteger(store::SlitSteps(slit), steps) ? kDone : kFailed;
}

int Quillbay::SetSlitSteps(int slit, std::int32_t steps) {
  if (!IsSlit(slit)) return kFailed;
  return StorePosition(store::SlitSteps(slit), steps) ? kDone : kFailed;
}

int Quillbay::GetStoredSlitWidth(int slit, float& width) {
  if (!IsSlit(slit)) return kFailed;
  if (!HasConfiguration()) return kNoConfiguration;
  return LoadNumber(store::SlitWidth(slit), width) ? kDone : kFailed;
}

int Quillbay::GetSlitWidth(int slit, float& width) {
  std::int32_t steps = 0;
  if (GetSlitSteps(slit, steps) != kDone) return kFailed;
  if (steps == kUnknownPosition) return GetStoredSlitWidth(slit, width);
  const float computed = Record->SlitStepsToWidth(slit, steps);
  if (computed == 0.0f) return kFailed;
  width = computed;
  return kDone;
}

// Starts the moves; the last one is not waited for. False when one failed.
bool Quillbay::MoveSlitBy(int axis, std::int64_t difference) {
  const auto steps = [](std::int64_t count) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, kLongestSlitMove));
  };
  ControlBytes& control = ControlOf(axis);
  control[kDoubleStep] = 0;
  if (difference >= 0) {
    control[kDirection] = 1;
    return Move(axis, steps(difference), 0) == kDone;
  }
  control[kDirection] = 0;
  bool moved = Move(axis, steps(kBacklashSteps - difference), 0) == kDone;
  control[kDirection] = 1;
  platform::SleepMs(kBacklashPauseMs);
  moved = Move(axis, kBacklashSteps, 0) == kDone && moved;
  return moved;
}

// A slit whose position is not known is homed first and goes on from where
// the homing left it. A calibration whose two points have the same width
// tells no width from another, so it moves nothing.
int Quillbay::SetSlitWidth(int slit, float width) {
  if (!IsSlit(slit)) return kFailed;
  if (!HasConfiguration()) return kNoConfiguration;
  if (!Record->SlitCalibrated(slit) || std::isnan(width)) return kFailed;
  const int axis = AxisOfSlit(slit);
  std::int32_t current = 0;
  if (GetSlitSteps(slit, current) != kDone) return kFailed;
  if (current == kUnknownPosition) {
    if (HomeSlit(slit, true) != kDone) return kFailed;
    if (GetSlitSteps(slit, current) != kDone || current == kUnknownPosition) return kFailed;
  }
  const float clamped = std::clamp(width, kNarrowest, kWidest);
  const std::int32_t target = Record->SlitWidthToSteps(slit, clamped);
  if (target == current) return kDone;
  const auto a = static_cast<std::size_t>(axis);
  if (target > Record->MaxSteps[a] || target < Record->MinSteps[a]) return kOutOfRange;
  const bool moved = MoveSlitBy(axis, std::int64_t{target} - current);
  if (SetSlitSteps(slit, moved ? target : kUnknownPosition) != kDone || !moved) return kFailed;
  return StoreNumber(store::SlitWidth(slit), clamped) ? kDone : kFailed;
}

int Quillbay::HomeSlit(int slit, bool thenNarrowest) {
  if (!IsSlit(slit)) return kFailed;
  if (!HasConfiguration()) return kNoConfiguration;
  const int axis = AxisOfSlit(slit);
  ControlOf(axis)[kSensorSelect] = 1;
  if (SelectStatusRegister(axis) != kDone) return kFailed;
  int onSensor = 0;
  if (ReadSensor(1, onSensor, axis) != kDone) return kFailed;
  const bool found = SeekSlitHome(axis, onSensor);
  int result = SetSlitSteps(slit, found ? 0 : kUnknownPosition) == kDone && found ? kDone : kFailed;
  for (int i = 0; i < 2; ++i) {
    ControlOf(axis)[kSensorSelect] = 0;
    if (SelectStatusRegister(axis) != kDone) return kFailed;
  }
  if (result == kDone && thenNarrowest) SetSlitWidth(slit, kNarrowest);
  return result;
}

// The moves of the home search from a first sensor reading; false when a move
// failed or a part of the search ran out of steps. Reads after the first are
// not checked: a failed one leaves the last reading.
bool Quillbay::SeekSlitHome(int axis, int onSensor) {
  ControlBytes& control = ControlOf(axis);
  const auto read = [&] { ReadSensor(1, onSensor, axis); };
  const auto move = [&](std::int32_t steps) { return Move(axis, steps, 0) == kDone; };
  control[kDoubleStep] = 0;
  std::int32_t travelled = 0;
  while (onSensor == 1) {
    control[kDirection] = 0;
    if (!move(kLeaveSensorSteps) || (travelled += kLeaveSensorSteps) > kSearchSteps) return false;
    read();
  }
  std::int32_t found = 0;
  control[kDirection] = 1;
  while (onSensor == 0) {
    if (!move(kFindSensorSteps) || (found += kFindSensorSteps) > kSearchSteps) return false;
    read();
  }
  control[kDirection] = 0;
  platform::SleepMs(kSearchPauseMs);
  if (!move(found)) return false;
  platform::SleepMs(kSearchPauseMs);
  read();
  travelled = 0;
  while (onSensor == 1) {
    if (!move(kFindSensorSteps)) return false;
    found += kFindSensorSteps;
    if ((travelled += kFindSensorSteps) > kSearchSteps) return false;
    platform::SleepMs(kSearchPauseMs);
    read();
  }
  control[kDirection] = 1;
  // Up to the margin before the edge; from nearer, the single steps go alone.
  if (found > kEdgeMargin && !move(found - kEdgeMargin)) return false;
  for (std::int32_t steps = 0; onSensor != 1; ++steps) {
    if (steps >= kApproachSteps || !move(1)) return false;
    platform::SleepMs(kSearchPauseMs);
    read();
  }
  return true;
}

}  // namespace tarvo::accessories
