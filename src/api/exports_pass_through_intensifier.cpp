// The gain, gating and read-backs of an intensified head, handed to the
// controller. The gain, the MCP gating and the gate mode count as changed
// settings, so the next preparation sends the head's set-up again.
#include <cstdint>
#include <optional>

#include "api/argument_checks.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "api/mcp_voltage.h"
#include "controller/micro.h"
#include "settings/acq_data.h"

using namespace tarvo;

namespace {

constexpr std::int32_t kNotAvailable = -1;  // the controller's answer without a reading
constexpr std::int32_t kLargestGain = 255;
constexpr std::uint32_t kMcpGatingOff = 0;
constexpr std::uint32_t kMcpGatingOn = 255;

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetGain(int32_t gain) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (!InRange(gain, 0, kLargestGain)) return ST_ARG1_INVALID;
    const TarvoStatus status = camera.slot.micro->SetGain(gain);
    // Kept whatever the head answered: the next preparation sends it again.
    camera.slot.settings->Gain = gain;
    MarkSettingsChanged(camera);
    return status;
  });
}

TarvoStatus TARVO_CALL SetMCPGating(uint32_t gating) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (gating != kMcpGatingOff && gating != kMcpGatingOn) return ST_ARG1_INVALID;
    camera.slot.micro->SetMCPGating(gating == kMcpGatingOn ? 1 : 0);
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetGateMode(int32_t mode) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    const TarvoStatus status = camera.slot.micro->SetGateMode(mode);
    if (status == ST_SUCCESS) camera.slot.settings->GateMode = mode;
    MarkSettingsChanged(camera);
    return status;
  });
}

TarvoStatus TARVO_CALL GetHVflag(int32_t* flag) {
  if (flag == nullptr) return ST_ARG1_INVALID;
  *flag = kNotAvailable;
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    *flag = camera.slot.micro->GetHVFlag();
    return *flag != kNotAvailable ? ST_SUCCESS : ST_NOT_AVAILABLE;
  });
}

TarvoStatus TARVO_CALL GetMCPVoltage(int32_t* voltage) {
  if (voltage == nullptr) return ST_ARG1_INVALID;
  *voltage = kNotAvailable;
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    const std::int32_t raw = camera.slot.micro->GetMCPVoltage();
    if (raw < 0) return ST_NOT_AVAILABLE;
    const std::optional<std::int32_t> volts = McpVoltageFromRaw(raw, *camera.slot.settings);
    if (!volts) return ST_ERROR;
    *voltage = *volts;
    return ST_SUCCESS;
  });
}

}  // extern "C"
