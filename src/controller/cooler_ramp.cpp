#include "controller/cooler_ramp.h"

namespace tarvo {
namespace {

constexpr std::int32_t kFullScaleCode = 255;
constexpr std::int32_t kDefaultRampRate = 10;
constexpr std::int32_t kMinRampRate = 1;
constexpr std::int32_t kMaxRampRate = 100;
constexpr double kRampWordAtRate10 = 2000000.0;

}  // namespace

std::int32_t ControllerDacCode(std::int32_t celsius, std::int32_t maximum, std::int32_t minimum) {
  const std::int64_t span = std::int64_t{maximum} - minimum;
  if (span == 0) return 0;
  // 64-bit, so that no range read from a configuration file overflows.
  return static_cast<std::int32_t>((std::int64_t{maximum} - celsius) * kFullScaleCode / span);
}

std::int32_t ValidRampRate(std::int32_t rate) {
  return rate < kMinRampRate || rate > kMaxRampRate ? kDefaultRampRate : rate;
}

std::uint32_t CoolerRampWord(std::int32_t rate) {
  return static_cast<std::uint32_t>(10.0 / rate * kRampWordAtRate10);
}

}  // namespace tarvo
