#include "device/usb_event_thread.h"

#include <algorithm>
#include <mutex>

#include "device/acquisition_rules.h"
#include "device/device_event_loop.h"
#include "device/device_usb.h"
#include "device/notify_new_image.h"
#include "platform/event.h"
#include "platform/system.h"

namespace tarvo {
namespace {

constexpr std::int32_t kAcqModeAccumulate = 2;

// A head with the I2C sequencer stalls on a long acquisition unless it is
// restarted after every kImagesPerRestart images.
constexpr std::int32_t kKeepAliveBlocks = 32500;
constexpr std::uint64_t kImagesPerRestart = 61750;

bool MovesRingPosition(std::int32_t mode) {
  return mode == kAcqModeKineticSeries || mode == kAcqModeRunTillAbort ||
         mode == kAcqModeFrameTransferRunTillAbort;
}

}  // namespace

UsbEventThread::UsbEventThread(CameraRecords& records, DeviceUSB& device, DeviceOwner& owner)
    : records_(records), device_(device), owner_(owner) {
  PrepareEventThreadRecords(records_);
  circularBuffer_ = std::make_unique<CircularBufferThread>(records_);
  thread_ = std::thread([this] { Run(); });
}

UsbEventThread::~UsbEventThread() {
  records_.DeviceEvents[kStopThreadEvent]->Set();
  thread_.join();
  circularBuffer_.reset();
}

void UsbEventThread::Run() {
  platform::SetCurrentThreadTimeCritical();
  RunDeviceEventLoop(records_, [this](int fired) {
    if (fired == kBlockDoneEvent || fired == kLastBlockDoneEvent) {
      OnImage(fired == kLastBlockDoneEvent);
    }
    return fired != kStopThreadEvent;
  });
}

// n images or accumulations announced, A accumulations per image: image
// (n - 1) / A is in progress, n / A are complete.
void UsbEventThread::OnImage(bool lastEvent) {
  NotificationRecord& note = records_.Notification;
  const std::uint32_t announced = records_.Usb.ImageCounter;
  // An abort that gave up waiting for this image has cleared the count: the
  // announcement is void, and the poll may go on after the next start.
  if (announced == 0) records_.Usb.ImagePending = 0;
  if (announced != 0) {
    const auto accumulations =
        static_cast<std::uint32_t>(std::max<std::int32_t>(note.Accumulations, 1));
    const std::int32_t mode = note.AcquisitionMode;
    const bool endless = RunsUntilAborted(mode);
    const std::uint64_t all =
        std::uint64_t{static_cast<std::uint32_t>(std::max<std::int32_t>(note.NumberImages, 0))} *
        accumulations;
    if (endless || announced <= all) {
      device_.ReadAnnouncedImage(mode == kAcqModeAccumulate ? 0 : (announced - 1) / accumulations);
    }
    if (endless) KeepAlive(announced);
    const std::uint32_t imagesDone = announced / accumulations;
    const std::uint32_t accumulationsDone = announced % accumulations;
    NotifyNewImage(records_, 0, imagesDone, accumulationsDone);
    AdvanceRing(imagesDone);
    const bool finished = !endless && announced >= all;
    if (finished) device_.EndAfterLastImage();
    if (accumulationsDone == 0 && records_.Ring.RingEnabled != 0) {
      records_.Ring.WakeEvent->Set();
    } else if (!finished) {
      SetAcquisitionEvents(note);
    }
  }
  if (lastEvent) records_.Usb.UsbAcquiring = 0;
}

void UsbEventThread::KeepAlive(std::uint32_t announced) {
  if (owner_.I2CSequencerFlag() == 0) return;
  std::atomic<std::int32_t>& counter = records_.KeepAliveCounter;
  const auto restarts = static_cast<std::uint64_t>(std::max(records_.RestartCount.load(), 0));
  if ((announced == 0 && counter < kKeepAliveBlocks) || announced < restarts * kImagesPerRestart) {
    ++counter;
    return;
  }
  owner_.KeepAliveUsb();
  counter = 1;
  ++records_.RestartCount;
}

// While the ring is in use the circular-buffer thread gives the total, once
// the images are in the acquisition buffer.
void UsbEventThread::AdvanceRing(std::uint32_t imagesDone) {
  const NotificationRecord& note = records_.Notification;
  std::lock_guard lock(records_.ImageBufferLock);
  if (records_.Ring.RingEnabled == 0) records_.TotalImagesAcquired = imagesDone;
  if (!MovesRingPosition(note.AcquisitionMode)) return;
  const std::uint32_t ringLength = owner_.ImagesInDmaMemory();
  records_.RingPosition += static_cast<std::uint32_t>(std::max(note.ImagesPerDma.load(), 0));
  if (ringLength != 0 && records_.RingPosition >= ringLength) records_.RingPosition %= ringLength;
}

}  // namespace tarvo
