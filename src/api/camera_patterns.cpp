#include "api/camera_patterns.h"

#include <cstddef>
#include <string>

#include <fmt/printf.h>

#include "controller/micro.h"
#include "patterns/count_fitting.h"
#include "patterns/section_selection.h"
#include "patterns/sequencer_program.h"
#include "settings/acq_data.h"

namespace tarvo {

namespace {

// Heads from this engine version on take their program as one block.
constexpr std::uint8_t kFirstBlockEngine = 100;

// The patterns of the high-rate output amplifier carry this suffix.
constexpr const char* kHighRateSuffix = "-HR";

// The patterns that exist per A/D type and speed are named for the A/D type of
// the channel that owns the selected horizontal speed and that speed (MHz).
std::string HeadSuffix(const AcqData& s) {
  const auto speed = static_cast<std::size_t>(s.HSSpeedIndex);
  if (speed >= s.HSSpeeds.size()) return {};
  const auto channel = static_cast<std::size_t>(s.HSSpeedChannel[speed]);
  if (channel >= s.ADChannels.size()) return {};
  return fmt::sprintf("%s%g", s.ADChannels[channel].ADType, s.HSSpeeds[speed]);
}

}  // namespace

PatternStore& PatternsOf(Camera& camera) {
  return camera.library.PatternData().Store(camera.index);
}

ProgramBuild RunPatternTiming(Camera& camera) {
  AcqData& s = *camera.slot.settings;
  PatternStore& store = PatternsOf(camera);
  // A head in Kolm mode keeps the suffix its head set-up gave.
  if (s.KolmMode == 0) SetPatternHeadSuffix(store, HeadSuffix(s));
  SetPatternAmpSuffix(store, s.OutputAmplifier != 0 ? kHighRateSuffix : "");
  SetVSPatternParam(store, s.NumberFastVSSpeeds + s.VSSpeedIndex);
  SetPatternAcqMode(store, s.AcqMode);
  BuildSequencerProgram(store, camera.slot.compileContext, s);
  return CompileLoopBlocks(store, camera.slot.compileContext);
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
