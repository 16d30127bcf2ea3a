// How many images the card moves in one DMA transfer.
//
// Enough images to fill SecondsPerDma of acquisition time, but no more than
// the DMA buffer holds (nor MaxImagesPerDma), and in a counted acquisition no
// more than it has. Only a controller program from version 149 on a driver
// from build 0x40F on moves more than one image at a time.
#pragma once

#include <cstdint>

namespace tarvo {

struct DmaTransferRequest {
  std::uint16_t ProgramVersion = 0;
  std::uint32_t DriverBuild = 0;  // the low 16 bits of the driver version
  double DmaSizeBytes = 0.0;
  std::int32_t PixelsPerImage = 0;
  std::int32_t MaxImagesPerDma = 0;  // 0: no limit
  float SecondsPerDma = 0.0f;
  // The kinetic cycle time (the exposure in acquisition mode 0), seconds.
  float CycleTime = 0.0f;
  std::int32_t AcqMode = 0;
  std::int32_t NumberAccumulations = 0;
  std::int32_t NumberImages = 0;
};

// At least 1.
std::int32_t ImagesPerDmaTransfer(const DmaTransferRequest& request);

}  // namespace tarvo
