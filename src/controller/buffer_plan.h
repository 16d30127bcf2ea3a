// Where the images of an acquisition go: a plain acquisition buffer that the
// device fills directly, or a ring in the device's reach that the
// circular-buffer thread copies (or spools) out of.
#pragma once

#include <cstdint>

#include "tarvo.h"

namespace tarvo {

// 32-bit words the device's DMA memory holds per megabyte.
inline constexpr std::uint64_t kDmaWordsPerMegabyte = 262144;

struct BufferRequest {
  std::uint64_t ImageWords = 0;    // words of one image as the device transfers it
  std::uint64_t NumberImages = 0;  // images of the acquisition
  std::int32_t DmaMegabytes = 0;   // the device's DMA memory
  bool Spooling = false;
  bool StorageMode = false;  // the card keeps the images in its own memory
  // The run-till-abort modes: the buffer holds as many images as the DMA
  // memory and the device fills it round and round; it is never copied from
  // a ring, which would run past its end.
  bool BufferIsRing = false;
};

struct BufferPlan {
  std::uint64_t ImageWords = 0;
  std::uint64_t BufferImages = 0;  // images of the acquisition buffer
  bool RingMode = false;
  std::uint64_t RingImages = 0;  // 0 without a ring
};

// ST_SUCCESS with the plan; ST_BUFFER_SIZE_ZERO for no image or no images;
// ST_MEMORY_ERROR when a ring is needed and not even one image fits the DMA
// memory. Without spooling the buffer holds every image, and the ring is used
// when they exceed the DMA memory (never in storage mode, nor when the buffer
// is itself the ring). With spooling the
// buffer holds one image and the ring is always used. The ring takes the
// series in equal parts that fit the DMA memory, and holds at least one image.
TarvoStatus PlanBuffers(const BufferRequest& request, BufferPlan& plan);

}  // namespace tarvo
