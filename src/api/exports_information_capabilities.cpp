// GetCapabilities: what the camera offers, as a record of 32-bit words that
// the caller sizes. Only the words that the caller's size covers are written,
// so a client built for a shorter record keeps working.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "api/guard.h"
#include "controller/micro.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

// Head classes (AcqData::Operation) that the camera type tells apart.
constexpr std::int32_t kOperationClass1 = 1;
// A head model whose EM register is not offered as an amplifier.
constexpr const char* kConventionalOnlyModel = "4240";

constexpr std::uint32_t kCameraTypeClass1 = 0;
constexpr std::uint32_t kCameraTypeSequencerHead = 1;
constexpr std::uint32_t kCameraTypePhotonCounting = 2;
constexpr std::uint32_t kCameraTypeElectronMultiplying = 3;
constexpr std::uint32_t kCameraTypeConventional = 4;
constexpr std::uint32_t kCameraTypeIntensified = 5;

// The USB camera types (product IDs) that have a camera type of their own.
struct UsbCameraType {
  std::int32_t productId;
  std::uint32_t cameraType;
};
constexpr std::array<UsbCameraType, 4> kUsbCameraTypes{{{4, 7}, {6, 8}, {8, 9}, {10, 10}}};

// Pixel rates of the controllers that have a fixed one, Hz.
constexpr std::uint32_t kSequencerHeadPixelRate = 10000000;
constexpr std::uint32_t kHighSpeedPixelRate = 27000000;
constexpr std::uint32_t kHighSpeedCardType1PixelRate = 35000000;
// The slowest pixel time that the rate of the other heads starts from, microseconds.
constexpr float kSlowestPixelTime = 999.0f;

bool IsElectronMultiplying(const AcqData& s) {
  return s.PhotonCountingCCD != 0 && s.HeadModel.find(kConventionalOnlyModel) == std::string::npos;
}

std::uint32_t CameraType(const AcqData& s, Micro& micro) {
  if (s.Operation == kOperationClass1) return kCameraTypeClass1;
  if (micro.IsUsb()) {
    std::int32_t productId = 0;
    micro.GetUsbCameraType(productId);
    for (const UsbCameraType& type : kUsbCameraTypes) {
      if (type.productId == productId) return type.cameraType;
    }
  }
  if (s.Pryzm != 0) return kCameraTypeIntensified;
  if (s.Operation == operation::kGated) return kCameraTypePhotonCounting;
  if (s.Vexa != 0) return kCameraTypeSequencerHead;
  if (IsElectronMultiplying(s)) return kCameraTypeElectronMultiplying;
  return kCameraTypeConventional;
}

std::uint32_t GainFeatures(const AcqData& s, std::uint32_t cameraType) {
  constexpr std::uint32_t kBase = 7;
  if (s.Pryzm != 0 || (s.Operation == operation::kGated && s.IntensifierStatus == 1)) {
    return kBase | 8;
  }
  if (cameraType == kCameraTypeElectronMultiplying) return kBase | 16;
  return kBase;
}

// The pixel rate: fixed for the sequencer heads and the high-speed controller;
// for the other heads that of their fastest pixel time (microseconds per pixel).
std::uint32_t PixelRate(const AcqData& s, const Micro& micro) {
  if (micro.IsUsb()) return 0;
  if (s.Vexa != 0) return kSequencerHeadPixelRate;
  if (micro.identity.HighSpeedController != 0) {
    return micro.identity.CardType1 != 0 ? kHighSpeedCardType1PixelRate : kHighSpeedPixelRate;
  }
  float fastest = kSlowestPixelTime;
  const std::int32_t count = std::clamp(s.NumberHSSpeeds, 0, AcqData::kMaxHSSpeeds);
  for (std::int32_t i = 0; i < count; ++i) {
    // An entry of 0 is no speed at all.
    const float time = s.HSSpeeds[static_cast<std::size_t>(i)];
    if (time > 0.0f) fastest = std::min(fastest, time);
  }
  const double rate = 1e6 / fastest + 0.5;
  return rate >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(rate);
}

// The nine words after the size. Besides the camera type (word 4) and the
// pixel rate (word 9) they are sets of flags whose values this camera family
// has always answered.
std::array<std::uint32_t, 9> Capabilities(const AcqData& s, Micro& micro) {
  const std::uint32_t cameraType = CameraType(s, micro);
  return {
      47u | (s.Type == 1 ? 16u : 0u),
      s.Vexa != 0 ? 27u : 63u,
      3u,
      cameraType,
      s.Vexa != 0 ? 2u : 4u,
      GainFeatures(s, cameraType),
      13u,
      15u | (micro.GetCapabilities() != 0 ? 4u : 0u),
      PixelRate(s, micro),
  };
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL GetCapabilities(TarvoCapabilities* caps) {
  return WithCamera(Needs::kInitialised, Lock::kApi, [&](Camera& camera) {
    if (caps == nullptr) return ST_ARG1_INVALID;
    const std::array<std::uint32_t, 9> values =
        Capabilities(*camera.slot.settings, *camera.slot.micro);
    // Word i + 1 of the record is written when the size reaches its end.
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (caps->size >= (i + 2) * sizeof(std::uint32_t)) caps->values[i] = values[i];
    }
    return ST_SUCCESS;
  });
}

}  // extern "C"
