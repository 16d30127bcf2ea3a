/*
 * Turns the lines of loop block 1 into placed copies of patterns, then into text. PlacePatterns
 * walks the lines in order, and PlaceLine adds a copy for each new pair of name and flags, taking
 * its address from the running NextAddress. CompilePatternRam writes the copies out word by word
 * once it knows that no pattern is missing and that they fit.
 */
#include "patterns/pattern_memory.h"

#include <fmt/format.h>

#include "patterns/master_file_sections.h"
#include "patterns/sequencer_program.h"

namespace tarvo {

namespace {

constexpr int kWordGroups = 6;
constexpr int kGroupBits = 8;

void PlaceLine(const PatternStore& store, const TLoopInst& line, PatternPlacement& placement) {
  const std::string name = line.MakePatternName(store.Settings);
  const PlacementFlags flags = PlacementFlags::FromColumn1(line.Column1);
  if (placement.Find(name, flags) != nullptr) return;
  const TPattern* source = store.FindLastPattern(name);
  if (source == nullptr) {
    // The walk goes on after a missing pattern; CompilePatternRam later refuses the whole
    // placement.
    placement.MissingPattern = true;
    return;
  }
  // A copy, so the flags and VS value set below never reach the store's own list.
  PlacedPattern placed{*source, placement.NextAddress};
  placed.Pattern.VSValue =
      IsVerticalShiftPattern(placed.Pattern.Name) ? store.Settings.VSSetting : 0;
  placed.Pattern.Placement = flags;
  // Counts rows, not stored words, to match the WordCount lines written per pattern: after
  // patterns of 10 and 5 rows, the next address is 15.
  placement.NextAddress += placed.Pattern.WordCount;
  placement.Placed.push_back(std::move(placed));
}

}  // namespace

bool IsVerticalShiftPattern(std::string_view name) {
  return name.starts_with("VS") || name.starts_with("vs");
}

const PlacedPattern* PatternPlacement::Find(std::string_view name,
                                            const PlacementFlags& flags) const {
  for (const PlacedPattern& placed : Placed) {
    if (placed.Pattern.Placement == flags && EqualsIgnoringCase(placed.Pattern.Name, name)) {
      return &placed;
    }
  }
  return nullptr;
}

PatternPlacement PlacePatterns(const PatternStore& store) {
  PatternPlacement placement;
  const TLoopBlock* patternLevel = store.LoopBlocks.At(1);
  if (patternLevel == nullptr) return placement;
  for (const TBlock& block : patternLevel->Blocks) {
    for (const TLoopInst& line : block.Lines) PlaceLine(store, line, placement);
  }
  return placement;
}

std::string FormatPatternWord(std::uint64_t word, std::int32_t address) {
  std::string groups;
  // Highest group first: group 5 shifts by 40, so bits 47..40 lead the line.
  for (int group = kWordGroups - 1; group >= 0; --group) {
    const auto bits = static_cast<std::int64_t>((word >> (group * kGroupBits)) & 0xFF);
    groups += ToBinaryDigits(bits, kGroupBits);
    groups += ' ';
  }
  return fmt::format("{}        {:02x}\n", groups, address);
}

ProgramBuild CompilePatternRam(PatternStore& store) {
  const PatternPlacement placement = PlacePatterns(store);
  // Dropped before the checks, so a failed compile cannot leave an earlier text behind.
  store.PatternMemoryText.reset();
  if (placement.MissingPattern) return ProgramBuild::kMissingPattern;
  // Exactly 512 words still fit, the last at address 511.
  if (placement.NextAddress > kPatternMemoryWords) return ProgramBuild::kTooLarge;

  std::string text;
  for (const PlacedPattern& placed : placement.Placed) {
    std::int32_t address = placed.Address;
    for (std::int32_t i = 1; i <= placed.Pattern.WordCount; ++i) {
      text += FormatPatternWord(placed.Pattern.GetWord(i).value_or(0), address++);
    }
  }
  text += "-1\n";
  store.PatternMemoryText = std::move(text);
  return ProgramBuild::kBuilt;
}

}  // namespace tarvo
