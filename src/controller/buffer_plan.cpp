#include "controller/buffer_plan.h"

#include <algorithm>

namespace tarvo {
namespace {

// The DMA size register holds megabytes modulo 4096.
constexpr std::uint32_t kDmaMegabyteModulus = 4096;

}  // namespace

TarvoStatus PlanBuffers(const BufferRequest& request, BufferPlan& plan) {
  plan = {};
  const std::uint64_t s = request.ImageWords;
  if (s == 0 || request.NumberImages == 0) return ST_BUFFER_SIZE_ZERO;
  const std::uint64_t total = s * request.NumberImages;
  if (total / request.NumberImages != s) return ST_MEMORY_ERROR;  // beyond any memory
  const std::uint64_t dmaWords =
      (static_cast<std::uint32_t>(request.DmaMegabytes) % kDmaMegabyteModulus) *
      kDmaWordsPerMegabyte;

  plan.ImageWords = s;
  plan.BufferImages = request.Spooling ? 1 : request.NumberImages;
  plan.RingMode =
      request.Spooling || (!request.StorageMode && !request.BufferIsRing && dmaWords < total);
  if (!plan.RingMode) return ST_SUCCESS;
  // An image that the DMA memory can't take can't be transferred at all.
  if (s > dmaWords) return ST_MEMORY_ERROR;
  const std::uint64_t parts = dmaWords == total ? 1 : total / dmaWords + 1;
  plan.RingImages = std::max<std::uint64_t>(total / parts / s, 1);
  return ST_SUCCESS;
}

}  // namespace tarvo
