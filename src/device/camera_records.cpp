#include "device/camera_records.h"

#include "platform/system.h"

namespace tarvo {

void NotificationRecord::RegisterMessages() {
  MsgProgress = platform::RegisterWindowMessage("KARVE_MICROBGCALCULATION");
  MsgStatus = platform::RegisterWindowMessage("KARVE_POSTMICROMESSAGE");
  MsgAbort = platform::RegisterWindowMessage("KARVE_ABORTACQUISITION");
  MsgSpoolOverflow = platform::RegisterWindowMessage("TARVO_SPOOLOVERFLOW");
  DriverEvent = nullptr;
}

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
