// The fast-kinetics settings: the exposed rows and series, their binning and
// offset, and the vertical shift speeds of fast kinetics.
#include <cstdint>

#include "api/argument_checks.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

struct FastKinetics {
  std::int32_t exposedRows;
  std::int32_t seriesLength;
  float time;
  std::int32_t readMode;
  std::int32_t hbin;
  std::int32_t vbin;
  std::int32_t offset;
};

// A head with the I2C sequencer bins and offsets its fast-kinetics frames;
// any other head reads them unbinned from the bottom of the sensor.
TarvoStatus CheckBinningAndOffset(const AcqData& s, const FastKinetics& fk) {
  if (s.Vexa != 0) {
    if (!InRange(fk.vbin, 1, fk.exposedRows)) return ST_ARG6_INVALID;
    if (!InRange(fk.hbin, 1, s.DetectorWidth)) return ST_ARG5_INVALID;
    if (fk.offset >= s.DetectorHeight) return ST_ARG7_INVALID;
    return ST_SUCCESS;
  }
  if (fk.vbin != 1) return ST_ARG6_INVALID;
  if (fk.hbin != 1) return ST_ARG5_INVALID;
  if (fk.offset != 0) return ST_ARG7_INVALID;
  return ST_SUCCESS;
}

TarvoStatus CheckFastKinetics(const AcqData& s, const FastKinetics& fk) {
  if (TarvoStatus status = CheckBinningAndOffset(s, fk); status != ST_SUCCESS) return status;
  if (!InRange(fk.exposedRows, 1, s.DetectorHeight)) return ST_ARG1_INVALID;
  if (!InRange(fk.seriesLength, 1, s.DetectorHeight)) return ST_ARG2_INVALID;
  if (!(fk.time > 0.0f)) return ST_ARG3_INVALID;
  if (fk.readMode != read_mode::kFullVerticalBinning && fk.readMode != read_mode::kImage) {
    return ST_ARG4_INVALID;
  }
  // The series must fit the sensor: a head without the sequencer keeps one
  // more frame's rows beside the exposed ones.
  const std::int64_t rows = fk.exposedRows;
  const std::int64_t used = s.Vexa != 0 ? (fk.seriesLength - 1) * rows - fk.offset
                                        : (fk.seriesLength + std::int64_t{1}) * rows;
  if (used > s.DetectorHeight) return ST_ARG2_INVALID;
  // The exposed rows start `offset` rows above the bottom of the sensor; rows
  // off the sensor would read as empty frames.
  if (s.Vexa != 0 && (fk.offset < 0 || fk.offset > s.DetectorHeight - fk.exposedRows)) {
    return ST_ARG7_INVALID;
  }
  return ST_SUCCESS;
}

TarvoStatus SetFastKineticsOf(Camera& camera, const FastKinetics& fk) {
  AcqData& s = *camera.slot.settings;
  if (TarvoStatus status = CheckFastKinetics(s, fk); status != ST_SUCCESS) return status;
  s.FKOffset = fk.offset;
  s.FKExposureTime = fk.time;
  s.FKExposedRows = fk.exposedRows;
  s.FKNumberSeries = fk.seriesLength;
  s.FKReadMode = fk.readMode;
  s.FKHBin = fk.hbin;
  s.FKVBin = fk.vbin;
  MarkSettingsChanged(camera);
  return ST_SUCCESS;
}

// Entry `index` of the fast-kinetics shift speeds, microseconds per row.
TarvoStatus FastKineticsShiftSpeed(int32_t index, float* speed) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const AcqData& s = *camera.slot.settings;
    if (!IsIndexOf(index, s.NumberFKVSSpeeds, AcqData::kMaxVSSpeeds)) return ST_ARG1_INVALID;
    if (speed == nullptr) return ST_ARG2_INVALID;
    *speed = s.FKVSSpeeds[static_cast<std::size_t>(index)];
    return ST_SUCCESS;
  });
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetFastKineticsEx(int32_t exposedRows, int32_t seriesLength, float time,
                                         int32_t mode, int32_t hbin, int32_t vbin, int32_t offset) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    return SetFastKineticsOf(camera, {exposedRows, seriesLength, time, mode, hbin, vbin, offset});
  });
}

TarvoStatus TARVO_CALL SetFastKinetics(int32_t exposedRows, int32_t seriesLength, float time,
                                       int32_t mode, int32_t hbin, int32_t vbin) {
  return SetFastKineticsEx(exposedRows, seriesLength, time, mode, hbin, vbin, 0);
}

TarvoStatus TARVO_CALL GetNumberFKVShiftSpeeds(int32_t* number) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (number == nullptr) return ST_ARG1_INVALID;
    *number = camera.slot.settings->NumberFKVSSpeeds;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetFKVShiftSpeed(int32_t index) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = *camera.slot.settings;
    if (!IsIndexOf(index, s.NumberFKVSSpeeds, AcqData::kMaxVSSpeeds)) return ST_ARG1_INVALID;
    const float time = s.FKVSSpeeds[static_cast<std::size_t>(index)] * 1e-6f;
    if (time != s.FKVSTime) MarkSettingsChanged(camera);
    s.FKVSTime = time;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetFKVShiftSpeedF(int32_t index, float* speed) {
  return FastKineticsShiftSpeed(index, speed);
}

TarvoStatus TARVO_CALL GetFKVShiftSpeed(int32_t index, int32_t* speed) {
  if (speed == nullptr) return FastKineticsShiftSpeed(index, nullptr);
  float value = 0.0f;
  TarvoStatus status = FastKineticsShiftSpeed(index, &value);
  if (status == ST_SUCCESS) *speed = TruncatedToInt32(value);
  return status;
}

}  // extern "C"
