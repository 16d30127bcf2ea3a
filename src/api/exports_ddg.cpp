// The delay-generator exports: the choice of generator, the gate times and
// switches kept in the settings, the gate stepping parameters and the raw GPIB
// transfers. The settings take effect at the next start, when the device sends
// the gate to the generator.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "api/camera_settings.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "device/external_delay_generator.h"
#include "device/gpib_bus.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr double kNsPerSecond = 1e9;
constexpr std::int32_t kHighestStepMode = 3;

std::uint8_t Switch(std::int32_t flag) { return flag != 0 ? 1 : 0; }

// Stores one value into the settings and marks them changed.
template <class Store>
TarvoStatus StoreSetting(Store&& store) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    store(camera.settings());
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

// A whole-ns count of a gate time; a value no 64-bit count holds is 0.
std::int64_t WholeNs(float ns) {
  const double value = std::trunc(double{ns});
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
  return static_cast<std::int64_t>(value);
}

TarvoStatus GpibAnswer(const GpibResult& result) {
  return result.Failed() ? static_cast<TarvoStatus>(result.error) : ST_SUCCESS;
}

}  // namespace

TarvoStatus TARVO_CALL SetDelayGenerator(int32_t board, int16_t address, int32_t type) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    DelayGeneratorChoice& choice = camera.library.DelayGenerator();
    choice.board = board;
    choice.address = address;
    choice.type = type;
    const TarvoStatus status = camera.slot.micro->SetDelayGenerator(board, address, type);
    MarkSettingsChanged(camera);
    return status;
  });
}

TarvoStatus TARVO_CALL SetGate(float delay, float width, float step) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    AcqData& s = camera.settings();
    s.GateDelay = static_cast<float>(delay / kNsPerSecond);
    s.GateWidth = static_cast<float>(width / kNsPerSecond);
    s.GateStep = static_cast<float>(step / kNsPerSecond);
    const DelayGeneratorChoice& choice = camera.library.DelayGenerator();
    if (s.Operation == operation::kGated && IsOnGpib(choice.board, choice.address)) {
      GpibBus* bus = GetGpibBus();
      if (bus == nullptr) return ST_GPIB_ERROR;
      if (!SendGateNs(*bus, choice.board, static_cast<std::uint16_t>(choice.address.load()),
                      WholeNs(delay), WholeNs(width))) {
        return ST_GPIB_ERROR;
      }
    }
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GPIBSend(int32_t board, uint16_t address, const char* text) {
  return WithLibrary([&](Library&) -> TarvoStatus {
    if (text == nullptr) return ST_ARG3_INVALID;
    GpibBus* bus = GetGpibBus();
    if (bus == nullptr) return ST_GPIB_ERROR;
    bus->SendIFC(board);
    const std::array<std::uint16_t, 2> list{address, gpib::kNoAddress};
    bus->EnableRemote(board, list);
    return GpibAnswer(bus->Send(board, address, text, gpib::kEndWithNewline));
  });
}

// Room is always left for the terminating zero.
TarvoStatus TARVO_CALL GPIBReceive(int32_t board, uint16_t address, char* buffer, int32_t length) {
  return WithLibrary([&](Library&) -> TarvoStatus {
    if (buffer == nullptr) return ST_ARG3_INVALID;
    if (length < 1) return ST_ARG4_INVALID;
    GpibBus* bus = GetGpibBus();
    if (bus == nullptr) return ST_GPIB_ERROR;
    std::span<std::uint8_t> room(reinterpret_cast<std::uint8_t*>(buffer),
                                 static_cast<std::size_t>(length) - 1);
    const GpibResult result = bus->Receive(board, address, room, gpib::kStopAtEnd);
    buffer[std::clamp(result.count, 0, length - 1)] = '\0';
    return GpibAnswer(result);
  });
}

TarvoStatus TARVO_CALL SetDDGTimes(double t0, double delay, double width) {
  return StoreSetting([&](AcqData& s) { s.DDGTimes = {t0, delay, width}; });
}

TarvoStatus TARVO_CALL SetDDGTriggerMode(int32_t mode) { return SetTriggerMode(mode); }

TarvoStatus TARVO_CALL SetDDGGain(int32_t gain) { return SetGain(gain); }

TarvoStatus TARVO_CALL SetDDGIOC(int32_t flag) {
  return StoreSetting([&](AcqData& s) { s.DDGIOC = Switch(flag); });
}

TarvoStatus TARVO_CALL SetDDGColvane(int32_t flag) {
  return StoreSetting([&](AcqData& s) { s.DDGColvane = Switch(flag); });
}

TarvoStatus TARVO_CALL SetDDGInsertionDelay(int32_t flag) {
  return StoreSetting([&](AcqData& s) { s.DDGInsertionDelay = Switch(flag); });
}

TarvoStatus TARVO_CALL SetDDGIOCFrequency(double frequency) {
  return StoreSetting([&](AcqData& s) { s.DDGIOCFrequency = frequency; });
}

TarvoStatus TARVO_CALL SetDDGGateStep(double step) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (!(step >= 0.0)) return ST_ARG1_INVALID;
    AcqData& s = camera.settings();
    s.DDGVariableGateStep = 0;
    s.DDGGateStep = step;
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

// Modes 1..3 own coefficient pairs (c0, c1), (c2, c3) and (c4, c5); the
// constant step of mode 0 has none, so its two values are not kept.
TarvoStatus TARVO_CALL SetDDGVariableGateStep(int32_t mode, double p1, double p2) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (mode < 0 || mode > kHighestStepMode) return ST_ARG1_INVALID;
    AcqData& s = camera.settings();
    s.DDGVariableGateStep = mode;
    if (mode > 0) {
      const std::size_t pair = 2 * static_cast<std::size_t>(mode - 1);
      s.DDGVariableGateCoefficients[pair] = static_cast<float>(p1);
      s.DDGVariableGateCoefficients[pair + 1] = static_cast<float>(p2);
    }
    MarkSettingsChanged(camera);
    return ST_SUCCESS;
  });
}

// Every camera whose settings exist takes the new addressing at once.
TarvoStatus TARVO_CALL SetDDGAddress(uint8_t t0Code, uint8_t delayCode, uint8_t endCode,
                                     uint8_t startCode, uint8_t address) {
  return WithLibrary([&](Library& library) {
    HeadGeneratorAddressing& head = library.HeadGenerator();
    const std::array<std::uint8_t, 4> codes{t0Code, delayCode, endCode, startCode};
    for (std::size_t i = 0; i < codes.size(); ++i) head.codes[i] = codes[i];
    head.device = address;
    for (std::int32_t index = 0; index < kMaxCameras; ++index) {
      CameraSlot& slot = library.Slot(index);
      std::lock_guard held(slot.apiLock);
      if (!slot.settings) continue;
      ApplyHeadGeneratorAddressing(head, *slot.settings);
      Camera camera{library, slot, index};
      MarkSettingsChanged(camera);
    }
    return ST_SUCCESS;
  });
}
