#include "time_scale.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tarvo::sim {
namespace {

bool Valid(double scale) { return std::isfinite(scale) && scale >= 0; }

double FromEnvironment() {
  const char* text = std::getenv("TARVO_SIM_TIME_SCALE");
  if (text == nullptr) return 1.0;
  std::string_view digits(text);
  double scale = 1.0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), scale);
  if (error != std::errc{} || end != digits.data() + digits.size() || !Valid(scale)) return 1.0;
  return scale;
}

std::atomic<double>& Scale() {
  static std::atomic<double> scale{FromEnvironment()};
  return scale;
}

}  // namespace

double TimeScale() { return Scale().load(); }

void SetTimeScale(double scale) {
  if (Valid(scale)) Scale().store(scale);
}

}  // namespace tarvo::sim
