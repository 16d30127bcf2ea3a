// The MCP voltage of an intensified head from its raw reading, by the
// calibration line through the head record's two points (MCPRawLow,
// MCPVoltageLow) and (MCPRawHigh, MCPVoltageHigh).
#pragma once

#include <cstdint>
#include <optional>

#include "api/argument_checks.h"
#include "settings/acq_data.h"

namespace tarvo {

// Volts for `raw` (0..255); nothing when the two points share their raw value.
// The offset is truncated towards zero before it is added, as the head's
// calibration sheet gives it.
inline std::optional<std::int32_t> McpVoltageFromRaw(std::int32_t raw, const AcqData& s) {
  const std::int32_t rawSpan = std::int32_t{s.MCPRawHigh} - std::int32_t{s.MCPRawLow};
  if (rawSpan == 0) return std::nullopt;
  const float slope = static_cast<float>(std::int64_t{s.MCPVoltageHigh} - s.MCPVoltageLow) /
                      static_cast<float>(rawSpan);
  const std::int32_t offset =
      TruncatedToInt32(static_cast<double>(s.MCPVoltageLow) - s.MCPRawLow * double{slope});
  return TruncatedToInt32(raw * double{slope} + offset);
}

}  // namespace tarvo
