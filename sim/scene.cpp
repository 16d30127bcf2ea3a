#include "scene.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tarvo::sim {
namespace {

constexpr std::uint32_t kRampModulus = 251;
constexpr std::uint32_t kRampRowStep = 3;
constexpr std::uint32_t kRampExposureStep = 7;

// Emission lines: position as a fraction of the width, peak counts, width in columns.
struct Line {
  double position;
  double peak;
  double sigma;
};
constexpr std::array<Line, 4> kLines = {{
    {0.18, 1800.0, 2.0},
    {0.41, 5200.0, 1.5},
    {0.47, 2600.0, 1.5},
    {0.76, 3900.0, 2.5},
}};
constexpr double kBackground = 120.0;
constexpr int kNoiseSpan = 9;  // counts, centred on 0

}  // namespace

SceneCharge::SceneCharge(Scene scene, const FrameGeometry& geometry, std::uint32_t seed)
    : scene_(scene), noise_(seed) {
  if (scene_ != Scene::kLines) return;
  for (std::int32_t x = 1; x <= geometry.width; ++x) {
    double value = 0;
    for (const Line& line : kLines) {
      double offset = (x - line.position * geometry.width) / line.sigma;
      value += line.peak * std::exp(-0.5 * offset * offset);
    }
    spectrum_.push_back(value);
  }
  // Lit most in the middle rows, falling off toward the ends.
  double middle = (geometry.height + 1) / 2.0;
  for (std::int32_t y = 1; y <= geometry.height; ++y) {
    double from_middle = (y - middle) / (geometry.height / 2.0 + 1.0);
    slit_.push_back(1.0 - from_middle * from_middle);
  }
}

std::uint32_t SceneCharge::At(std::int32_t x, std::int32_t y, std::uint32_t k) {
  if (scene_ == Scene::kRamp) {
    std::uint64_t sum = static_cast<std::uint64_t>(x) +
                        kRampRowStep * static_cast<std::uint64_t>(y) +
                        std::uint64_t{kRampExposureStep} * k;
    return static_cast<std::uint32_t>(sum % kRampModulus);
  }
  return Lines(x, y);
}

std::uint32_t SceneCharge::Lines(std::int32_t x, std::int32_t y) {
  auto column = static_cast<std::size_t>(x - 1);
  auto row = static_cast<std::size_t>(y - 1);
  double value = kBackground;
  if (x >= 1 && y >= 1 && column < spectrum_.size() && row < slit_.size()) {
    value += spectrum_[column] * slit_[row];
  }
  int noise = static_cast<int>(noise_() % kNoiseSpan) - kNoiseSpan / 2;
  return static_cast<std::uint32_t>(std::lround(value) + noise);
}

Scene SceneFromEnvironment() {
  const char* name = std::getenv("TARVO_SIM_SCENE");
  return name != nullptr && std::string_view(name) == "ramp" ? Scene::kRamp : Scene::kLines;
}

}  // namespace tarvo::sim
