// Requests handed almost unchanged to the camera's controller: the shutter,
// the auxiliary ports, the client's events, and the driver's DMA and storage
// settings.
//
// The client's events are carried by events of the camera's slot, which
// signal the client's own objects (platform/event.h); SetDriverEvent,
// SetAcqStatusEvent and GetCameraEventStatus answer every failure of the
// device layer as ST_NOT_INITIALIZED.
#include <array>
#include <cmath>
#include <cstdint>

#include "api/argument_checks.h"
#include "api/camera_settings.h"
#include "api/guard.h"
#include "controller/micro.h"
#include "settings/acq_data.h"

using namespace tarvo;

namespace {

constexpr std::int32_t kFirstAuxPort = 1;
constexpr std::int32_t kLastAuxPort = 4;
constexpr std::int32_t kPciModeDma = 1;  // the only PCI mode the controller takes

bool IsStoredShutterMode(std::int32_t mode) { return mode == 0 || mode == 2 || mode == 3; }

// The shutter time in milliseconds that a stored time in seconds stands for.
double StoredMs(float seconds) { return std::ceil(static_cast<double>(seconds) * 1000.0); }

// Points the slot's carrier at the client's object and hands the carrier to
// the device (nullptr when the client gives no handle). ST_ARG1_INVALID when
// the handle names nothing that can be signalled.
template <class Hand>
TarvoStatus HandClientEvent(Camera& camera, platform::Event& carrier, void* handle, Hand hand) {
  if (!camera.slot.micro) return ST_NOT_INITIALIZED;
  if (!carrier.SignalClient(handle)) return ST_ARG1_INVALID;
  return hand(*camera.slot.micro, handle != nullptr ? &carrier : nullptr);
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetShutter(int32_t type, int32_t mode, int32_t closingMs,
                                  int32_t openingMs) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    // The caller's modes 0, 1 and 2 are the stored modes 0, 2 and 3.
    const std::int64_t stored = mode != 0 ? std::int64_t{mode} + 1 : 0;
    if (type != 0 && type != 1) return ST_ARG1_INVALID;
    if (!IsStoredShutterMode(static_cast<std::int32_t>(stored))) return ST_ARG2_INVALID;
    if (closingMs < 0) return ST_ARG3_INVALID;
    if (openingMs < 0) return ST_ARG4_INVALID;
    AcqData& s = *camera.slot.settings;
    ShutterSettings& shutter = s.Shutter;
    if (type == shutter.Type() && stored == shutter.Mode() &&
        closingMs == StoredMs(shutter.ClosingTime()) &&
        openingMs == StoredMs(shutter.OpeningTime())) {
      return ST_SUCCESS;
    }
    shutter.SetType(static_cast<std::uint8_t>(type));
    // The shutter is driven externally on every camera here, so the mode is
    // stored as given.
    shutter.SetMode(static_cast<std::uint8_t>(stored));
    shutter.SetClosingTime(static_cast<float>(closingMs * 0.001));
    shutter.SetOpeningTime(static_cast<float>(openingMs * 0.001));
    const TarvoStatus sent = camera.slot.micro->SetShutterWord(s);
    MarkSettingsChanged(camera);
    return sent;
  });
}

TarvoStatus TARVO_CALL OutAuxPort(int32_t port, int32_t state) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (!InRange(port, kFirstAuxPort, kLastAuxPort)) return ST_ARG1_INVALID;
    return camera.slot.micro->OutAuxPort(port, state != 0 ? 1 : 0);
  });
}

TarvoStatus TARVO_CALL InAuxPort(int32_t port, int32_t* state) {
  return WithCamera(Needs::kController, Lock::kApi, [&](Camera& camera) {
    if (!InRange(port, kFirstAuxPort, kLastAuxPort)) return ST_ARG1_INVALID;
    if (state == nullptr) return ST_ARG2_INVALID;
    return camera.slot.micro->InAuxPort(port, *state);
  });
}

TarvoStatus TARVO_CALL SetDriverEvent(void* event) {
  return WithCamera(Needs::kNothing, Lock::kApi, [&](Camera& camera) {
    return HandClientEvent(
        camera, camera.slot.clientDriverEvent, event, [](Micro& micro, platform::Event* carrier) {
          return micro.SetDriverEvent(carrier) == ST_SUCCESS ? ST_SUCCESS : ST_NOT_INITIALIZED;
        });
  });
}

TarvoStatus TARVO_CALL SetAcqStatusEvent(void* event) {
  return WithCamera(Needs::kNothing, Lock::kApi, [&](Camera& camera) {
    return HandClientEvent(
        camera, camera.slot.clientAcqStatusEvent, event,
        [](Micro& micro, platform::Event* carrier) {
          return micro.SetAcqStatusEvent(carrier) == ST_SUCCESS ? ST_SUCCESS : ST_NOT_INITIALIZED;
        });
  });
}

TarvoStatus TARVO_CALL SetUserEvent(void* event) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    return HandClientEvent(
        camera, camera.slot.clientUserEvent, event,
        [](Micro& micro, platform::Event* carrier) { return micro.SetUserEvent(carrier); });
  });
}

TarvoStatus TARVO_CALL GetCameraEventStatus(uint32_t* status) {
  return WithCamera(Needs::kNothing, Lock::kApi, [&](Camera& camera) {
    if (!camera.slot.micro) return ST_NOT_INITIALIZED;
    if (status == nullptr) return ST_ARG1_INVALID;
    return camera.slot.micro->GetCameraEventStatus(*status) == ST_SUCCESS ? ST_SUCCESS
                                                                          : ST_NOT_INITIALIZED;
  });
}

TarvoStatus TARVO_CALL SetPCIMode(uint32_t mode, uint32_t value) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (mode != kPciModeDma) return ST_ARG1_INVALID;
    return camera.slot.micro->SetPCIMode(static_cast<std::int32_t>(mode),
                                         static_cast<std::int32_t>(value));
  });
}

TarvoStatus TARVO_CALL SetStorageMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kApi, [&](Camera& camera) {
    if (mode != 0 && mode != 1) return ST_ARG1_INVALID;
    return camera.slot.micro->SetStorageMode(mode);
  });
}

TarvoStatus TARVO_CALL SetNextAddress(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    return camera.slot.micro->SetNextAddress({a, b, c, d, e, 0});
  });
}

TarvoStatus TARVO_CALL SetNextAddress16(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    return camera.slot.micro->SetNextAddress({a, b, c, d, e, 1});
  });
}

TarvoStatus TARVO_CALL UnMapPhysicalAddress(void) {
  return WithCamera(Needs::kInitialised, Lock::kApi,
                    [&](Camera& camera) { return camera.slot.micro->UnMapPhysicalAddress(); });
}

TarvoStatus TARVO_CALL SetDMAParameters(int32_t maxImagesPerDma, float secondsPerDma) {
  return WithCamera(Needs::kInitialised, Lock::kNone, [&](Camera& camera) {
    if (maxImagesPerDma < 0) return ST_ARG1_INVALID;
    Micro& micro = *camera.slot.micro;
    // The maximum stays stored when the seconds are refused.
    micro.SetMaxImagesPerDma(maxImagesPerDma);
    if (micro.SetSecondsPerDma(secondsPerDma) == 0) return ST_ARG2_INVALID;
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetImagesPerDMA(uint32_t* images) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    if (!camera.slot.micro) return ST_NOT_INITIALIZED;
    if (images == nullptr) return ST_ARG1_INVALID;
    *images = static_cast<std::uint32_t>(camera.slot.micro->dma.ImagesPerDma);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL GetPhysicalDMAAddress(uint32_t* first, uint32_t* second) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    if (!camera.slot.micro) return ST_NOT_INITIALIZED;
    if (TarvoStatus s = FirstNull({{1, first}, {2, second}}); s != ST_SUCCESS) return s;
    return camera.slot.micro->GetPhysicalDMAAddress(*first, *second);
  });
}

TarvoStatus TARVO_CALL GetSlotBusDeviceFunction(uint32_t* slot, uint32_t* bus, uint32_t* device,
                                                uint32_t* function) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) {
    if (!camera.slot.micro) return ST_NOT_INITIALIZED;
    if (TarvoStatus s = FirstNull({{1, slot}, {2, bus}, {3, device}, {4, function}});
        s != ST_SUCCESS) {
      return s;
    }
    const std::array<std::uint32_t, 4>& location = camera.slot.micro->identity.PciLocation;
    *slot = location[0];
    *bus = location[1];
    *device = location[2];
    *function = location[3];
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetPixelMode(int32_t, int32_t) { return ST_NOT_SUPPORTED; }

}  // extern "C"
