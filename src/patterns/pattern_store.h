// PatternStore: everything the clock-pattern compiler keeps for one camera.
//
// The parsed master-file sections, the loop blocks of the selected section as
// the last build copied, substituted and fitted them, one pattern list per A/D
// channel, the compiled texts with the copies last sent to the head, the
// compiler settings, and how the last build came out. Each camera has its own
// store; the compiler's operations are handed the store they work on, so
// compiling for one camera never touches another's values.
//
// A store starts without lists (HasLists false): SelectPatternCamera creates
// them and FreePatternData drops them again. A store has no lock; the camera's
// API lock serialises everything that uses it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/bounded_list.h"
#include "patterns/compile_context.h"
#include "patterns/master_file_sections.h"
#include "patterns/p_file_pattern.h"

namespace tarvo {

// How the last build (or compile after a refit) of a store came out. Anything
// but kBuilt means the head must not be given the store's texts.
enum class ProgramBuild : std::int32_t {
  kNotBuilt = 0,        // no build since the lists were created
  kBuilt = 1,           // program and pattern-memory texts are the settings' own
  kNoPatternData = 2,   // the store has no lists
  kNoSection = 3,       // no section of the master file fits the settings
  kMissingPattern = 4,  // a line names a pattern that the active list lacks
  kMissingBlock = 5,    // a line names a block that the loop block below lacks
  kTooLarge = 6,        // more than the head or the compiler's tables hold
  kNoReadoutAreas = 7,  // the settings' geometry gives no area to read out
};

// Results of the master-file and P-file readers.
inline constexpr std::int32_t kPatternFileRead = 0;
// The file opens from neither source, or it is outside its format.
inline constexpr std::int32_t kPatternFileUnreadable = 3;

struct PatternStore {
  static constexpr int kPatternSlots = 4;  // one pattern list per A/D channel

  bool HasLists = false;
  BoundedList<TTrigger> Sections;
  BoundedList<TLoopBlock> LoopBlocks;  // of the selected section
  std::array<BoundedList<TPattern>, kPatternSlots> Patterns;

  // One program text per loop block (index 0 is loop block 1), none when the
  // last compile failed; the pattern-memory text, nothing when its compile
  // failed. The Sent copies are what the head was last given.
  std::vector<std::string> ProgramTexts;
  std::vector<std::string> SentProgramTexts;
  std::optional<std::string> PatternMemoryText;
  std::optional<std::string> SentPatternMemoryText;

  CompilerSettings Settings;
  ProgramBuild LastBuild = ProgramBuild::kNotBuilt;

  // Creates the lists when missing (each empty). Lists that exist stay.
  void CreateLists();

  // The pattern list in use (Settings.ActiveSlot), or null when the store has
  // no lists or the slot is outside 0..3.
  const BoundedList<TPattern>* ActivePatterns() const;

  // The last pattern of the active list named `name` (without regard to case),
  // or null.
  const TPattern* FindLastPattern(std::string_view name) const;
};

// Drops the store's lists, texts and sent copies; HasLists becomes false and
// LastBuild kNotBuilt. The compiler settings stay.
void FreePatternData(PatternStore& store);

// The rows of the last pattern named "VS-all" (without regard to case) in the
// active pattern list; 8 when there is no such list or pattern. The head
// configuration uses it to work out its vertical-shift speeds.
std::int32_t GetVSAllRowCount(const PatternStore& store);

// The stores of the eight cameras and which of them is current. Only the API
// layer chooses the current store; what it hands down is a PatternStore.
class PatternStores {
 public:
  static constexpr int kCameras = 8;

  // Creates the lists of camera `camera`'s store when missing and makes it the
  // current one. `camera` is 0..7 (the caller checks; another number changes
  // nothing).
  PatternStore& SelectPatternCamera(int camera);
  int CurrentPatternCamera() const { return current_; }
  PatternStore& Current() { return stores_[static_cast<std::size_t>(current_)]; }
  // Camera `camera`'s store; std::out_of_range outside 0..7.
  PatternStore& Store(int camera) { return stores_.at(static_cast<std::size_t>(camera)); }

 private:
  std::array<PatternStore, kCameras> stores_{};
  int current_ = 0;
};

}  // namespace tarvo
