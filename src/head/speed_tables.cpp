#include "head/speed_tables.h"

#include <fmt/printf.h>
#include <algorithm>

#include "settings/acq_data.h"

namespace tarvo {

std::size_t SpeedTableOutputs(const AcqData& settings) {
  return settings.NoSensorOutputs == 2 ? 2 : 1;
}

std::size_t SpeedCount(const AcqData& settings) {
  return static_cast<std::size_t>(std::max(settings.NumberHSSpeeds, 0));
}

std::optional<std::size_t> SpeedTableEntry(const AcqData& settings, std::size_t output,
                                           std::size_t table) {
  const std::size_t entry = output * SpeedCount(settings) + table;
  if (entry >= AcqData::kSpeedRegisterTables) return std::nullopt;
  return entry;
}

std::string SpeedName(const AcqData& settings, std::size_t speed) {
  if (speed >= AcqData::kMaxHSSpeeds) return {};
  const std::int32_t channel = settings.HSSpeedChannel[speed];
  std::string type;
  if (channel >= 0 && channel < AcqData::kADChannels) {
    type = settings.ADChannels[static_cast<std::size_t>(channel)].ADType;
  }
  return fmt::sprintf("%s%g", type, settings.HSSpeeds[speed]);
}

}  // namespace tarvo
