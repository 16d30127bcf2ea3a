// What the card knows of an acquisition when it starts: the frame geometry of
// host command 19, the acquisition block of host command 7 and the row-event
// table of host command 9. The card learns nothing else about the sensor.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "row_table.h"

namespace tarvo::sim {

// The frame geometry of host command 19: rows and columns around the image area,
// in the order the block carries them.
struct FrameGeometry {
  std::int32_t rows_before = 0;  // dark rows shifted out before the first image row
  std::int32_t height = 0;       // image rows
  std::int32_t rows_after = 0;   // dark rows above the image
  std::int32_t columns_before = 0;
  std::int32_t width = 0;  // image columns
  std::int32_t columns_after = 0;

  std::int32_t Rows() const { return rows_before + height + rows_after; }
  std::int32_t LineLength() const { return columns_before + width + columns_after; }

  // A frame a sensor could have: nothing negative, an image area, and no more
  // pixels than the card's memory could hold.
  bool Plausible() const {
    constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
    constexpr std::int32_t kMaxSide = 1 << 16;
    for (std::int32_t side :
         {rows_before, height, rows_after, columns_before, width, columns_after}) {
      if (side < 0 || side > kMaxSide) return false;
    }
    return width > 0 && height > 0 && std::int64_t{Rows()} * LineLength() <= kMaxPixels;
  }
};

// Word numbers of the 30-word acquisition block (times in microseconds).
namespace block {
constexpr std::size_t kWords = 30;
constexpr std::size_t kAcquisitionMode = 0;  // 1 single, 2 accumulate, 3 series, 4 fast kinetics, 6
constexpr std::size_t kReadMode = 1;
constexpr std::size_t kTriggerMode = 3;
constexpr std::size_t kExposure = 5;  // in clock ticks (see kClockDivisor)
constexpr std::size_t kFrameWaitUnits = 6;
constexpr std::size_t kAccumulateWaitUnits = 7;
constexpr std::size_t kKineticWaitUnits = 8;
constexpr std::size_t kAccumulations = 9;
constexpr std::size_t kImages = 10;  // kRunTillAbort: until aborted
constexpr std::size_t kDummyVerticalShift = 11;
constexpr std::size_t kVerticalShift = 12;
constexpr std::size_t kRowOverhead = 13;
constexpr std::size_t kDummyHorizontalShift = 14;
constexpr std::size_t kHorizontalShift = 15;
constexpr std::size_t kFastKineticsRows = 16;
constexpr std::size_t kFastKineticsSeries = 17;
constexpr std::size_t kClockDivisor = 18;  // microseconds per tick of the card's clock
constexpr std::size_t kFastKineticsShift = 26;
constexpr std::size_t kPixelsPerImage = 27;
constexpr std::size_t kImagesPerDma = 28;
}  // namespace block

using AcquisitionBlock = std::array<std::uint32_t, block::kWords>;

// Acquisition modes as the block carries them (run till abort arrives as a series).
constexpr std::uint32_t kModeAccumulate = 2;
constexpr std::uint32_t kModeFastKinetics = 4;
// The image count of a series that runs until it is aborted.
constexpr std::uint32_t kRunTillAbort = 0x7FFFFFFF;

enum class Scene { kLines, kRamp };

class HeadSlot;

struct AcquisitionPlan {
  FrameGeometry geometry;
  AcquisitionBlock block{};
  RowTable table;
  Scene scene = Scene::kLines;
  std::uint32_t seed = 1;  // of the noise of the lines scene
  // A sequencer head, whose program makes the pixels; null: the card forms them
  // through the row table.
  HeadSlot* head = nullptr;
};

}  // namespace tarvo::sim
