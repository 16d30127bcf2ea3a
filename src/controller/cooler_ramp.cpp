#include "controller/cooler_ramp.h"

#include <cmath>
#include <cstdlib>

#include "settings/cooler_set_point.h"

namespace tarvo {
namespace {

constexpr std::int32_t kDefaultRampRate = 10;
constexpr std::int32_t kMinRampRate = 1;
constexpr std::int32_t kMaxRampRate = 100;
constexpr double kRampWordAtRate10 = 2000000.0;
constexpr std::int32_t kWarmUpCelsius = 20;

}  // namespace

std::int32_t ValidRampRate(std::int32_t rate) {
  return rate < kMinRampRate || rate > kMaxRampRate ? kDefaultRampRate : rate;
}

std::uint32_t CoolerRampWord(std::int32_t rate) {
  return static_cast<std::uint32_t>(10.0 / rate * kRampWordAtRate10);
}

std::int32_t RampTarget(std::int32_t requested, float currentCelsius, std::int32_t idleCelsius) {
  if (requested == kCoolerOff && currentCelsius < static_cast<float>(idleCelsius)) {
    return kWarmUpCelsius;
  }
  return requested;
}

// `currentCelsius` is a converted sensor byte, well inside the range of int.
std::int32_t RampStep(std::int32_t target, float currentCelsius, std::int32_t stepLimit) {
  const double current = currentCelsius;
  const auto difference = static_cast<std::int64_t>(std::trunc(target - current));
  if (std::llabs(difference) <= stepLimit) return target;
  const double step = target >= current ? stepLimit : -stepLimit;
  return static_cast<std::int32_t>(std::trunc(current + step));
}

}  // namespace tarvo
