/*
 * Finds patterns in the active slot's list, and sets up, empties and switches the stores of the
 * cameras. HasLists gates the lookups: while it is false ActivePatterns gives null, so
 * FindLastPattern finds nothing and GetVSAllRowCount answers its default.
 */
#include "patterns/pattern_store.h"

namespace tarvo {
namespace {

// What the head configuration assumes when a store has no "VS-all" pattern.
constexpr std::int32_t kDefaultVSAllRows = 8;

}  // namespace

// The lists are plain members, so raising the flag is enough and existing contents stay.
void PatternStore::CreateLists() { HasLists = true; }

const BoundedList<TPattern>* PatternStore::ActivePatterns() const {
  const std::int32_t slot = Settings.ActiveSlot;
  if (!HasLists || slot < 0 || slot >= kPatternSlots) return nullptr;
  return &Patterns[static_cast<std::size_t>(slot)];
}

const TPattern* PatternStore::FindLastPattern(std::string_view name) const {
  const BoundedList<TPattern>* patterns = ActivePatterns();
  if (!patterns) return nullptr;
  const TPattern* found = nullptr;
  for (const TPattern& pattern : *patterns) {
    // No early exit: a later pattern of the same name replaces the earlier match.
    if (EqualsIgnoringCase(pattern.Name, name)) found = &pattern;
  }
  return found;
}

void FreePatternData(PatternStore& store) {
  store.HasLists = false;
  store.Sections.Flush();
  store.LoopBlocks.Flush();
  for (BoundedList<TPattern>& patterns : store.Patterns) patterns.Flush();
  store.ProgramTexts.clear();
  store.SentProgramTexts.clear();
  store.PatternMemoryText.reset();
  store.SentPatternMemoryText.reset();
  store.LastBuild = ProgramBuild::kNotBuilt;
}

std::int32_t GetVSAllRowCount(const PatternStore& store) {
  const TPattern* pattern = store.FindLastPattern("VS-all");
  // A pattern that exists with no rows gives 0, not the default.
  return pattern ? pattern->WordCount : kDefaultVSAllRows;
}

PatternStore& PatternStores::SelectPatternCamera(int camera) {
  // Here the current store comes back as it is, without its lists being created.
  if (camera < 0 || camera >= kCameras) return Current();
  current_ = camera;
  PatternStore& store = Current();
  store.CreateLists();
  return store;
}

}  // namespace tarvo
