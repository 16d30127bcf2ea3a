// The choice between a plain acquisition buffer and a ring.
#include <gtest/gtest.h>

#include "controller/buffer_plan.h"

namespace tarvo::test {
namespace {

struct PlanCase {
  const char* name;
  // Positional order in the table: words per image, images, DMA memory in MB, then the flags for
  // spooling, storage mode and run till abort.
  BufferRequest request;
  TarvoStatus status;
  // Expected words per image, images in the buffer, whether a ring is used, and images in the
  // ring. It is left empty for refused requests.
  BufferPlan plan;
};

// A ring is sized by splitting the request into as few parts as fit: 100 x 131072 = 13107200 words
// need two parts, so 100 / 2 = 50 images. Exactly 96 images fill 12582912 words and still count as
// fitting. In the last case the product is 2^70, which would wrap to 0 in 64 bits, so the size has
// to be refused without relying on that product.
TEST(BufferPlan, ImagesBeyondTheDmaMemoryGoThroughARing) {
  // 48 MB hold 48 x 262144 = 12582912 words.
  const PlanCase cases[] = {
      {"100 images of 131072 words need two parts: a ring of 50",
       {131072, 100, 48, false, false, false},
       ST_SUCCESS,
       {131072, 100, true, 50}},
      {"96 of them fit", {131072, 96, 48, false, false, false}, ST_SUCCESS, {131072, 96, false, 0}},
      {"the DMA size counts modulo 4096 MB",
       {131072, 96, 4096 + 48, false, false, false},
       ST_SUCCESS,
       {131072, 96, false, 0}},
      {"spooling keeps one image and always rings",
       {131072, 10, 48, true, false, false},
       ST_SUCCESS,
       {131072, 1, true, 10}},
      {"storage mode never rings",
       {131072, 100, 48, false, true, false},
       ST_SUCCESS,
       {131072, 100, false, 0}},
      {"a run-till-abort buffer is itself the ring",
       {131072, 100, 48, false, false, true},
       ST_SUCCESS,
       {131072, 100, false, 0}},
      {"an image of the whole memory, twice, still rings one image",
       {12582912, 2, 48, false, false, false},
       ST_SUCCESS,
       {12582912, 2, true, 1}},
      {"no image", {0, 10, 48, false, false, false}, ST_BUFFER_SIZE_ZERO, {}},
      {"no images", {1024, 0, 48, false, false, false}, ST_BUFFER_SIZE_ZERO, {}},
      {"an image larger than the DMA memory",
       {12582913, 2, 48, false, false, false},
       ST_MEMORY_ERROR,
       {}},
      {"no DMA memory at all", {1024, 2, 0, false, false, false}, ST_MEMORY_ERROR, {}},
      {"a size beyond any memory",
       {1ull << 40, 1ull << 30, 48, false, false, false},
       ST_MEMORY_ERROR,
       {}},
  };
  for (const PlanCase& c : cases) {
    BufferPlan plan;
    EXPECT_EQ(PlanBuffers(c.request, plan), c.status) << c.name;
    // On a refusal only the status is part of the contract, so the plan's contents are not
    // compared.
    if (c.status != ST_SUCCESS) continue;
    EXPECT_EQ(plan.ImageWords, c.plan.ImageWords) << c.name;
    EXPECT_EQ(plan.BufferImages, c.plan.BufferImages) << c.name;
    EXPECT_EQ(plan.RingMode, c.plan.RingMode) << c.name;
    EXPECT_EQ(plan.RingImages, c.plan.RingImages) << c.name;
  }
}

}  // namespace
}  // namespace tarvo::test
