// The turret and its gratings: which grating the drive stands at, the change
// of grating and turret, and each grating's wavelength range.
#include <cmath>

#include "accessories/quillbay/quillbay.h"
#include "accessories/quillbay/quillbay_registers.h"
#include "accessories/quillbay/quillbay_store.h"
#include "platform/clock.h"

namespace tarvo::accessories {

namespace {

using namespace quillbay;

constexpr std::string_view kMirror = "MIRR";
constexpr std::uint32_t kGratingSettleMs = 1000;
// The scan of a grating's range: whole nanometres up to kLongestWavelength,
// ending where the grating would turn past kSteepestAngle.
constexpr float kLongestWavelength = 2000.0f;
constexpr double kSteepestAngle = 60.0;
constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

int Quillbay::GetTurret(int& turret) {
  turret = Record->Turret;
  return kDone;
}

int Quillbay::SetTurret(int turret) {
  if (turret < 1 || turret > kQuillbayTurretCount) return kFailed;
  Record->Turret = turret;
  if (!StoreInteger(store::Turret(), turret)) return kFailed;
  return HomeWavelengthDrive(true);
}

int Quillbay::GetNumberGratings(int& count) {
  count = Record->NoGratings[TurretIndex()];
  return HasConfiguration() ? kDone : kNoConfiguration;
}

int Quillbay::GetGratingInfo(int grating, float& lines, std::string& blaze) {
  lines = 0.0f;
  if (!HasConfiguration()) return kNoConfiguration;
  if (grating < 1 || grating > NoGratingsOfTurret()) return kOutOfRange;
  lines = LinesOf(grating);
  blaze = Record->GratBlaze[TurretIndex()][static_cast<std::size_t>(grating - 1)];
  return kDone;
}

int Quillbay::GetGratingCalibration(int grating, float& lines, std::string& blaze, float& start,
                                    float& offset) {
  const int result = GetGratingInfo(grating, lines, blaze);
  if (result != kDone) return result;
  const auto g = static_cast<std::size_t>(grating - 1);
  start = static_cast<float>(Record->GratStart[TurretIndex()][g]);
  offset = static_cast<float>(Record->GratOffset[TurretIndex()][g]);
  return kDone;
}

// The grating whose range holds the drive's position: the last one whose zero
// order lies at or below it. A drive whose position is not known is homed and
// taken back to the grating last reached first.
int Quillbay::GetGrating(int& grating) {
  grating = 0;
  if (!HasConfiguration()) return kNoConfiguration;
  std::int32_t current = 0;
  if (GetWavelengthSteps(current) != kDone) return kFailed;
  if (current == kUnknownPosition) {
    // Known again before the grating change, which asks for the grating.
    if (HomeWavelengthDrive(true) != kDone) return kFailed;
    if (GetWavelengthSteps(current) != kDone || current == kUnknownPosition) return kFailed;
    SetGrating(CurrentGrating);
    if (GetWavelengthSteps(current) != kDone || current == kUnknownPosition) return kFailed;
  }
  int found = 0;
  while (found < NoGratingsOfTurret() && ZeroOrderOf(found + 1) <= current) ++found;
  if (found == 0) return kFailed;
  CurrentGrating = found;
  grating = found;
  return kDone;
}

int Quillbay::SetGrating(int grating) {
  if (!HasConfiguration()) return kNoConfiguration;
  if (grating < 1 || grating > NoGratingsOfTurret()) return kFailed;
  if (Record->GratBlaze[TurretIndex()][static_cast<std::size_t>(grating - 1)] == kMirror) {
    return GotoZeroOrder(grating);
  }
  float wavelength = 0.0f;
  if (GetWavelength(wavelength) != kDone) return kFailed;
  float min = 0.0f;
  float max = 0.0f;
  if (GetWavelengthLimits(grating, min, max) != kDone) return kFailed;
  if (!(wavelength >= min && wavelength <= max)) return kOutOfRange;
  if (DriveToWavelength(wavelength, grating) != kDone) return kFailed;
  if (!StoreCurrentWavelength(wavelength, grating)) return kFailed;
  CurrentGrating = grating;
  platform::SleepMs(kGratingSettleMs);
  return kDone;
}

// The range runs from 0 to the last whole nanometre before the grating angle
// passes 60 degrees, or to 2000 nm. A calibration without an angle at some
// wavelength of the scan answers 1.
int Quillbay::GetWavelengthLimits(int grating, float& min, float& max) {
  min = 0.0f;
  max = 0.0f;
  if (!HasConfiguration()) return kNoConfiguration;
  if (grating == -1 && GetGrating(grating) != kDone) return kFailed;
  if (grating < 1 || grating > NoGratingsOfTurret()) return kFailed;
  if (LinesOf(grating) == 0.0f) return kDone;
  // Whole nanometres, counted in an integer so that no rounding can skip one.
  for (int nm = 0; static_cast<float>(nm) < kLongestWavelength; ++nm) {
    const auto w = static_cast<float>(nm);
    if (!Record->HasGratingAngle(w, grating)) return kFailed;
    const double angle = std::asin(Record->GratingSine(w, grating)) * kDegreesPerRadian;
    if (angle > kSteepestAngle) {
      max = w - 1.0f;
      break;
    }
  }
  if (max == 0.0f) max = kLongestWavelength;
  return kDone;
}

}  // namespace tarvo::accessories
