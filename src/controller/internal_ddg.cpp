// The internal delay generator of the USB intensified head, which the gate
// stepping reprograms for every image.
#include "controller/internal_ddg.h"

#include <cmath>
#include <limits>

#include "controller/intensifier_registers.h"
#include "controller/micro.h"
#include "platform/byte_order.h"

namespace tarvo {

namespace intensifier {

std::int64_t TruncatedSteps(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; anything from there on saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::array<std::uint8_t, kDelayGeneratorValueBytes> FortyBits(std::int64_t value) {
  std::array<std::uint8_t, kDelayGeneratorValueBytes> bytes{};
  PutLittleEndian(bytes, 0, static_cast<std::uint64_t>(value), bytes.size());
  return bytes;
}

}  // namespace intensifier

using namespace intensifier;

TarvoStatus WriteDelayGeneratorValue(Micro& micro, std::int32_t device, std::int64_t value) {
  const auto bytes = FortyBits(value);
  TarvoStatus first = ST_SUCCESS;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const TarvoStatus status =
        micro.I2CWrite(device, kDelayGeneratorValueFirst + static_cast<std::int32_t>(i), bytes[i]);
    if (i == 0) first = status;
  }
  micro.I2CWrite(device, kDelayGeneratorCommit, 0);
  return first;
}

// The t0 code goes out twice: the second write tells whether the head logic
// is listening, and nothing more is sent to a head that is not.
TarvoStatus Micro::SetInternalDelayGenerator(double t0, double delay, double width) {
  if (delay + width > kLongestGatePs) delay = kLongestGatePs - width;
  const std::int64_t d = TruncatedSteps(kStepsPerPs * delay);
  const std::int64_t e = TruncatedSteps(kStepsPerPs * (delay + width));
  I2CWrite(kDelayGeneratorDevice, kDelayGeneratorSelect, kT0Code);
  const TarvoStatus status = I2CWrite(kDelayGeneratorDevice, kDelayGeneratorSelect, kT0Code);
  if (status != ST_SUCCESS) return status;
  if (t0 != kNoDelayGeneratorT0) {
    WriteDelayGeneratorValue(*this, kDelayGeneratorDevice, TruncatedSteps(kStepsPerNs * t0));
  }
  I2CWrite(kDelayGeneratorDevice, kDelayGeneratorSelect, kDelayCode);
  WriteDelayGeneratorValue(*this, kDelayGeneratorDevice, d);
  I2CWrite(kDelayGeneratorDevice, kDelayGeneratorSelect, kEndCode);
  WriteDelayGeneratorValue(*this, kDelayGeneratorDevice, e);
  I2CWrite(kDelayGeneratorDevice, kDelayGeneratorSelect, kStartCode);
  I2CWrite(kDelayGeneratorDevice, kDelayGeneratorCommit, 0);
  return status;
}

}  // namespace tarvo
