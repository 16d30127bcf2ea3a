#include "patterns/section_selection.h"

#include "patterns/count_fitting.h"
#include "patterns/count_symbols.h"
#include "patterns/pattern_memory.h"
#include "patterns/pattern_text.h"
#include "patterns/section_selection_code.h"
#include "patterns/section_selection_steps.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

// The first section named `code`, without regard to case.
const TTrigger* FindSection(const BoundedList<TTrigger>& sections, std::string_view code) {
  for (const TTrigger& section : sections) {
    if (EqualsIgnoringCase(section.Name, code)) return &section;
  }
  return nullptr;
}

// Copies the section, compiles its pattern memory and fills in its counts.
ProgramBuild BuildSection(PatternStore& store, const TTrigger& section, AcqData& settings,
                          const CountSymbolBase& symbols) {
  // Every build starts from the section as it was read.
  for (const TLoopBlock& loopBlock : section.LoopBlocks) store.LoopBlocks.Append(loopBlock);
  const ProgramBuild memory = CompilePatternRam(store);
  if (memory != ProgramBuild::kBuilt) return memory;
  if (!UnrollRandomTrackDumps(store.LoopBlocks, settings)) return ProgramBuild::kTooLarge;
  SubstituteCountSymbols(store.LoopBlocks, symbols);
  FitSectionCounts(store, settings);
  return ProgramBuild::kBuilt;
}

ProgramBuild Build(PatternStore& store, CompileContext& context, AcqData& settings) {
  if (!store.HasLists) return ProgramBuild::kNoPatternData;
  // Until a section is copied the list stays empty, so that a build that fails
  // leaves nothing that a later compile or fit could take for its program.
  store.LoopBlocks.Flush();
  CopyBuildSettings(settings, store.Settings);
  if (!FillCompileContext(settings, context)) return ProgramBuild::kTooLarge;
  if (!RebuildReadoutAreas(settings, store.Settings)) return ProgramBuild::kNoSection;
  if (settings.ReadoutAreas.empty()) return ProgramBuild::kNoReadoutAreas;

  const CountSymbolBase symbols =
      ComputeCountSymbolBase(settings, store.Settings, settings.ReadoutAreas);
  const std::string code = SectionCode(settings, store.Settings, symbols.XBin, symbols.MTDump);
  const TTrigger* section = FindSection(store.Sections, code);
  if (!section) return ProgramBuild::kNoSection;
  const ProgramBuild built = BuildSection(store, *section, settings, symbols);
  if (built != ProgramBuild::kBuilt) store.LoopBlocks.Flush();
  return built;
}

}  // namespace

void SetPatternAcqMode(PatternStore& store, std::int32_t mode) {
  store.Settings.PatternAcqMode = mode;
}

void SetPatternShutterTimes(PatternStore& store, float open, float close) {
  store.Settings.ShutterOpenTime = open;
  store.Settings.ShutterCloseTime = close;
}

void SetVSPatternParam(PatternStore& store, std::int32_t value) {
  store.Settings.VSSetting = value;
}

void SetPatternHeadSuffix(PatternStore& store, std::string_view text) {
  store.Settings.NameSuffix1 = std::string(text.substr(0, CompilerSettings::kNameSuffix1Capacity));
}

void SetPatternAmpSuffix(PatternStore& store, std::string_view text) {
  store.Settings.NameSuffix2 = std::string(text.substr(0, CompilerSettings::kNameSuffix2Capacity));
}

ProgramBuild BuildSequencerProgram(PatternStore& store, CompileContext& context,
                                   AcqData& settings) {
  store.LastBuild = Build(store, context, settings);
  return store.LastBuild;
}

}  // namespace tarvo
