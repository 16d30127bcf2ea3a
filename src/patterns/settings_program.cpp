#include "patterns/settings_program.h"

#include <algorithm>
#include <cstddef>

#include <fmt/printf.h>

#include "patterns/section_selection.h"
#include "patterns/sequencer_program.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

constexpr const char* kHighRateSuffix = "-HR";

}  // namespace

PatternSuffixes PatternSuffixesOf(const AcqData& s) {
  if (s.KolmMode != 0) return {};
  const auto speed =
      static_cast<std::size_t>(std::clamp(s.HSSpeedIndex, 0, AcqData::kMaxHSSpeeds - 1));
  const std::int32_t channel = s.HSSpeedChannel[speed];
  const bool known = channel >= 0 && channel < AcqData::kADChannels;
  const std::string& type =
      known ? s.ADChannels[static_cast<std::size_t>(channel)].ADType : std::string{};
  return {fmt::sprintf("%s%g", type, s.HSSpeeds[speed]),
          s.OutputAmplifier != 0 ? kHighRateSuffix : ""};
}

ProgramBuild CompileSettingsProgram(PatternStore& store, CompileContext& context,
                                    AcqData& settings) {
  const PatternSuffixes suffixes = PatternSuffixesOf(settings);
  SetPatternHeadSuffix(store, suffixes.head);
  SetPatternAmpSuffix(store, suffixes.amplifier);
  SetVSPatternParam(store, settings.NumberFastVSSpeeds + settings.VSSpeedIndex);
  BuildSequencerProgram(store, context, settings);
  return CompileLoopBlocks(store, context);
}

}  // namespace tarvo
