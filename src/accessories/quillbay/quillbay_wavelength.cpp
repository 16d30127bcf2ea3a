// The wavelength drive: its position and store, the drive move, the
// wavelength and the zero order.
#include <algorithm>
#include <limits>

#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/quillbay/quillbay_store.h"
#include "platform/clock.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr std::int32_t kStepsPerTurn = 480000;
constexpr std::int32_t kHalfTurn = kStepsPerTurn / 2;
// The drive always arrives moving forwards: a move backwards goes this much
// further and comes back, after a pause that lets the turret settle.
constexpr std::int32_t kBacklashSteps = 2000;
constexpr std::uint32_t kBacklashPauseMs = 250;
constexpr double kReferenceLines = 1200.0;

std::int32_t Clamped(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// A difference in steps taken the short way round one turn.
std::int32_t Quillbay::ShortWay(std::int64_t difference) {
  if (difference > kHalfTurn) difference -= kStepsPerTurn;
  if (difference < -kHalfTurn) difference += kStepsPerTurn;
  return Clamped(difference);
}

std::size_t Quillbay::TurretIndex() const {
  return static_cast<std::size_t>(std::clamp(Record->Turret, 1, kQuillbayTurretCount) - 1);
}

int Quillbay::NoGratingsOfTurret() const {
  return std::clamp(Record->NoGratings[TurretIndex()], 0, kQuillbayGratingsPerTurret);
}

float Quillbay::LinesOf(int grating) const {
  return Record->GratLines[TurretIndex()][static_cast<std::size_t>(grating - 1)];
}

std::int32_t Quillbay::ZeroOrderOf(int grating) const {
  const auto g = static_cast<std::size_t>(grating - 1);
  return Clamped(std::int64_t{Record->GratStart[TurretIndex()][g]} +
                 Record->GratOffset[TurretIndex()][g] + Record->DetOffset);
}

int Quillbay::GetWavelengthSteps(std::int32_t& steps) {
  if (WaveStepsCache != -1) {
    steps = WaveStepsCache;
    return kDone;
  }
  if (!LoadInteger(store::WavelengthSteps(), steps)) {
    steps = kUnknownPosition;
    return kFailed;
  }
  WaveStepsCache = steps;
  return kDone;
}

int Quillbay::SetWavelengthSteps(std::int32_t steps) {
  WaveStepsCache = -1;
  if (!StorePosition(store::WavelengthSteps(), steps)) return kFailed;
  WaveStepsCache = steps;
  return kDone;
}

// After a homing the drive goes on from the position the homing stored.
int Quillbay::KnownWavelengthSteps(std::int32_t& steps) {
  if (GetWavelengthSteps(steps) != kDone) return kFailed;
  if (steps != kUnknownPosition) return kDone;
  if (HomeWavelengthDrive(true) != kDone) return kFailed;
  if (GetWavelengthSteps(steps) != kDone) return kFailed;
  return steps == kUnknownPosition ? kFailed : kDone;
}

// Starts the moves of one drive move of at most half a turn; false when one
// of them failed (the others still run, so that the drive ends forwards).
bool Quillbay::RunDriveMove(std::int32_t difference) {
  if (difference == 0) return true;
  WaveControl[kDoubleStep] = 1;
  if (difference > 0) {
    WaveControl[kDirection] = 1;
    return Move(kWavelengthDrive, difference, 0) == kDone;
  }
  WaveControl[kDirection] = 0;
  bool moved = Move(kWavelengthDrive, kBacklashSteps - difference, 0) == kDone;
  WaveControl[kDirection] = 1;
  platform::SleepMs(kBacklashPauseMs);
  moved = Move(kWavelengthDrive, kBacklashSteps, 0) == kDone && moved;
  return moved;
}

// A failed move, or a drive that does not come to rest, leaves the position
// stored as not known instead of `arrival`.
int Quillbay::DriveBy(std::int32_t difference, std::int32_t arrival) {
  bool moved = RunDriveMove(difference);
  moved = WaitUntilIdle(kWavelengthDrive) == kDone && moved;
  if (SetWavelengthSteps(moved ? arrival : kUnknownPosition) != kDone) return kFailed;
  return moved ? kDone : kFailed;
}

int Quillbay::MoveWavelengthBy(std::int32_t steps) {
  if (steps == 0) return kDone;
  std::int32_t current = 0;
  if (GetWavelengthSteps(current) != kDone) return kFailed;
  const std::int32_t difference = ShortWay(steps);
  // A move from a position that is not known keeps it not known.
  const std::int32_t arrival =
      current == kUnknownPosition ? kUnknownPosition : Clamped(std::int64_t{current} + difference);
  return DriveBy(difference, arrival);
}

bool Quillbay::StoreCurrentWavelength(float wavelength, int grating) {
  const double normalised = wavelength * static_cast<double>(LinesOf(grating)) / kReferenceLines;
  return StoreNumber(store::CurrentWavelength(), static_cast<float>(normalised));
}

int Quillbay::GetWavelength(float& wavelength) {
  if (!HasConfiguration()) return kNoConfiguration;
  float normalised = 0.0f;
  if (!LoadNumber(store::CurrentWavelength(), normalised)) return kFailed;
  int grating = 0;
  if (GetGrating(grating) != kDone) return kFailed;
  const float lines = LinesOf(grating);
  wavelength = lines != 0.0f
                   ? static_cast<float>(normalised * kReferenceLines / static_cast<double>(lines))
                   : normalised;
  return kDone;
}

// Moves to `wavelength` on `grating` from wherever the drive stands; the
// caller has checked the wavelength against the grating's limits.
int Quillbay::DriveToWavelength(float wavelength, int grating) {
  std::int32_t current = 0;
  if (KnownWavelengthSteps(current) != kDone) return kFailed;
  if (!Record->HasGratingAngle(wavelength, grating)) return kFailed;
  const std::int32_t target = Record->WavelengthToSteps(wavelength, grating);
  if (target > Record->MaxSteps[kWavelengthDrive] || target < Record->MinSteps[kWavelengthDrive]) {
    return kFailed;
  }
  return DriveBy(ShortWay(std::int64_t{target} - current), target);
}

int Quillbay::SetWavelength(float wavelength) {
  if (!HasConfiguration()) return kNoConfiguration;
  int grating = 0;
  if (GetGrating(grating) != kDone) return kFailed;
  float min = 0.0f;
  float max = 0.0f;
  if (GetWavelengthLimits(grating, min, max) != kDone) return kFailed;
  if (!(wavelength >= min && wavelength <= max)) return kOutOfRange;
  if (DriveToWavelength(wavelength, grating) != kDone) return kFailed;
  const float centre = Record->CentreWavelength(wavelength, grating);
  return StoreCurrentWavelength(centre, grating) ? kDone : kFailed;
}

int Quillbay::GotoZeroOrder(int grating) {
  if (!HasConfiguration()) return kNoConfiguration;
  if (grating < 1 || grating > kQuillbayGratingsPerTurret) {
    if (GetGrating(grating) != kDone) return kFailed;
  }
  std::int32_t current = 0;
  if (KnownWavelengthSteps(current) != kDone) return kFailed;
  const std::int32_t target = ZeroOrderOf(grating);
  if (DriveBy(ShortWay(std::int64_t{target} - current), target) != kDone) return kFailed;
  return StoreNumber(store::CurrentWavelength(), 0.0f) ? kDone : kFailed;
}

int Quillbay::AtZeroOrder(bool& atZeroOrder) {
  if (!HasConfiguration()) return kNoConfiguration;
  int grating = 0;
  if (GetGrating(grating) != kDone) return kFailed;
  std::int32_t current = 0;
  if (KnownWavelengthSteps(current) != kDone) return kFailed;
  atZeroOrder = current == ZeroOrderOf(grating);
  return kDone;
}

int Quillbay::SetDetectorOffset(std::int32_t offset) {
  const std::int32_t old = Record->DetOffset;
  Record->DetOffset = offset;
  if (!StoreInteger(store::DetectorOffset(), offset)) return kFailed;
  if (offset != old) MoveWavelengthBy(Clamped(std::int64_t{offset} - old));
  return kDone;
}

int Quillbay::SetGratingOffset(int grating, std::int32_t offset) {
  if (grating < 1 || grating > kQuillbayGratingsPerTurret) return kFailed;
  int current = 0;
  if (GetGrating(current) != kDone) return kFailed;
  std::int32_t& kept = Record->GratOffset[TurretIndex()][static_cast<std::size_t>(grating - 1)];
  const std::int32_t old = kept;
  kept = offset;
  const int turret = static_cast<int>(TurretIndex()) + 1;
  if (!StoreInteger(store::GratingOffset(turret, grating), offset)) return kFailed;
  if (offset != old && grating == current) MoveWavelengthBy(Clamped(std::int64_t{offset} - old));
  return kDone;
}

}  // namespace tarvo::accessories
