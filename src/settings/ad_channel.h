// One analogue-to-digital channel of a camera head: its horizontal-speed
// tables, calibration values, A/D type code and clock-pattern file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings/record_fields.h"

namespace tarvo {

struct ADChannel {
  static constexpr int kSpeedTables = 3;
  static constexpr int kSpeedsPerTable = 16;
  static constexpr int kGainSets = 3;
  static constexpr int kCalibrationEntries = 4;
  static constexpr std::size_t kADTypeCapacity = 16;
  static constexpr std::size_t kPatternFileCapacity = 260;

  using Calibration = std::array<std::array<std::int32_t, kCalibrationEntries>, kGainSets>;

  // Entries used in each speed table.
  std::array<std::int32_t, kSpeedTables> NumberHSSpeeds = Filled<std::int32_t, kSpeedTables>(16);
  std::int32_t BitDepth = 0;  // set from the head record
  // Horizontal speeds in MHz. Table 0 holds the channel's own speeds; tables 1
  // and 2 lose their last entry whenever table 0 loses one.
  std::array<std::array<float, kSpeedsPerTable>, kSpeedTables> HSSpeeds{};
  std::int32_t PipeLineLength = 3;
  std::array<std::int32_t, 16> Pipeline{};  // filter fields; entries 0 to 7 are used
  // Calibration per gain set and entry.
  Calibration ChNormal = Filled2D<std::int32_t, kGainSets, kCalibrationEntries>(1000);
  Calibration ChMin = Filled2D<std::int32_t, kGainSets, kCalibrationEntries>(1000);
  Calibration ChMax = Filled2D<std::int32_t, kGainSets, kCalibrationEntries>(1000);
  Calibration ChRange = Filled2D<std::int32_t, kGainSets, kCalibrationEntries>(1000);
  Calibration ChHROffset = Filled2D<std::int32_t, kGainSets, kCalibrationEntries>(1000);
  Calibration ChHRRange = Filled2D<std::int32_t, kGainSets, kCalibrationEntries>(1000);
  std::string ADType;                 // a digit 1 to 4 and a letter, as "2E"
  std::string PatternFile = "ERROR";  // "ERROR" until the head record names one

  // Entries of speed table `table` that may be read: its count, kept within the table.
  int UsedSpeeds(int table) const;

  // Drops entry `position` of table 0: the later entries move down one place,
  // and every table clears its last used entry and counts one fewer.
  void RemoveSpeedAt(int position);
};

}  // namespace tarvo
