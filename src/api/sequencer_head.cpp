#include "api/sequencer_head.h"

#include "api/acquisition_control.h"
#include "api/camera_patterns.h"
#include "controller/head_link.h"
#include "controller/micro.h"
#include "device/head_registers.h"
#include "head/head_record.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

// The head's two fan lines: held at 0 while the head is set up, then at 1 on a
// USB head.
void SetHeadLines(Micro& micro, std::uint8_t value) {
  micro.I2CWrite(head::kSequencerDevice, head::kFanControlA, value);
  micro.I2CWrite(head::kSequencerDevice, head::kFanControlB, value);
}

}  // namespace

TarvoStatus SetUpSequencerHead(Camera& camera) {
  Micro& micro = *camera.slot.micro;
  AcqData& acq = *camera.slot.settings;
  SetHeadLines(micro, 0);
  std::int32_t read = kHeadRecordRejected;
  {
    HeadLink link(micro, acq);
    EEVexaData record(link, acq);
    read = record.ReadFromCamera();
  }
  if (read != kHeadRecordOk) return ST_LOAD_FAILED;

  acq.HeadWidth = acq.DetectorWidth;
  SetHSSpeed(0, acq.HSSpeedIndex);
  std::int32_t vsIndex = 0;
  float vsSpeed = 0.0f;
  if (GetFastestRecommendedVSSpeed(&vsIndex, &vsSpeed) == ST_SUCCESS) SetVSSpeed(vsIndex);
  micro.SetAmplifierDacs(acq);
  // A download that fails here is repeated by the first preparation, which
  // sends every setting again after start-up.
  micro.ApplyHeadSettings(acq);
  SetHeadLines(micro, micro.IsUsb() ? 1 : 0);
  if (micro.IsUsb()) micro.PulseEMReset();
  return ST_SUCCESS;
}

TarvoStatus ApplySequencerSettings(Camera& camera) {
  AcqData& acq = *camera.slot.settings;
  const TarvoStatus download = camera.slot.micro->ApplyHeadSettings(acq);
  if (PatternsOf(camera).LastBuild != ProgramBuild::kBuilt) return ST_INVALID_MODE;
  if (download != ST_SUCCESS) return download;
  // The program reads the areas its build laid out; the buffers hold the
  // pixels of the areas the preparation counted.
  const std::optional<std::int32_t> pixels = PixelsPerImage(acq);
  if (!pixels || *pixels != camera.slot.pixelCount) return ST_INVALID_MODE;
  return ST_SUCCESS;
}

bool SequencerFramesFit(const AcqData& s) {
  if (s.AcqMode != acq_mode::kFrameTransfer) return true;
  if (s.FTKinetic == 1) return s.NumberAccumulations <= 1;
  const std::int32_t images = s.AcquisitionType == 0 ? s.NumberKinetics : 1;
  return images <= 1;
}

}  // namespace tarvo
