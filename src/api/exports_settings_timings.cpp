// The times that the settings give: exposure and cycle times of an
// acquisition, and the exposure of fast kinetics, from the timing model.
#include <algorithm>
#include <cstdint>

#include "api/camera_patterns.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "patterns/acq_timings.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

// The ring modes take single frames, as many as the ring holds.
void FixRingCounts(Camera& camera) {
  AcqData& s = *camera.slot.settings;
  const auto ringLength = static_cast<std::int32_t>(
      std::min<std::uint32_t>(camera.slot.micro->ImagesInDmaMemory(), INT32_MAX));
  if (s.NumberKinetics == ringLength && s.NumberAccumulations == 1 &&
      s.AccumulationCycleTime == 0.0f) {
    return;
  }
  s.NumberKinetics = ringLength;
  s.NumberAccumulations = 1;
  s.AccumulationCycleTime = 0.0f;
  MarkSettingsChanged(camera);
}

// Whether the settings changed since the controller was last given them.
bool NeedsPreparing(Camera& camera) {
  return camera.slot.settingsChanged.load() || !camera.slot.micro->IsPrepared();
}

// Brings the controller's view of the settings up to date, as a start would.
void PrepareForTiming(Camera& camera) {
  if (!NeedsPreparing(camera)) return;
  if (camera.slot.settings->Vexa != 0) {
    RunPatternTiming(camera);
  } else {
    // Its status is not this export's: the times come from the model.
    PrepareAcquisition();
  }
}

// Settings that a sequencer head's clock patterns can't run have no times.
bool HasProgramFor(Camera& camera) {
  return camera.slot.settings->Vexa == 0 || PatternsOf(camera).LastBuild == ProgramBuild::kBuilt;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL GetAcquisitionTimings(float* exposure, float* accumulate, float* kinetic) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (exposure == nullptr) return ST_ARG1_INVALID;
    if (accumulate == nullptr) return ST_ARG2_INVALID;
    if (kinetic == nullptr) return ST_ARG3_INVALID;
    const int mode = camera.slot.settings->AcqMode;
    if (mode == acq_mode::kFastKinetics) return ST_INVALID_MODE;
    if (acq_mode::IsRing(mode)) FixRingCounts(camera);
    // The model takes the settings as they are now and asks a sequencer
    // head's program after the settings are compiled into it.
    BuildReadoutAreas(camera);
    SequencerProgramTiming program(PatternsOf(camera));
    AcqTimings timings(*camera.slot.settings, &program);
    PrepareForTiming(camera);
    if (!HasProgramFor(camera)) return ST_INVALID_MODE;
    const TimingResults times = timings.ComputeTimes();
    *exposure = times[kExposureResult];
    *accumulate = times[kAccumulateCycleResult];
    *kinetic = times[kKineticCycleResult];
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetFKExposureTime(float* time) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (time == nullptr) return ST_ARG1_INVALID;
    if (camera.slot.settings->AcqMode != acq_mode::kFastKinetics) return ST_INVALID_MODE;
    BuildReadoutAreas(camera);
    SequencerProgramTiming program(PatternsOf(camera));
    AcqTimings timings(*camera.slot.settings, &program);
    // Only a sequencer head's fast-kinetics exposure depends on a program;
    // other heads' follow from the settings alone, so they are not prepared.
    if (camera.slot.settings->Vexa != 0 && NeedsPreparing(camera)) RunPatternTiming(camera);
    if (!HasProgramFor(camera)) return ST_INVALID_MODE;
    *time = timings.ComputeTimes()[kFastKineticsExposureResult];
    return ST_SUCCESS;
  });
}

}  // extern "C"
