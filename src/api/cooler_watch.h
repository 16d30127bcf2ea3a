// The temperature monitor's judgement of a cooler, apart from the hardware:
// whether the head has reached its set point, whether it has stayed there, and
// when an XR4 head is to be sent its set point again. The monitor feeds it one
// reading every 5000 ms; the temperature functions restart it.
#pragma once

#include <cstdint>
#include <optional>

#include "tarvo.h"

namespace tarvo {

class CoolerWatch {
 public:
  // Readings within this many degrees of the set point are at the set point.
  static constexpr float kBand = 2.5f;
  // Readings outside the band before the set point is sent again.
  static constexpr std::int32_t kDriftReadings = 12;
  // Readings after reaching the set point between two decisions, less one.
  static constexpr std::int32_t kStableReadings = 24;

  // Notes one reading against `setPoint`. True when the set point is due to be
  // sent again: the reading came within the band, or it has stayed outside for
  // kDriftReadings readings before this one.
  bool CheckDrift(float reading, std::int32_t setPoint);

  // Once the set point has been reached, every kStableReadings + 1 readings a
  // decision: ST_TEMP_STABILIZED when this reading lies within the band, else
  // ST_TEMP_NOT_REACHED. Nothing in between.
  std::optional<TarvoStatus> CountReading(float reading, std::int32_t setPoint);

  // A new set point, or the cooler switched on: the set point has to be
  // reached again.
  void Restart() {
    stabilisationCounter_ = 0;
    targetReached_ = false;
  }

  bool TargetReached() const { return targetReached_; }

 private:
  std::int32_t stabilisationCounter_ = 0;
  bool targetReached_ = false;
  std::int32_t driftCounter_ = 0;
};

}  // namespace tarvo
