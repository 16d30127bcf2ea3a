// The PCI event thread's work for a finished block (device events 1 and 2).
#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>

#include "device/acquisition_rules.h"
#include "device/driver_codes.h"
#include "device/head_registers.h"
#include "device/notify_new_image.h"
#include "device/pci_event_thread.h"
#include "platform/clock.h"

namespace tarvo {
namespace {

// The registers of the head's sequencer device that gate an internal delay
// generator.
constexpr std::int32_t kInternalGateSetRegister = 12;
constexpr std::int32_t kInternalGateClearRegister = 13;

constexpr std::int32_t kInternalDelayGenerator = 3;

// A head with the I2C sequencer stalls on a long acquisition unless it is
// restarted: in the continuous mode after this many blocks, in the
// run-till-abort modes after every kImagesPerRestart images.
constexpr std::int32_t kKeepAliveBlocks = 32500;
constexpr std::uint64_t kImagesPerRestart = 61750;

WallClockTime WallClockNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto today = floor<days>(now);
  const year_month_day date{today};
  const hh_mm_ss time{floor<milliseconds>(now - today)};
  WallClockTime wall;
  wall.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
  wall.month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
  wall.dayOfWeek = static_cast<std::uint16_t>(weekday{today}.c_encoding());
  wall.day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
  wall.hour = static_cast<std::uint16_t>(time.hours().count());
  wall.minute = static_cast<std::uint16_t>(time.minutes().count());
  wall.second = static_cast<std::uint16_t>(time.seconds().count());
  wall.milliseconds = static_cast<std::uint16_t>(time.subseconds().count());
  return wall;
}

bool IsLastImage(const NotificationRecord& note, std::uint32_t imagesDone) {
  return note.NumberImages >= 0 && imagesDone == static_cast<std::uint32_t>(note.NumberImages);
}

bool MovesRingPosition(std::int32_t mode) {
  return mode == kAcqModeKineticSeries || mode == kAcqModeRunTillAbort ||
         mode == kAcqModeFrameTransferRunTillAbort;
}

}  // namespace

void PCIEventThread::OnBlocksDone(bool lastBlock) {
  ClearInternalGate();
  FrameInformation frame;
  if (!ReadFrameInformation(frame)) {
    // Which images are done is unknown: the acquisition ends with the failure
    // on record rather than waiting for a block that has already come.
    records_.RecordedAcquisitionError = static_cast<std::uint16_t>(ST_DRIVER_IO_FAILED);
    SetAcquisitionEvents(records_.Notification);
    return;
  }
  const bool newFrame = IsNewFrame(frame);
  if (newFrame) {
    TakeTimeStamp(frame);
    KeepAlive(frame);
    NotifyNewImage(records_, 0, frame.imagesDone, frame.accumulationsDone);
    AdvanceRing(frame);
    RearmForNextImage(frame);
  }
  previousImagesDone_ = frame.imagesDone;
  EndAfterLastImage(frame, newFrame, lastBlock);
  TellCaller(frame);
}

// The head's own delay generator keeps its gate until it is cleared before each
// frame of the acquisition.
void PCIEventThread::ClearInternalGate() {
  const NotificationRecord& note = records_.Notification;
  if (note.DelayGenType != kInternalDelayGenerator || note.InternalGateMode != 0) return;
  if (IsLastImage(note, previousImagesDone_)) return;
  owner_.I2CWrite(
      head::kSequencerDevice,
      note.InternalGateFlag != 0 ? kInternalGateSetRegister : kInternalGateClearRegister, 0);
}

bool PCIEventThread::ReadFrameInformation(FrameInformation& frame) {
  std::array<std::uint32_t, 4> reply{};  // {not used, images, accumulations, total}
  if (!calls_.Call(driver::kFrameInformation, {}, reply)) return false;
  frame = {reply[1], reply[2], reply[3]};
  return true;
}

bool PCIEventThread::IsNewFrame(const FrameInformation& frame) {
  const std::uint32_t acquisition = records_.AcquisitionsStarted;
  const bool repeated =
      haveLastFrame_ && lastFrameAcquisition_ == acquisition && lastFrame_ == frame;
  lastFrame_ = frame;
  lastFrameAcquisition_ = acquisition;
  haveLastFrame_ = true;
  return !repeated;
}

// With "MSTimings" set, a kinetic series records when each image was complete.
// A frame number beyond the table is not stamped.
void PCIEventThread::TakeTimeStamp(const FrameInformation& frame) {
  const NotificationRecord& note = records_.Notification;
  if (note.AcquisitionMode != kAcqModeKineticSeries || owner_.MSTimings() != 1) return;
  if (frame.accumulationsDone != 0 || frame.imagesDone == 0) return;
  const std::uint64_t counter = platform::GetClock().PerformanceCounter();
  std::lock_guard lock(records_.TimeStampLock);
  TimeStampTable& table = records_.TimeStamps;
  if (frame.imagesDone == 1) {
    table.Stamps.assign(static_cast<std::size_t>(std::max(note.NumberImages.load(), 1)), 0);
    table.FirstFrame = WallClockNow();
    table.Stamps[0] = counter;
    table.Taken = 1;
  } else if (frame.imagesDone - 1 < table.Stamps.size()) {
    table.Stamps[frame.imagesDone - 1] = counter;
    ++table.Taken;
  }
}

void PCIEventThread::KeepAlive(const FrameInformation& frame) {
  if (owner_.I2CSequencerFlag() == 0) return;
  const std::int32_t mode = records_.Notification.AcquisitionMode;
  std::atomic<std::int32_t>& counter = records_.KeepAliveCounter;
  if (mode == kAcqModeContinuous) {
    if (counter < kKeepAliveBlocks) ++counter;
    if (counter >= kKeepAliveBlocks) {
      owner_.I2CWrite(head::kSequencerDevice, head::kSequencerRun, 0);
      owner_.I2CWrite(head::kSequencerDevice, head::kSequencerRun, 1);
      counter = 1;
    }
  } else if (mode == kAcqModeRunTillAbort || mode == kAcqModeFrameTransferRunTillAbort) {
    const auto restarts = static_cast<std::uint64_t>(std::max(records_.RestartCount.load(), 0));
    if ((frame.totalImages == 0 && counter < kKeepAliveBlocks) ||
        frame.totalImages < restarts * kImagesPerRestart) {
      ++counter;
    } else {
      owner_.RestartTransfer();
      counter = 1;
      ++records_.RestartCount;
    }
  }
}

// The readers take the total and the ring position under the image-buffer
// lock. While the ring is in use the circular-buffer thread gives the total,
// once the images are in the acquisition buffer.
void PCIEventThread::AdvanceRing(const FrameInformation& frame) {
  const NotificationRecord& note = records_.Notification;
  std::lock_guard lock(records_.ImageBufferLock);
  if (records_.Ring.RingEnabled == 0) records_.TotalImagesAcquired = frame.totalImages;
  if (!MovesRingPosition(note.AcquisitionMode)) return;
  const std::uint32_t ringLength = owner_.ImagesInDmaMemory();
  records_.RingPosition += static_cast<std::uint32_t>(std::max(note.ImagesPerDma.load(), 0));
  if (ringLength != 0 && records_.RingPosition >= ringLength) records_.RingPosition %= ringLength;
}

void PCIEventThread::RearmForNextImage(const FrameInformation& frame) {
  const NotificationRecord& note = records_.Notification;
  if (note.ControllerMode != kGatedControllerMode || note.AcqFlag47 == 0) return;
  if (frame.accumulationsDone != 0 || IsLastImage(note, frame.imagesDone)) return;
  DriverReply reply;
  calls_.Ask(driver::kRearmImage, {}, reply);
}

// The thread ends an acquisition after its last image, unless a client window
// does, or the acquisition runs until the caller aborts it.
void PCIEventThread::EndAfterLastImage(const FrameInformation& frame, bool newFrame,
                                       bool lastBlock) {
  const NotificationRecord& note = records_.Notification;
  bool ended = false;
  if (newFrame && note.MessageWindow.load() == nullptr && !RunsUntilAborted(note.AcquisitionMode) &&
      frame.accumulationsDone == 0 && IsLastImage(note, frame.imagesDone)) {
    DriverReply reply;
    calls_.Ask(driver::kAbortAcquisition, {}, reply);
    ended = true;
  }
  if (ended || lastBlock) records_.PciAcquiring = 0;
}

// A complete image that goes through the ring is announced by the
// circular-buffer thread once it has taken it.
void PCIEventThread::TellCaller(const FrameInformation& frame) {
  RingRecord& ring = records_.Ring;
  if (frame.accumulationsDone == 0 && ring.RingEnabled != 0) {
    ring.WakeEvent->Set();
  } else {
    SetAcquisitionEvents(records_.Notification);
  }
}

}  // namespace tarvo
