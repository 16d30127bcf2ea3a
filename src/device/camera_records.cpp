#include "device/camera_records.h"

namespace tarvo {

void RingRecord::Reset() {
  ImagesTaken = 0;
  RingEnabled = 0;
  RingBuffer = nullptr;
  Destination = nullptr;
  ImageWords = 0;
  RingImages = 0;
  Overrun = 0;
  Stop = 0;
  WakeEvent = std::make_unique<platform::Event>(platform::Event::Reset::kManual);
}

void SpoolRecord::Reset() {
  SpoolActive = 0;
  SpoolMethod = 0;
  ImagesSpooled = 0;
  SpoolFailed = 0;
  SpoolFormat = kSpool32BitIntegers;
}

}  // namespace tarvo
