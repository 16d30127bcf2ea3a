#include "frame_timing.h"

namespace tarvo::sim {
namespace {

constexpr double kMicrosecond = 1e-6;
constexpr std::uint32_t kDefaultClockDivisor = 1000;  // a millisecond tick

struct ShiftTimes {
  double dummy_vertical;    // one dumped row
  double vertical;          // one row into the register
  double row_overhead;      // once per binned row and per dump
  double dummy_horizontal;  // one skipped column
  double horizontal;        // one read column
};

ShiftTimes ShiftTimesOf(const AcquisitionBlock& words) {
  return {words[block::kDummyVerticalShift] * kMicrosecond,
          words[block::kVerticalShift] * kMicrosecond, words[block::kRowOverhead] * kMicrosecond,
          words[block::kDummyHorizontalShift] * kMicrosecond,
          words[block::kHorizontalShift] * kMicrosecond};
}

double ReadoutSeconds(const RowTable& table, const ShiftTimes& t) {
  double total = 0;
  for (const RowGroup& group : table.groups) {
    if (group.dump_before != 0) total += group.dump_before * t.dummy_vertical + t.row_overhead;
    double row = group.vbin * t.vertical + t.row_overhead + group.columns_left * t.dummy_horizontal;
    for (const AreaStretch& stretch : group.stretches) {
      row += stretch.skip * t.dummy_horizontal +
             static_cast<double>(stretch.count) * stretch.hbin * t.horizontal;
    }
    total += group.repeat * row;
  }
  return total;
}

// The step by which the host lengthens a cycle: clearing the sensor and one line.
double WaitUnitSeconds(const FrameGeometry& geometry, const ShiftTimes& t) {
  return (geometry.rows_before + geometry.height) * t.dummy_vertical +
         geometry.LineLength() * t.dummy_horizontal + t.row_overhead;
}

}  // namespace

FrameTiming TimingOf(const AcquisitionPlan& plan) {
  const AcquisitionBlock& words = plan.block;
  ShiftTimes shifts = ShiftTimesOf(words);
  std::uint32_t divisor = words[block::kClockDivisor];
  double tick = (divisor == 0 ? kDefaultClockDivisor : divisor) * kMicrosecond;

  FrameTiming timing;
  timing.exposure = words[block::kExposure] * tick;
  if (words[block::kAcquisitionMode] == kModeFastKinetics) {
    double shift = static_cast<double>(words[block::kFastKineticsRows]) *
                   words[block::kFastKineticsShift] * kMicrosecond;
    timing.exposure = words[block::kFastKineticsSeries] * (timing.exposure + shift);
  }
  timing.readout = ReadoutSeconds(plan.table, shifts);
  double unit = WaitUnitSeconds(plan.geometry, shifts);
  timing.accumulate_gap = words[block::kAccumulateWaitUnits] * unit;
  timing.kinetic_gap = words[block::kKineticWaitUnits] * unit;
  return timing;
}

}  // namespace tarvo::sim
