#include "api/zpt_entries.h"

#include "accessories/zpt/zpt_control.h"
#include "api/guard.h"
#include "controller/micro.h"

namespace tarvo {

namespace {

using accessories::ZPTControl;

constexpr std::int32_t kRefused = 1;  // the spectrograph's guard, and a missing output

std::int32_t AsResult(TarvoStatus status) { return static_cast<std::int32_t>(status); }

// The spectrograph's guard: only an idle camera.
bool Idle(const Camera& camera) { return camera.slot.State() == CameraState::kIdle; }

// Runs `op` on the spectrograph for an idle current camera.
template <class Op>
std::int32_t OnSpectrograph(Op&& op) {
  return AsResult(WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) -> TarvoStatus {
    if (!Idle(camera)) return kRefused;
    std::unique_ptr<ZPTControl>& spectrograph = camera.library.Spectrograph();
    if (!spectrograph) return ST_SUCCESS;
    return static_cast<TarvoStatus>(op(*spectrograph));
  }));
}

// Runs `op` on the spectrograph whatever the camera's state.
template <class Op>
std::int32_t OnSpectrographAnyState(Op&& op) {
  return AsResult(WithLibrary([&](Library& library) -> TarvoStatus {
    std::unique_ptr<ZPTControl>& spectrograph = library.Spectrograph();
    if (!spectrograph) return ST_SUCCESS;
    return static_cast<TarvoStatus>(op(*spectrograph));
  }));
}

}  // namespace

std::int32_t ZptInitialise(std::string* path) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.Initialise(path); });
}
std::int32_t ZptSetGrating(std::int32_t grating) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.SetGrating(grating); });
}
std::int32_t ZptGetWavelengthLimits(std::int32_t grating, float* lowest, float* highest) {
  return OnSpectrograph(
      [&](ZPTControl& zpt) { return zpt.GetWavelengthLimits(grating, lowest, highest); });
}
std::int32_t ZptSetWavelength(float wavelength) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.SetWavelength(wavelength); });
}
std::int32_t ZptSetAperture(std::int32_t aperture) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.SetAperture(aperture); });
}
std::int32_t ZptGetTurretInput(std::int32_t* bit) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.GetTurretInput(bit); });
}
std::int32_t ZptHomeGrating() {
  return OnSpectrograph([](ZPTControl& zpt) { return zpt.HomeGrating(); });
}
std::int32_t ZptPark() {
  return OnSpectrograph([](ZPTControl& zpt) { return zpt.Park(1); });
}
std::int32_t ZptHomeAperture() {
  return OnSpectrograph([](ZPTControl& zpt) { return zpt.HomeAperture(); });
}
std::int32_t ZptParkForShutdown() {
  return OnSpectrograph([](ZPTControl& zpt) { return zpt.ParkForShutdown(); });
}
std::int32_t ZptGetAperture(std::int32_t* aperture) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.GetAperture(aperture); });
}
std::int32_t ZptGetApertureLabel(std::int32_t aperture, std::span<char> buffer) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.GetApertureLabel(aperture, buffer); });
}
std::int32_t ZptGetGrating(std::int32_t* grating) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.GetGrating(grating); });
}
std::int32_t ZptGetWavelength(float* wavelength) {
  return OnSpectrograph([&](ZPTControl& zpt) { return zpt.GetWavelength(wavelength); });
}

std::int32_t ZptTimedTransfer(std::int32_t device, std::int32_t delay,
                              std::span<const std::uint8_t> bytes, std::int32_t repetitions) {
  return AsResult(WithCamera(Needs::kNothing, Lock::kApi, [&](Camera& camera) -> TarvoStatus {
    if (!Idle(camera)) return kRefused;
    return camera.slot.micro->ZPTTimedTransfer(device, delay, bytes, repetitions);
  }));
}

std::int32_t ZptTimedMove(std::int32_t device, std::int32_t steps, std::int32_t start,
                          std::int32_t top, std::int32_t ramp, std::uint8_t byte0,
                          std::uint8_t byte1) {
  return AsResult(WithCamera(Needs::kNothing, Lock::kApi, [&](Camera& camera) -> TarvoStatus {
    if (!Idle(camera)) return kRefused;
    return camera.slot.micro->ZPTTimedMove(device, steps, start, top, ramp, byte0, byte1);
  }));
}

std::int32_t ZptMotorBusy(std::int32_t motor, std::int32_t* busy) {
  return AsResult(WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) -> TarvoStatus {
    const std::int32_t answer = camera.slot.micro->ZPTMotorBusy(motor);
    if (busy != nullptr) *busy = answer;
    return ST_SUCCESS;
  }));
}

std::int32_t ZptStepperMove(const accessories::StepperMove& move,
                            accessories::StepperMoveResult* result) {
  return AsResult(WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) -> TarvoStatus {
    accessories::StepperMoveResult answer;
    camera.slot.micro->ZPTMove(move, answer);
    if (result != nullptr) *result = answer;
    return ST_SUCCESS;
  }));
}

std::int32_t ZptGetGratingInfo(std::int32_t grating, float* lines, float* blaze) {
  return OnSpectrographAnyState(
      [&](ZPTControl& zpt) { return zpt.GetGratingInfo(grating, lines, blaze); });
}
std::int32_t ZptGetOpticalData(float* focalLength, float* angularDeviation, float* focalPlaneTilt) {
  return OnSpectrographAnyState([&](ZPTControl& zpt) {
    return zpt.GetOpticalData(focalLength, angularDeviation, focalPlaneTilt);
  });
}

std::int32_t ZptEepromWriteInt(std::int32_t value, std::int32_t device, std::int32_t reg) {
  return OnSpectrographAnyState(
      [&](ZPTControl& zpt) { return zpt.Record().WriteInt(value, device, reg); });
}
std::int32_t ZptEepromWriteFloat(float value, std::int32_t device, std::int32_t reg) {
  return OnSpectrographAnyState(
      [&](ZPTControl& zpt) { return zpt.Record().WriteFloat(value, device, reg); });
}
std::int32_t ZptEepromWriteString(const std::string& text, std::int32_t length, std::int32_t device,
                                  std::int32_t reg) {
  return OnSpectrographAnyState([&](ZPTControl& zpt) {
    return length < 0
               ? kRefused
               : zpt.Record().WriteString(text, static_cast<std::size_t>(length), device, reg);
  });
}
std::int32_t ZptEepromReadInt(std::int32_t* value, std::int32_t device, std::int32_t reg) {
  return OnSpectrographAnyState([&](ZPTControl& zpt) {
    return value == nullptr ? kRefused : zpt.Record().ReadInt(*value, device, reg);
  });
}
std::int32_t ZptEepromReadFloat(float* value, std::int32_t device, std::int32_t reg) {
  return OnSpectrographAnyState([&](ZPTControl& zpt) {
    return value == nullptr ? kRefused : zpt.Record().ReadFloat(*value, device, reg);
  });
}
std::int32_t ZptEepromReadString(std::string* text, std::int32_t length, std::int32_t device,
                                 std::int32_t reg) {
  return OnSpectrographAnyState([&](ZPTControl& zpt) {
    if (text == nullptr || length < 0) return kRefused;
    return zpt.Record().ReadString(*text, static_cast<std::size_t>(length), device, reg);
  });
}

}  // namespace tarvo
