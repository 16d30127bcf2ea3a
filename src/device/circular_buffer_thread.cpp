#include "device/circular_buffer_thread.h"

#include <algorithm>
#include <mutex>

#include "device/acquisition_rules.h"
#include "device/spool_files.h"
#include "platform/system.h"
#include "tarvo.h"

namespace tarvo {
namespace {

constexpr const char* kOverrunCaption = "Circular Buffer";
constexpr const char* kOverrunText =
    "Due to the large amount of data being acquired a circular buffer \r"
    "technique is in use. However, the system was unable to transfer the \r"
    "data from the circular buffer in to memory at a fast enough rate. \r"
    "\r"
    "Try closing other applications and re-start the acquisition.";

// The acquiring flag of whichever device the records belong to.
bool DeviceStillAcquiring(const CameraRecords& records) {
  return records.PciAcquiring != 0 || records.Usb.UsbAcquiring != 0;
}

// Every image of an acquisition that ends by itself has been taken.
bool AllImagesTaken(const CameraRecords& records) {
  const NotificationRecord& note = records.Notification;
  const std::int32_t images = note.NumberImages;
  return !RunsUntilAborted(note.AcquisitionMode) && images > 0 &&
         records.Ring.ImagesTaken >= static_cast<std::uint32_t>(images);
}

bool RingLost(const CameraRecords& records, std::uint32_t done, std::uint32_t taken) {
  return RingHasLostImages(done, taken, records.Ring.RingImages,
                           ImagesInFlight(records.Notification, done));
}

}  // namespace

CircularBufferThread::CircularBufferThread(CameraRecords& records) : records_(records) {
  thread_ = std::thread([this] { Run(); });
}

CircularBufferThread::~CircularBufferThread() {
  records_.Ring.Stop = 1;
  records_.Ring.WakeEvent->Set();
  thread_.join();
}

// The wake-up is reset before the counters are looked at, so an image that
// arrives meanwhile sets it again and is not missed.
void CircularBufferThread::Run() {
  platform::SetCurrentThreadTimeCritical();
  RingRecord& ring = records_.Ring;
  for (;;) {
    ring.WakeEvent->Wait(platform::kInfinite);
    ring.WakeEvent->Reset();
    if (ring.Stop) return;
    if (!TakeNewImages()) {
      ReportOverrun();
      continue;
    }
    FinishPass();
  }
}

bool CircularBufferThread::TakeNewImages() {
  RingRecord& ring = records_.Ring;
  std::lock_guard lock(records_.DataLock);
  if (ring.RingBuffer.load() == nullptr || ring.RingImages == 0) return true;
  while (ring.RingEnabled != 0 && ring.Stop == 0 && ring.Overrun == 0) {
    const std::uint32_t done = records_.Notification.ImagesDone;
    const std::uint32_t taken = ring.ImagesTaken;
    if (done <= taken) break;
    if (RingLost(records_, done, taken) || !TakeImage(taken)) {
      ring.Overrun = 1;
      return false;
    }
  }
  return true;
}

bool CircularBufferThread::TakeImage(std::uint32_t taken) {
  if (records_.Spool.SpoolActive != 0) {
    SpoolImages();
    return true;
  }
  if (!CopyImage(taken)) return false;
  // The device may have come round to this slot while it was copied.
  if (RingLost(records_, records_.Notification.ImagesDone, taken)) return false;
  Publish(taken + 1);
  return true;
}

// Image taken + 1 goes to its place in the acquisition buffer, which holds
// NumberImages images.
bool CircularBufferThread::CopyImage(std::uint32_t taken) {
  const RingRecord& ring = records_.Ring;
  std::uint32_t* destination = ring.Destination;
  const std::int32_t images = records_.Notification.NumberImages;
  if (destination == nullptr || images <= 0 || taken >= static_cast<std::uint32_t>(images)) {
    return false;
  }
  const std::size_t words = ring.ImageWords;
  const std::uint32_t* slot = ring.RingBuffer.load() + (taken % ring.RingImages) * words;
  std::copy_n(slot, words, destination + std::size_t{taken} * words);
  return true;
}

// Writes every pending spool file, then puts the newest image at the start of
// the one-image acquisition buffer.
void CircularBufferThread::SpoolImages() {
  const RingRecord& ring = records_.Ring;
  WritePendingSpoolFiles(records_);
  const std::uint32_t spooled = records_.Spool.ImagesSpooled;
  std::uint32_t* destination = ring.Destination;
  if (spooled > 0 && spooled == records_.Notification.ImagesDone && destination != nullptr) {
    const std::size_t words = ring.ImageWords;
    const std::uint32_t* slot = ring.RingBuffer.load() + ((spooled - 1) % ring.RingImages) * words;
    std::copy_n(slot, words, destination);
  }
  Publish(spooled);
}

void CircularBufferThread::Publish(std::uint32_t taken) {
  std::lock_guard lock(records_.ImageBufferLock);
  records_.Ring.ImagesTaken = taken;
  records_.TotalImagesAcquired = taken;
}

// The images lost are not coming back: the caller learns it at once, from the
// events and GetStatus, before the user is told.
void CircularBufferThread::ReportOverrun() {
  NotificationRecord& note = records_.Notification;
  records_.RecordedAcquisitionError = static_cast<std::uint16_t>(ST_DATA_TRANSFER_FAILED);
  records_.Ring.Filling = 0;
  records_.AcquisitionComplete = 1;
  if (note.MessageWindow.load() != nullptr) {
    platform::PostWindowMessage(note.MessageWindow, note.MsgAbort, 0, 0);
  }
  SetAcquisitionEvents(note);
  platform::ShowMessageBox(kOverrunText, kOverrunCaption, platform::MessageBoxButtons::kOk);
}

void CircularBufferThread::FinishPass() {
  NotificationRecord& note = records_.Notification;
  RingRecord& ring = records_.Ring;
  const bool allTaken = AllImagesTaken(records_);
  if (allTaken || ring.RingEnabled == 0) ring.Filling = 0;
  const std::uint32_t done = note.ImagesDone;
  if (note.NumberImages >= 0 && done == static_cast<std::uint32_t>(note.NumberImages)) {
    records_.AcquisitionComplete = 1;
    if (note.MessageWindow.load() != nullptr) {
      platform::PostWindowMessage(note.MessageWindow, note.MsgProgress, done,
                                  note.AccumulationsDone);
    }
  }
  // The event thread wakes this thread again once it has marked the end.
  if (allTaken && DeviceStillAcquiring(records_)) return;
  SetAcquisitionEvents(note);
}

}  // namespace tarvo
