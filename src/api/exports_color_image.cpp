// The colour image of a head with a complementary-colour mosaic sensor: the
// newest image of the whole sensor, turned into red, green and blue planes.
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "api/argument_checks.h"
#include "api/guard.h"
#include "imagefile/color_reconstruction.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo {
namespace {

struct SensorSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint64_t Pixels() const {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  }
};

// The sensor of the camera; nothing before it was opened.
std::optional<SensorSize> SensorOf(Camera& camera) {
  std::lock_guard<std::recursive_mutex> held(camera.slot.apiLock);
  if (!camera.slot.settings) return std::nullopt;
  return SensorSize{camera.slot.settings->DetectorWidth, camera.slot.settings->DetectorHeight};
}

// GetMostRecentImage16's answers in this export's terms: its array argument
// is our own work array, and its size is our first argument.
TarvoStatus AsColourImageStatus(TarvoStatus status) {
  if (status == ST_ARG1_INVALID) return ST_ERROR;
  if (status == ST_ARG2_INVALID) return ST_ARG1_INVALID;
  return status;
}

}  // namespace
}  // namespace tarvo

using namespace tarvo;

extern "C" {

TarvoStatus TARVO_CALL GetMostRecentColorImage16(uint32_t size, int32_t algorithm, uint16_t* red,
                                                 uint16_t* green, uint16_t* blue) {
  return WithCamera(Needs::kNothing, Lock::kNone, [&](Camera& camera) -> TarvoStatus {
    if (!InRange(algorithm, std::int32_t{TColorAlg::k2x2},
                 std::int32_t{TColorAlg::k3x3DarkCorrected}))
      return ST_ARG2_INVALID;
    if (TarvoStatus status = FirstNull({{3, red}, {4, green}, {5, blue}}); status != ST_SUCCESS)
      return status;
    const std::optional<SensorSize> sensor = SensorOf(camera);
    if (!sensor) return ST_NOT_INITIALIZED;
    if (size != sensor->Pixels()) return ST_ARG1_INVALID;

    std::vector<std::uint16_t> raw(size);
    if (TarvoStatus status = GetMostRecentImage16(raw.data(), size); status != ST_SUCCESS)
      return AsColourImageStatus(status);
    const TColorAlg colours;
    const bool made =
        colours.Reconstruct(algorithm, sensor->width, sensor->height, raw, std::span(red, size),
                            std::span(green, size), std::span(blue, size));
    return made ? ST_SUCCESS : ST_ERROR;
  });
}

}  // extern "C"
