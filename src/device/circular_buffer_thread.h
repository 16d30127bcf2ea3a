// CircularBufferThread: takes images out of the ring that the device fills.
//
// When an acquisition needs more memory than the device's DMA memory, or is
// spooled, the device writes its images round a ring of RingImages slots, and
// this thread takes each one out before the device comes round again: into
// its place in the acquisition buffer (Destination), or, when spooling, into
// its spool file (the newest spooled image also goes to the start of the
// one-image acquisition buffer).
//
// The event thread wakes it (the ring record's WakeEvent) after each complete
// image. For each image it has taken it counts ImagesTaken and makes the image
// readable (TotalImagesAcquired), then it sets the caller's events. Nothing is
// lost silently:
// - When the device may have overwritten an image before it was taken (the
//   ring overran), nothing more is copied for this acquisition (Overrun), the
//   acquisition error ST_DATA_TRANSFER_FAILED is recorded for GetStatus, the
//   events are set and a message box tells the user.
// - Spool files that could not be written make the spool count as failed.
// The acquisition counts as running (Filling) until the last image of an
// acquisition that ends by itself has been taken. The event of the last image
// is set only once the device has marked the acquisition ended (its acquiring
// flag clear): the event thread marks it before it wakes this thread for the
// last time, so when a waiter wakes, the device is idle and every image is in
// place.
//
// Life: started by the device's event thread when it starts, on the records
// whose WakeEvent exists; the destructor stops and joins it. While it copies
// it holds the camera's DataLock, so a device that holds the lock knows that
// no copy is under way (see the device's abort).
#pragma once

#include <cstdint>
#include <thread>

#include "device/camera_records.h"

namespace tarvo {

class CircularBufferThread {
 public:
  explicit CircularBufferThread(CameraRecords& records);
  ~CircularBufferThread();
  CircularBufferThread(const CircularBufferThread&) = delete;
  CircularBufferThread& operator=(const CircularBufferThread&) = delete;

 private:
  void Run();
  // Takes every image that is done and not yet taken; false when the ring
  // overran meanwhile.
  bool TakeNewImages();
  // Takes image ImagesTaken + 1; false when it may be torn or has no place.
  bool TakeImage(std::uint32_t taken);
  bool CopyImage(std::uint32_t taken);
  void SpoolImages();
  // Counts images up to `taken` as taken and readable.
  void Publish(std::uint32_t taken);
  void ReportOverrun();
  void FinishPass();

  CameraRecords& records_;
  std::thread thread_;
};

}  // namespace tarvo
