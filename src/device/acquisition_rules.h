// Small rules that the device threads and the device share about a running
// acquisition: which modes end by themselves, when the circular buffer has lost
// images, and how an image is announced to the caller.
#pragma once

#include <algorithm>
#include <cstdint>

#include "device/camera_records.h"
#include "platform/event.h"

namespace tarvo {

// Acquisition modes as the device block names them.
inline constexpr std::int32_t kAcqModeContinuous = 0;
inline constexpr std::int32_t kAcqModeKineticSeries = 3;
inline constexpr std::int32_t kAcqModeRunTillAbort = 5;
inline constexpr std::int32_t kAcqModeFrameTransferRunTillAbort = 7;

// NotificationRecord::ControllerMode of a gated acquisition that a delay
// generator drives.
inline constexpr std::int32_t kGatedControllerMode = 5;

// These modes take images until the caller aborts; the others end after
// NumberImages images.
constexpr bool RunsUntilAborted(std::int32_t mode) {
  return mode == kAcqModeContinuous || mode == kAcqModeRunTillAbort ||
         mode == kAcqModeFrameTransferRunTillAbort;
}

// Whether the device may still write images beyond `imagesDone`.
inline bool MoreImagesComing(const NotificationRecord& note, std::uint32_t imagesDone) {
  if (RunsUntilAborted(note.AcquisitionMode)) return true;
  const std::int32_t images = note.NumberImages;
  return images <= 0 || imagesDone < static_cast<std::uint32_t>(images);
}

// The images the device may be writing beyond `imagesDone`: its next block
// (ImagesPerDma images, or as many as remain), none once it has written the
// last image of the acquisition.
inline std::uint32_t ImagesInFlight(const NotificationRecord& note, std::uint32_t imagesDone) {
  if (!MoreImagesComing(note, imagesDone)) return 0;
  const auto block = static_cast<std::uint32_t>(std::max<std::int32_t>(note.ImagesPerDma, 1));
  if (RunsUntilAborted(note.AcquisitionMode) || note.NumberImages <= 0) return block;
  return std::min(block, static_cast<std::uint32_t>(note.NumberImages) - imagesDone);
}

// True when the oldest image not yet taken out of a ring of `ringImages` slots
// may already be overwritten: the images waiting and those the device may be
// writing need more slots than the ring has. A ring that holds every image of
// the acquisition never loses one.
constexpr bool RingHasLostImages(std::uint32_t imagesDone, std::uint32_t imagesTaken,
                                 std::uint32_t ringImages, std::uint32_t imagesInFlight) {
  if (imagesDone <= imagesTaken) return false;
  return std::uint64_t{imagesDone - imagesTaken} + imagesInFlight > ringImages;
}

// Tells the caller that something happened to the acquisition: sets the
// caller's driver event and the library's acquisition event, where they exist.
inline void SetAcquisitionEvents(const NotificationRecord& note) {
  if (platform::Event* event = note.DriverEvent.load()) event->Set();
  if (platform::Event* event = note.AcquisitionEvent.load()) event->Set();
}

}  // namespace tarvo
