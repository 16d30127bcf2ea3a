#include "api/intensified_head.h"

#include "api/camera_patterns.h"
#include "api/camera_settings.h"
#include "api/intensified_head_program.h"
#include "controller/intensifier_registers.h"
#include "controller/micro.h"
#include "patterns/acq_timings.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo {
namespace {

constexpr std::int32_t kFanFull = 0;
// What the start-up leaves in the delay generator's register 1.
constexpr std::uint8_t kStartUpCode = 5;

}  // namespace

void SetupIntensifiedHead(Camera& camera) {
  AcqData& acq = *camera.slot.settings;
  auto exposure = [&camera, &acq]() -> double {
    BuildReadoutAreas(camera);
    SequencerProgramTiming program(PatternsOf(camera));
    AcqTimings timings(acq, &program);
    return timings.ComputeTimes()[kExposureResult];
  };
  ProgramIntensifiedHead(*camera.slot.micro, acq, exposure);
}

void StartUpIntensifiedHead(Camera& camera) {
  SetFanMode(kFanFull);
  SetupIntensifiedHead(camera);
  Micro& micro = *camera.slot.micro;
  const std::int32_t device = camera.slot.settings->DDGI2CAddress;
  micro.I2CWrite(device, intensifier::kDelayGeneratorSelect, kStartUpCode);
  micro.I2CWrite(device, intensifier::kDelayGeneratorCommit, 0);
}

}  // namespace tarvo
