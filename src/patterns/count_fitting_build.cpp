// The fit that ends every build: the open counts of a freshly copied section
// fitted to the settings, by acquisition mode.
#include <string_view>

#include "patterns/count_fitting.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {

namespace {

// The shutter lines are marked by these bits; a head model "4240" marks its
// open lines with the bit that times them in vertical dumps.
constexpr int kShutterOpenBit = 6;
constexpr int kShutterCloseBit = 7;
constexpr std::string_view kDumpTimedShutterHead = "4240";

void FitFrameTransfer(PatternStore& store, const AcqData& settings) {
  const std::int32_t trigger = store.Settings.TriggerSetting;
  if (trigger == trigger_mode::kExternal || trigger == trigger_mode::kExternalExposure ||
      trigger == trigger_mode::kSequencer) {
    SetFrameTransferCounts(store, 0.0);
    SetExposureCounts(store, ActualExposureTime(store, settings.ExposureTime));
  } else {
    SetFrameTransferCounts(store, FixedExposurePart(store));
    SetExposureCounts(store, settings.ExposureTime);
  }
  SetCycleDelayCounts(store, 0.0);
}

// The exposure as asked, then the delay that stretches the cycle to the one
// asked. A cycle shorter than the shortest is tried in full vertical binning
// without the delay loop; if even that is too long, the delay loop stays off.
void FitCycle(PatternStore& store, const AcqData& settings) {
  const double exposure = ActualExposureTime(store, settings.ExposureTime);
  SetExposureCounts(store, exposure);
  double shortest = ActualCycleTime(store, exposure);
  const double wanted = store.Settings.PatternAcqMode == acq_mode::kAccumulate
                            ? settings.AccumulationCycleTime
                            : settings.KineticCycleTime;
  if (wanted >= shortest) {
    SetCycleDelayCounts(store, wanted - shortest);
    return;
  }
  if (settings.ReadMode != read_mode::kFullVerticalBinning) {
    SetCycleDelayCounts(store, 0.0);
    return;
  }
  store.Settings.DelayLoopOff = true;
  shortest = ActualCycleTime(store, exposure);
  if (wanted >= shortest) {
    store.Settings.DelayLoopOff = false;
    SetCycleDelayCounts(store, 0.0);
  }
}

}  // namespace

void FitSectionCounts(PatternStore& store, const AcqData& settings) {
  CompilerSettings& s = store.Settings;
  s.DelayLoopOff = false;
  const bool dumpTimed = settings.HeadModel.find(kDumpTimedShutterHead) != std::string::npos;
  const int openBit = dumpTimed ? kShutterOpenBit << 1 : kShutterOpenBit;
  const std::int32_t mode = s.PatternAcqMode;

  if (mode == acq_mode::kFrameTransfer || mode == acq_mode::kRunTillAbortFrameTransfer) {
    SetShutterCounts(store, 0.0, openBit);
    SetShutterCounts(store, 0.0, kShutterCloseBit);
    FitFrameTransfer(store, settings);
  } else if (mode == acq_mode::kFastKinetics) {
    SetShutterCounts(store, 0.0, openBit);
    SetShutterCounts(store, 0.0, kShutterCloseBit);
    SetFastKineticsExposureCounts(store, ActualExposureTime(store, settings.FKExposureTime));
  } else {
    SetShutterCounts(store, s.ShutterOpenTime, openBit);
    SetShutterCounts(store, s.ShutterCloseTime, kShutterCloseBit);
    FitCycle(store, settings);
  }
}

}  // namespace tarvo
