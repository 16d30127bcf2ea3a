// Requests handed almost unchanged to the head: raw transfers on its I2C bus,
// the read-backs of an intensified head, and two service switches behind the
// diagnostic gate (key Debug of section "System" of detector.ini, read at
// every call; 0 or absent: closed).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "api/argument_checks.h"
#include "api/diagnostic_gate.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "device/camera_description.h"
#include "settings/acq_data.h"

using namespace tarvo;

namespace {

constexpr std::int32_t kMcpGainPoints = 10;
// The USB camera types that may read a head register while acquiring.
constexpr std::int32_t kUsbTypeReadableWhileAcquiring[] = {4, 6};
// The head's voltage converter, and the two commands that take the EM clock
// compensation out.
constexpr std::int32_t kVoltageConverter = 0x0D;
constexpr std::array<std::uint8_t, 3> kCompensationOffFirst{0x01, 0x2F, 0xFF};
constexpr std::array<std::uint8_t, 3> kCompensationOffSecond{0x02, 0x20, 0x00};

bool ReadableWhileAcquiring(Micro& micro) {
  std::int32_t type = 0;
  micro.GetUsbCameraType(type);
  for (std::int32_t readable : kUsbTypeReadableWhileAcquiring) {
    if (type == readable) return true;
  }
  return false;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL I2CBurstWrite(uint8_t device, uint32_t count, const uint8_t* data) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (count != 0 && data == nullptr) return ST_ARG3_INVALID;
    return camera.slot.micro->I2CBurstWrite(device, std::span<const std::uint8_t>(data, count));
  });
}

TarvoStatus TARVO_CALL I2CBurstRead(uint8_t device, int32_t count, uint8_t* data) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (count < 0) return ST_ARG2_INVALID;
    if (count != 0 && data == nullptr) return ST_ARG3_INVALID;
    return camera.slot.micro->I2CBurstRead(
        device, std::span<std::uint8_t>(data, static_cast<std::size_t>(count)));
  });
}

TarvoStatus TARVO_CALL I2CReset(void) {
  return WithCamera(Needs::kController, Lock::kApi,
                    [&](Camera& camera) { return camera.slot.micro->I2CReset(); });
}

TarvoStatus TARVO_CALL I2CRead(uint8_t device, uint8_t reg, uint8_t* value) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    Micro& micro = *camera.slot.micro;
    const CameraState state = camera.slot.State();
    if (state == CameraState::kAcquiring && !ReadableWhileAcquiring(micro)) return ST_ACQUIRING;
    if (state == CameraState::kOpened) return ST_HARDWARE_ERROR;
    if (value == nullptr) return ST_ARG3_INVALID;
    return micro.I2CRead(device, reg, *value);
  });
}

TarvoStatus TARVO_CALL I2CWrite(uint8_t device, uint8_t reg, uint8_t value) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    return camera.slot.micro->I2CWrite(device, reg, value);
  });
}

TarvoStatus TARVO_CALL GetMCPGain(int32_t count, int32_t* gains, float* photoElectrons) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (count != kMcpGainPoints) return ST_ARG1_INVALID;
    if (TarvoStatus s = FirstNull({{2, gains}, {3, photoElectrons}}); s != ST_SUCCESS) return s;
    if (!DescriptionIsUsbPryzm(camera.slot.micro->identity.Description)) {
      return ST_NOT_AVAILABLE;
    }
    const AcqData& s = *camera.slot.settings;
    for (std::size_t i = 0; i < kMcpGainPoints; ++i) {
      gains[i] = s.IntensifierGainRaw[i];
      photoElectrons[i] = s.IntensifierGainValue[i];
    }
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL IsInternalMechanicalShutter(int32_t* internal) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    if (internal == nullptr) return ST_ARG1_INVALID;
    *internal = 0;
    if (!camera.slot.settings) return ST_NOT_INITIALIZED;
    const AcqData& s = *camera.slot.settings;
    if (s.Vexa == 0) return ST_NOT_AVAILABLE;
    *internal = s.CoolingType;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL DisableI2CWritingToVertClockVoltAmp(uint32_t disable) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    if (!DiagnosticGateOpen(camera.library)) return ST_ERROR;
    if (!camera.slot.settings) return ST_NOT_INITIALIZED;
    AcqData& s = *camera.slot.settings;
    if (disable == s.DisableVertClockVoltAmpI2C) return ST_ARG1_INVALID;
    s.DisableVertClockVoltAmpI2C = disable != 0 ? 1 : 0;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetEMClockCompensation(int32_t compensate) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    if (!DiagnosticGateOpen(camera.library)) return ST_ERROR;
    if (!camera.slot.settings || !camera.slot.micro) return ST_NOT_INITIALIZED;
    camera.slot.settings->EMClockCompensation = compensate != 0 ? 1 : 0;
    if (compensate == 0) {
      // Their answers are not used.
      Micro& micro = *camera.slot.micro;
      micro.I2CBurstWrite(kVoltageConverter, kCompensationOffFirst);
      micro.I2CBurstWrite(kVoltageConverter, kCompensationOffSecond);
    }
    return ST_SUCCESS;
  });
}

}  // extern "C"
