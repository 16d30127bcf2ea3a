/*
 * Judges a cooler from successive readings: CheckDrift notes arrival within the band, and until
 * then CountReading counts nothing.
 */
#include "api/cooler_watch.h"

#include <cmath>

namespace tarvo {
namespace {

bool WithinBand(float reading, std::int32_t setPoint) {
  return std::fabs(double{reading} - setPoint) < CoolerWatch::kBand;
}

}  // namespace

bool CoolerWatch::CheckDrift(float reading, std::int32_t setPoint) {
  if (WithinBand(reading, setPoint)) {
    targetReached_ = true;
  } else if (driftCounter_ < kDriftReadings) {
    ++driftCounter_;
    return false;
  }
  // Reached by a reading within the band, or by the thirteenth outside it after twelve were
  // counted; either way the drift count starts afresh.
  driftCounter_ = 0;
  return true;
}

std::optional<TarvoStatus> CoolerWatch::CountReading(float reading, std::int32_t setPoint) {
  if (!targetReached_) return std::nullopt;
  if (stabilisationCounter_ < kStableReadings) {
    ++stabilisationCounter_;
    return std::nullopt;
  }
  stabilisationCounter_ = 0;
  return WithinBand(reading, setPoint) ? ST_TEMP_STABILIZED : ST_TEMP_NOT_REACHED;
}

}  // namespace tarvo
