/*
 * Holds the arithmetic that turns a requested time into line counts. A unit pattern's duration
 * divides the time into passes, the passes are rounded to a step, and the total is broken into
 * factors that a pair of lines can share. The store is only read here; SetCount alone writes, into
 * the line it is handed.
 */
#include "patterns/count_fitting_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "patterns/p_file_pattern.h"

namespace tarvo::fitting {

bool HasActivePatterns(const PatternStore& store) {
  const BoundedList<TPattern>* patterns = store.ActivePatterns();
  return patterns != nullptr && !patterns->Empty();
}

void SetCount(TLoopInst& line, std::int64_t count) {
  line.CountText = fmt::format("{}", std::clamp<std::int64_t>(count, 0, kLineCountMax));
}

double UnitDuration(const PatternStore& store, std::string_view name, std::int32_t vsValue) {
  const TPattern* found = store.FindLastPattern(name);
  if (found == nullptr) return 0.0;
  // The VS value is set on a copy, so the pattern in the store keeps its own.
  TPattern unit = *found;
  unit.VSValue = vsValue;
  return PatternDurationClocks(unit, store.Settings.ClockPeriodNs);
}

double ExposureUnit(const PatternStore& store) {
  const CompilerSettings& s = store.Settings;
  return UnitDuration(store, fmt::format("HS-EXP{}{}", s.NameSuffix1, s.NameSuffix2), 0);
}

double ShutterUnit(const PatternStore& store) {
  const CompilerSettings& s = store.Settings;
  return UnitDuration(store, fmt::format("HS{}{}", s.NameSuffix1, s.NameSuffix2), 0);
}

double DumpUnit(const PatternStore& store) {
  return UnitDuration(store, "VS-dump", store.Settings.VSSetting);
}

double Passes(double time, double unit) {
  // The negated comparisons also turn a NaN into 0 passes.
  if (!(unit > 0.0) || !(time > 0.0)) return 0.0;
  return std::min(time / unit, kPassTotalMax);
}

std::int64_t CoarseStep(double passes, std::int64_t step, int digits) {
  if (passes <= kCoarsenAbove) return step;
  // 2,500,000 passes with 3 digits: the logarithm floors to 6, the exponent is 3 and the step
  // 1000.
  const int exponent = static_cast<int>(std::floor(std::log10(passes))) - digits;
  std::int64_t coarse = 1;
  for (int i = 0; i < exponent; ++i) coarse *= 10;
  return coarse;
}

std::int64_t RoundToStep(double passes, std::int64_t step) {
  // Adding a half and truncating rounds half up for the counts of time this is
  // given, which are not negative.
  // NOLINTNEXTLINE(bugprone-incorrect-roundings)
  return step * static_cast<std::int64_t>(passes / static_cast<double>(step) + 0.5);
}

std::int64_t LargestDivisor(std::int64_t x, std::int64_t limit, std::int64_t lowest) {
  // A total of 0 skips the loop and gives 1, so callers can divide by the result.
  for (std::int64_t d = std::min(x, limit); d >= lowest && d >= 1; --d) {
    if (x % d == 0) return d;
  }
  return 1;
}

PairCounts SplitPair(std::int64_t passes) {
  // 16384 passes split into 1 and 16383, 16385 into 16384 and 1.
  const std::int64_t first = passes > kFirstLineMax ? kFirstLineMax : 1;
  return {first, passes - first};
}

}  // namespace tarvo::fitting
