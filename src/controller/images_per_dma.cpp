#include "controller/images_per_dma.h"

#include "settings/acquisition_modes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo {
namespace {

using namespace acq_mode;

constexpr std::uint16_t kMultiImageProgramVersion = 149;
constexpr std::uint32_t kMultiImageDriverBuild = 0x40F;

std::int32_t WholeCount(double value) {
  if (!(value > 0.0)) return 0;
  return static_cast<std::int32_t>(
      std::min<double>(std::trunc(value), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t ImagesPerDmaTransfer(const DmaTransferRequest& request) {
  if (request.ProgramVersion < kMultiImageProgramVersion ||
      request.DriverBuild < kMultiImageDriverBuild) {
    return 1;
  }
  // Images that fit the DMA buffer.
  std::int32_t fit = request.PixelsPerImage > 0
                         ? WholeCount(request.DmaSizeBytes / 4 / request.PixelsPerImage)
                         : 0;
  if (request.MaxImagesPerDma != 0 && fit > request.MaxImagesPerDma) {
    fit = request.MaxImagesPerDma;
  }
  // Images that take SecondsPerDma. The ratio is taken in single precision,
  // as the two times are held (0.03 / 0.01 is 3, not 2.99...).
  std::int32_t images = 1;
  const float cycle = request.CycleTime;
  if (request.PixelsPerImage != 0 && cycle > 0.0f) {
    const float ratio = request.SecondsPerDma / cycle;
    images = std::min(fit, request.SecondsPerDma >= cycle ? WholeCount(ratio) : 1);
  }
  switch (request.AcqMode) {
    case kNone:
    case kRunTillAbort:
    case kRunTillAbortFrameTransfer:
      break;
    case kAccumulate:
      images = std::min(images, request.NumberAccumulations);
      break;
    case kKineticSeries:
    case kFrameTransfer:
      images = std::min(images, request.NumberImages);
      break;
    case kSeriesDroppingFirstFrame:
      images = std::min(fit, request.NumberImages);
      break;
    default:
      images = 1;
  }
  return std::max(images, 1);
}

}  // namespace tarvo
