// How many images one DMA transfer moves.
#include <gtest/gtest.h>

#include "controller/images_per_dma.h"

namespace tarvo::test {
namespace {

// 50331648 bytes hold 12 images of 1024 x 1024 pixels; a kinetic cycle of
// 0.01 s makes 3 images in 0.03 s.
DmaTransferRequest KineticSeries() {
  // The baseline sits right at the version limits: 149 and 0x40F allow several images, while 148
  // and 0x40E in the cases below give one.
  DmaTransferRequest r;
  r.ProgramVersion = 149;
  r.DriverBuild = 0x40F;
  r.DmaSizeBytes = 50331648.0;
  r.PixelsPerImage = 1024 * 1024;
  // The largest 32-bit value, so this limit does not bind unless a case lowers it.
  r.MaxImagesPerDma = 0x7FFFFFFF;
  r.SecondsPerDma = 0.03f;
  r.CycleTime = 0.01f;
  r.AcqMode = 3;
  r.NumberAccumulations = 1;
  r.NumberImages = 100;
  return r;
}

TEST(ImagesPerDma, FillsTheTransferTimeWithinTheBufferAndTheSeries) {
  struct Case {
    const char* name;
    void (*apply)(DmaTransferRequest&);
    std::int32_t images;
  };
  // Each case moves one limit below the others. A cycle of 0.001 s would fit 30 images into 0.03
  // s, but the buffer holds 50331648 / (1048576 * 4) = 12. The lambdas capture nothing, as a plain
  // function pointer requires.
  const Case cases[] = {
      {"three cycles in 0.03 s", [](DmaTransferRequest&) {}, 3},
      {"at most MaxImagesPerDma", [](DmaTransferRequest& r) { r.MaxImagesPerDma = 2; }, 2},
      {"an older program moves one", [](DmaTransferRequest& r) { r.ProgramVersion = 148; }, 1},
      {"an older driver moves one", [](DmaTransferRequest& r) { r.DriverBuild = 0x40E; }, 1},
      {"no more than the series", [](DmaTransferRequest& r) { r.NumberImages = 2; }, 2},
      {"no more than the buffer", [](DmaTransferRequest& r) { r.CycleTime = 0.001f; }, 12},
      {"a cycle longer than the transfer time", [](DmaTransferRequest& r) { r.CycleTime = 0.5f; },
       1},
      {"accumulations bound an accumulation",
       [](DmaTransferRequest& r) {
         r.AcqMode = 2;
         r.NumberAccumulations = 2;
       },
       2},
      {"run till abort keeps the time's count", [](DmaTransferRequest& r) { r.AcqMode = 5; }, 3},
      {"the dropping series takes what the buffer holds",
       [](DmaTransferRequest& r) {
         r.AcqMode = 9;
         // Fifty is above the buffer's 12, so the series length does not bind; the answer 12
         // rather than 3 shows that the transfer time is ignored in this mode.
         r.NumberImages = 50;
       },
       12},
      {"a single scan moves one", [](DmaTransferRequest& r) { r.AcqMode = 1; }, 1},
      {"no DMA size gives 1, not 0", [](DmaTransferRequest& r) { r.DmaSizeBytes = 0.0; }, 1},
      {"no image size divides nothing", [](DmaTransferRequest& r) { r.PixelsPerImage = 0; }, 1},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no change carries over to the next.
    DmaTransferRequest request = KineticSeries();
    c.apply(request);
    EXPECT_EQ(ImagesPerDmaTransfer(request), c.images) << c.name;
  }
}

}  // namespace
}  // namespace tarvo::test
