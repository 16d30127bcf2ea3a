// The data filter of the process, and the merge of spectral orders.
#include <cstddef>
#include <span>

#include "api/guard.h"
#include "imagefile/spectra_merge.h"
#include "tarvo.h"

using namespace tarvo;

namespace {

constexpr std::size_t kCoefficientsPerOrder = 4;

// The points per order that the interpolation of `method` needs.
std::int32_t FewestPointsPerOrder(std::int32_t method) {
  return method == static_cast<std::int32_t>(MergeMethod::kSpline) ? 4 : 2;
}

}  // namespace

extern "C" {

TarvoStatus TARVO_CALL SetFilterMode(int32_t mode) {
  return WithCamera(Needs::kIdle, Lock::kNone,
                    [&](Camera& camera) { return camera.library.Filter().SetMode(mode); });
}

TarvoStatus TARVO_CALL GetFilterMode(int32_t* mode) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    if (mode == nullptr) return ST_ARG1_INVALID;
    *mode = static_cast<int32_t>(camera.library.Filter().Get().Mode);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL SetFilterParameters(int32_t replaceWidth, float medianRatio,
                                           int32_t peakWindow, float spikeWidth,
                                           int32_t baselineWindow, int32_t peakLevel) {
  return WithCamera(Needs::kIdle, Lock::kNone, [&](Camera& camera) {
    return camera.library.Filter().SetParameters(replaceWidth, medianRatio, peakWindow, spikeWidth,
                                                 baselineWindow, peakLevel);
  });
}

TarvoStatus TARVO_CALL Merge(const int32_t* data, int32_t orders, int32_t size,
                             int32_t outputPoints, const float* coefficients, int32_t method,
                             int32_t hbin, int32_t* output, float* start, float* step) {
  return WithCamera(Needs::kController, Lock::kNone, [&](Camera&) -> TarvoStatus {
    // The checks of the counts come before the pointers that they size.
    if (data == nullptr) return ST_ARG1_INVALID;
    if (orders < 1) return ST_ARG2_INVALID;
    if (size < 0 || size / orders < FewestPointsPerOrder(method)) return ST_ARG3_INVALID;
    if (outputPoints < 2) return ST_ARG4_INVALID;
    if (coefficients == nullptr) return ST_ARG5_INVALID;
    if (hbin < 1) return ST_ARG7_INVALID;
    if (output == nullptr || start == nullptr || step == nullptr) return ST_ERROR;
    MergeAxis axis;
    TarvoStatus status = tarvo::Merge(
        std::span(data, static_cast<std::size_t>(size)), orders,
        std::span(coefficients, kCoefficientsPerOrder * static_cast<std::size_t>(orders)), method,
        hbin, std::span(output, static_cast<std::size_t>(outputPoints)), axis);
    if (status != ST_SUCCESS) return status;
    *start = axis.Start;
    *step = axis.Step;
    return ST_SUCCESS;
  });
}

}  // extern "C"
