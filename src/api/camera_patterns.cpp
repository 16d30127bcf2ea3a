#include "api/camera_patterns.h"

#include <cstdint>

#include "controller/micro.h"
#include "patterns/count_fitting.h"
#include "patterns/section_selection.h"
#include "patterns/sequencer_program.h"
#include "patterns/settings_program.h"
#include "settings/acq_data.h"

namespace tarvo {

namespace {

// Heads from this engine version on take their program as one block.
constexpr std::uint8_t kFirstBlockEngine = 100;

}  // namespace

PatternStore& PatternsOf(Camera& camera) {
  return camera.library.PatternData().Store(camera.index);
}

ProgramBuild RunPatternTiming(Camera& camera) {
  AcqData& s = *camera.slot.settings;
  PatternStore& store = PatternsOf(camera);
  SetPatternAcqMode(store, s.AcqMode);
  return CompileSettingsProgram(store, camera.slot.compileContext, s);
}

bool RefitSequencerExposure(Camera& camera) {
  PatternStore& store = PatternsOf(camera);
  if (store.LastBuild != ProgramBuild::kBuilt) return false;
  const AcqData& s = *camera.slot.settings;
  SetPatternAcqMode(store, s.AcqMode);
  // The whole fit of the build, not the exposure alone: the cycle delay was
  // fitted to the old exposure, and timing queries since may have left it at
  // its shortest.
  FitSectionCounts(store, s);
  if (CompileLoopBlocks(store, camera.slot.compileContext) != ProgramBuild::kBuilt) return false;
  // A head programmed register by register takes the new counts at once; the
  // others, and one whose download failed, get them with the next preparation.
  Micro& micro = *camera.slot.micro;
  if (micro.identity.EngineVersion >= kFirstBlockEngine || micro.IsUsb()) return false;
  return micro.ProgramHeadRegisters(false) == ST_SUCCESS;
}

}  // namespace tarvo
