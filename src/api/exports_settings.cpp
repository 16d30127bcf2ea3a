// The acquisition settings: mode, frame transfer, accumulations and kinetic
// series with their cycle times, exposure, trigger, acquisition and data types,
// the custom detector size and the few switches beside them. Each stores into
// the current camera's settings and marks them changed, so that the next
// preparation sends them; only SetTriggerMode reaches the hardware at once.
#include <algorithm>
#include <cstdint>

#include "api/argument_checks.h"
#include "api/camera_patterns.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

// The longest exposure that the controller program takes, in seconds (32678,
// not 32768: the number the controller program has always been given).
constexpr float kLongestExposure = 32678.0f;

constexpr std::int32_t kFirstAcquisitionType = 0;
constexpr std::int32_t kLastAcquisitionType = 3;
constexpr std::int32_t kFirstDataType = 1;
constexpr std::int32_t kLastDataType = 18;

bool IsAcquisitionMode(std::int32_t mode) {
  return (mode >= acq_mode::kSingleScan && mode <= acq_mode::kRunTillAbortFrameTransfer) ||
         mode == acq_mode::kSeriesDroppingFirstFrame;
}

bool IsTriggerMode(std::int32_t mode) {
  return mode == trigger_mode::kInternal || mode == trigger_mode::kExternal ||
         mode == trigger_mode::kExternalStart || mode == trigger_mode::kExternalExposure;
}

// Modes in which every frame is a single exposure without a cycle of its own.
bool FixesAccumulations(int mode) {
  return acq_mode::IsRing(mode) || mode == acq_mode::kSeriesDroppingFirstFrame;
}

// The ring length of the run-till-abort modes: the images that the device's
// DMA memory holds.
std::int32_t RingLength(Camera& camera) {
  return static_cast<std::int32_t>(
      std::min<std::uint32_t>(camera.slot.micro->ImagesInDmaMemory(), INT32_MAX));
}

// Stores `value` into `field`; marks the settings changed when it differs.
template <class Field, class Value>
void Store(Camera& camera, Field& field, Value value) {
  if (field == static_cast<Field>(value)) return;
  field = static_cast<Field>(value);
  MarkSettingsChanged(camera);
}

// The counts and cycle times that the ring modes and mode 9 fix.
void ApplyModeLimits(Camera& camera) {
  AcqData& s = camera.settings();
  if (acq_mode::IsRing(s.AcqMode)) Store(camera, s.NumberKinetics, RingLength(camera));
  if (!FixesAccumulations(s.AcqMode)) return;
  Store(camera, s.NumberAccumulations, 1);
  Store(camera, s.AccumulationCycleTime, 0.0f);
  Store(camera, s.KineticCycleTime, 0.0f);
}

TarvoStatus ChangeAcquisitionMode(Camera& camera, std::int32_t mode) {
  AcqData& s = camera.settings();
  TarvoStatus status = ST_SUCCESS;
  // Mode 0 is where a new camera starts, never a mode to choose.
  if (mode != s.AcqMode || !IsAcquisitionMode(mode)) {
    MarkSettingsChanged(camera);
    if (IsAcquisitionMode(mode)) {
      s.AcqMode = static_cast<std::uint8_t>(mode);
      s.ReadoutAreas.clear();
      s.NumberReadoutAreas = 0;
    } else {
      status = ST_ARG1_INVALID;
    }
  }
  ApplyModeLimits(camera);
  return status;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetAcquisitionMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kApi,
                    [&](Camera& camera) { return ChangeAcquisitionMode(camera, mode); });
}

TarvoStatus TARVO_CALL SetFrameTransferMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (mode != 0 && mode != 1) return ST_ARG1_INVALID;
    AcqData& s = camera.settings();
    const bool on = mode == 1;
    TarvoStatus status = ST_SUCCESS;
    switch (s.AcqMode) {
      case acq_mode::kAccumulate:
      case acq_mode::kKineticSeries:
        if (!on) break;
        s.FTKinetic = s.AcqMode == acq_mode::kKineticSeries ? 1 : 0;
        status = ChangeAcquisitionMode(camera, acq_mode::kFrameTransfer);
        break;
      case acq_mode::kRunTillAbort:
        if (on) status = ChangeAcquisitionMode(camera, acq_mode::kRunTillAbortFrameTransfer);
        break;
      case acq_mode::kFrameTransfer:
        if (!on) {
          status = ChangeAcquisitionMode(
              camera, s.FTKinetic == 1 ? acq_mode::kKineticSeries : acq_mode::kAccumulate);
        }
        break;
      case acq_mode::kRunTillAbortFrameTransfer:
        if (!on) status = ChangeAcquisitionMode(camera, acq_mode::kRunTillAbort);
        break;
      default:
        break;
    }
    return status;
  });
}

TarvoStatus TARVO_CALL SetNumberAccumulations(int32_t number) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (number < 1) return ST_ARG1_INVALID;
    AcqData& s = camera.settings();
    if (FixesAccumulations(s.AcqMode)) {
      Store(camera, s.NumberAccumulations, 1);
      return number == 1 ? ST_SUCCESS : ST_ARG1_INVALID;
    }
    Store(camera, s.NumberAccumulations, number);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetAccumulationCycleTime(float time) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (!IsTimeSetting(time)) return ST_ARG1_INVALID;
    AcqData& s = camera.settings();
    if (FixesAccumulations(s.AcqMode)) {
      Store(camera, s.AccumulationCycleTime, 0.0f);
      return ST_ARG1_INVALID;
    }
    Store(camera, s.AccumulationCycleTime, time);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetNumberKinetics(int32_t number) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (number < 1) return ST_ARG1_INVALID;
    AcqData& s = camera.settings();
    if (acq_mode::IsRing(s.AcqMode)) {
      Store(camera, s.NumberKinetics, RingLength(camera));
      return ST_ARG1_INVALID;
    }
    // Mode 9 on a head without the I2C sequencer takes one frame more, which
    // the data getters drop.
    const bool extraFrame = s.AcqMode == acq_mode::kSeriesDroppingFirstFrame && s.Vexa == 0;
    if (extraFrame && number == INT32_MAX) return ST_ARG1_INVALID;
    Store(camera, camera.slot.kineticSeriesLength, number);
    Store(camera, s.NumberKinetics, extraFrame ? number + 1 : number);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetKineticCycleTime(float time) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (!IsTimeSetting(time)) return ST_ARG1_INVALID;
    Store(camera, camera.settings().KineticCycleTime, time);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetExposureTime(float time) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (!IsTimeSetting(time)) return ST_ARG1_INVALID;
    AcqData& s = camera.settings();
    time = std::min(time, kLongestExposure);
    if (time == s.ExposureTime) return ST_SUCCESS;
    s.ExposureTime = time;
    // A head with the I2C sequencer takes a new exposure at once when nothing
    // else waits to be sent, by refitting its compiled program.
    const bool onlyExposureChanged = !camera.slot.settingsChanged.load();
    if (s.Vexa != 0 && onlyExposureChanged && RefitSequencerExposure(camera)) return ST_SUCCESS;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetTriggerMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (mode != s.TriggerMode) MarkSettingsChanged(camera);
    if (!IsTriggerMode(mode)) return ST_ARG1_INVALID;
    s.TriggerMode = static_cast<std::uint8_t>(mode);
    // The shutter word carries the trigger mode; it is sent even when the mode
    // did not change.
    return camera.slot.micro->SetShutterWord(s);
  });
}

TarvoStatus TARVO_CALL SetAcquisitionType(int32_t type) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (!InRange(type, kFirstAcquisitionType, kLastAcquisitionType)) return ST_ARG1_INVALID;
    camera.settings().AcquisitionType = static_cast<std::uint16_t>(type);
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetDataType(int32_t type) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (!InRange(type, kFirstDataType, kLastDataType)) return ST_ARG1_INVALID;
    camera.settings().DataType = type;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetKestrelab(int32_t width, int32_t height) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    if (!InRange(width, 1, s.DetectorWidth)) return ST_ARG1_INVALID;
    if (!InRange(height, 1, s.DetectorHeight)) return ST_ARG2_INVALID;
    // The custom size changes the multi-track layout and the timing clock, so
    // it is sent like any other setting.
    Store(camera, s.CustomWidth, width);
    Store(camera, s.CustomHeight, height);
    Store(camera, s.CustomSizeMode, kCustomSizeSet);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetVirtualChip(int32_t state) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    // The virtual chip changes the size of a fast-kinetics image.
    Store(camera, camera.settings().VirtualChip, state);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetVerticalRowBuffer(int32_t rows) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    camera.settings().VerticalRowBuffer = rows;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetFastExtTrigger(int32_t mode) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    camera.settings().FastExtTrigger = mode;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

}  // extern "C"
