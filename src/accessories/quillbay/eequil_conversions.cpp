// The record's conversions between wavelengths or slit widths and motor steps.
//
// The wavelength drive turns the grating turret, 480000 steps a turn. The
// calibration polynomial gives the sine of the grating angle for a wavelength
// normalised to a 1200 lines/mm grating; the worm gear adds a periodic error;
// each grating's zero order lies at its start position plus its offset plus the
// detector offset.
#include <cmath>
#include <limits>
#include <numbers>

#include "accessories/quillbay/eequil_data.h"

namespace tarvo::accessories {

namespace {

constexpr double kStepsPerTurn = 480000.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kReferenceLines = 1200.0;
// What WavelengthToSteps answers where the calibration gives no angle.
constexpr std::int32_t kNoAngleSteps = 1;
// The centring search moves its ends by this much per step, and gives up
// after this many steps (1000 nm) on a calibration that does not change there.
constexpr float kCentreStep = 0.01f;
constexpr int kCentreSearchSteps = 100000;

// Rounded half away from zero, held inside the range of a step position.
std::int32_t RoundedSteps(double value) {
  const double rounded = value > 0.0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
  if (!(rounded > std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (!(rounded < std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

bool InTables(int turret, int grating) {
  return turret >= 1 && turret <= kQuillbayTurretCount && grating >= 1 &&
         grating <= kQuillbayGratingsPerTurret;
}

}  // namespace

double EEQuilData::GratingSine(float wavelength, int grating) const {
  if (!InTables(Turret, grating)) return std::numeric_limits<double>::quiet_NaN();
  const double lines =
      GratLines[static_cast<std::size_t>(Turret - 1)][static_cast<std::size_t>(grating - 1)];
  const double x = wavelength * lines / kReferenceLines;
  double y = 0.0;
  for (const float p : Poly) y = y * x + p;  // P0 x^4 + P1 x^3 + P2 x^2 + P3 x + P4
  return y;
}

bool EEQuilData::HasGratingAngle(float wavelength, int grating) const {
  const double y = GratingSine(wavelength, grating);
  return y >= -1.0 && y <= 1.0;
}

double EEQuilData::WormCorrection(double steps) const {
  if (SinFrequency == 0.0f) return 0.0;
  return SinAmplitude * std::sin(2.0 * std::numbers::pi * steps / SinFrequency + SinPhase);
}

std::int32_t EEQuilData::WavelengthToSteps(float wavelength, int grating) const {
  if (!HasGratingAngle(wavelength, grating)) return kNoAngleSteps;
  const double angle = std::asin(GratingSine(wavelength, grating)) * kDegreesPerRadian;
  double s = angle * kStepsPerTurn / 360.0;
  s += WormCorrection(s);
  if (s < 0.0) s = 0.0;
  const auto t = static_cast<std::size_t>(Turret - 1);
  const auto g = static_cast<std::size_t>(grating - 1);
  return RoundedSteps(s + GratStart[t][g] + static_cast<double>(GratOffset[t][g]) + DetOffset);
}

// The middle of the wavelengths that map to the same step position as
// `wavelength`, found 0.01 nm at a time on either side.
float EEQuilData::CentreWavelength(float wavelength, int grating) const {
  if (wavelength == 0.0f) return 0.0f;
  const std::int32_t steps = WavelengthToSteps(wavelength, grating);
  const auto edge = [&](float direction) -> std::optional<float> {
    float end = wavelength;
    for (int i = 0; i < kCentreSearchSteps; ++i) {
      end += direction * kCentreStep;
      if (WavelengthToSteps(end, grating) != steps) return end + direction * kCentreStep;
    }
    return std::nullopt;
  };
  const std::optional<float> low = edge(-1.0f);
  const std::optional<float> high = edge(1.0f);
  if (!low || !high) return wavelength;
  return (*low + *high) / 2.0f;
}

bool EEQuilData::SlitCalibrated(int slit) const {
  const std::array<std::int32_t, 4>& points = slit == 0 ? PolySlit : PolyOutputSlit;
  return (slit == 0 || slit == 1) && points[1] != points[3];
}

std::int32_t EEQuilData::SlitWidthToSteps(int slit, float width) const {
  if (slit != 0 && slit != 1) return 0;
  const std::array<float, 3>& k = slit == 0 ? SlitCoef : OutputSlitCoef;
  const double w = width;
  return RoundedSteps(k[0] * w * w + k[1] * w + k[2]);
}

// The positive root of a w^2 + b w + (c - steps) = 0; 0 when there is none.
float EEQuilData::SlitStepsToWidth(int slit, std::int32_t steps) const {
  if (slit != 0 && slit != 1) return 0.0f;
  const std::array<float, 3>& k = slit == 0 ? SlitCoef : OutputSlitCoef;
  const double a = k[0];
  const double b = k[1];
  const double c = k[2] - static_cast<double>(steps);
  if (a == 0.0) return b == 0.0 ? 0.0f : static_cast<float>(-c / b);
  const double discriminant = b * b - 4.0 * a * c;
  if (discriminant < 0.0) return 0.0f;
  const double r1 = (-b + std::sqrt(discriminant)) / (2.0 * a);
  const double r2 = (-b - std::sqrt(discriminant)) / (2.0 * a);
  if (r1 > 0.0) return static_cast<float>(r1);
  if (r2 > 0.0) return static_cast<float>(r2);
  return 0.0f;
}

}  // namespace tarvo::accessories
