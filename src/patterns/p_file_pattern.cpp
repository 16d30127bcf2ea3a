#include "patterns/p_file_pattern.h"

#include "patterns/master_file_sections.h"

namespace tarvo {
namespace {

// Where each placement flag goes in a placed word.
constexpr int kPlaceBit0Shift = 8;
constexpr int kPlaceBit1Shift = 9;
constexpr int kPlaceBit2Shift = 13;
constexpr int kPlaceBit6Shift = 25;
constexpr int kPlaceBit7Shift = 14;
constexpr int kPlaceBit8Shift = 4;

std::int32_t Bit(std::uint32_t column, std::uint32_t mask) { return (column & mask) ? 1 : 0; }

std::uint64_t Shifted(std::int32_t flag, int shift) {
  return static_cast<std::uint64_t>(flag) << shift;
}

}  // namespace

std::int64_t WordClocks(std::uint64_t word) {
  const auto code = static_cast<std::size_t>((word >> kDwellCodeShift) & kDwellCodeMask);
  return kDwellTable[code] + 1;
}

PlacementFlags PlacementFlags::FromColumn1(std::uint32_t bits) {
  return PlacementFlags{.PlaceBit0 = Bit(bits, column1::kPlaceBit0),
                        .PlaceBit1 = Bit(bits, column1::kPlaceBit1),
                        .PlaceBit2 = Bit(bits, column1::kPlaceBit2),
                        .PlaceBit6 = Bit(bits, column1::kPlaceBit6),
                        .PlaceBit7 = Bit(bits, column1::kPlaceBit7),
                        .PlaceBit8 = Bit(bits, column1::kPlaceBit8)};
}

std::uint64_t PlacementFlags::WordBits() const {
  return Shifted(PlaceBit2, kPlaceBit2Shift) | Shifted(PlaceBit7, kPlaceBit7Shift) |
         Shifted(PlaceBit8, kPlaceBit8Shift) | Shifted(PlaceBit0, kPlaceBit0Shift) |
         Shifted(PlaceBit6, kPlaceBit6Shift) | Shifted(PlaceBit1, kPlaceBit1Shift);
}

std::optional<std::uint64_t> TPattern::GetWord(std::int32_t index) const {
  if (index < 1 || index > WordCount) return std::nullopt;
  const std::uint64_t* stored = Words.At(index);
  const std::uint64_t word = stored ? *stored : 0;
  return word | Placement.WordBits() | (static_cast<std::uint64_t>(VSValue) << kDwellCodeShift);
}

double PatternDurationClocks(const TPattern& pattern, float clockPeriodNs) {
  std::int64_t clocks = 0;
  for (std::int32_t i = 1; i <= pattern.WordCount; ++i) clocks += WordClocks(*pattern.GetWord(i));
  return static_cast<double>(clocks) * static_cast<double>(clockPeriodNs) * 1e-9;
}

}  // namespace tarvo
