/*
 * Waits on the camera's device events in a time-critical thread and turns those that fire into
 * handler calls, whose result tells the loop whether to go on. A driver code is fetched over the
 * channel, recorded in the shared camera records and only then signalled to the caller. The
 * records, their events and the circular-buffer thread must be ready before the thread starts, and
 * the thread must end before they go.
 */
#include "device/pci_event_thread.h"

#include <array>
#include <utility>
#include <vector>

#include "device/device_event_loop.h"
#include "device/driver_codes.h"
#include "device/legacy_event_words.h"
#include "device/notify_new_image.h"
#include "platform/event.h"
#include "platform/system.h"
#include "tarvo.h"

namespace tarvo {
namespace {

// Loads the pointer once, so the null test and the Set use the same value even if another thread
// replaces it in between.
void SetIfPresent(const std::atomic<platform::Event*>& event) {
  if (platform::Event* e = event.load()) e->Set();
}

}  // namespace

PCIEventThread::PCIEventThread(platform::DriverChannel& channel, CameraRecords& records,
                               DeviceOwner& owner)
    : calls_(&channel), records_(records), owner_(owner) {
  records_.Notification.AcqStatusEvent = nullptr;
  PrepareEventThreadRecords(records_);
  RegisterEventsWithDriver();
  StartCircularBufferThread();
  thread_ = std::thread([this] { Run(); });
}

PCIEventThread::~PCIEventThread() {
  records_.DeviceEvents[kStopThreadEvent]->Set();
  // The join comes before the reset because the event thread may hand images to the
  // circular-buffer thread until its loop ends.
  thread_.join();
  circularBuffer_.reset();
}

// The block names events 0 to 3 once more before the count of all ten.
void PCIEventThread::RegisterEventsWithDriver() {
  std::array<platform::Event*, kDeviceEventCount> events{};
  for (int i = 0; i < kDeviceEventCount; ++i) events[i] = records_.DeviceEvents[i].get();
  const std::vector<std::uint32_t> words = DriverEventWords(events);
  std::vector<std::uint32_t> block(words.begin(), words.begin() + 4);
  block.push_back(kDeviceEventCount);
  // With one word per event the block is 4 + 1 + 10 = 15 words long.
  block.insert(block.end(), words.begin(), words.end());
  DriverReply reply;
  calls_.Ask(driver::kRegisterEvents, block, reply);  // a driver without events just stays quiet
}

void PCIEventThread::StartCircularBufferThread() {
  circularBuffer_ = std::make_unique<CircularBufferThread>(records_);
}

std::optional<platform::ThreadCpuTimes> PCIEventThread::CpuTimes() const {
  std::lock_guard lock(clockLock_);
  return clock_.Read();
}

void PCIEventThread::SetClock(platform::ThreadClock clock) {
  std::lock_guard lock(clockLock_);
  clock_ = std::move(clock);
}

void PCIEventThread::Run() {
  platform::SetCurrentThreadTimeCritical();
  // The clock has to be taken here, inside the new thread, since it belongs to whichever thread
  // asks for it.
  SetClock(platform::ThreadClock::OfCurrentThread());
  RunDeviceEventLoop(records_, [this](int fired) {
    switch (fired) {
      case kDriverNotificationEvent:
        OnDriverNotification();
        break;
      case kBlockDoneEvent:
      case kLastBlockDoneEvent:
        OnBlocksDone(fired == kLastBlockDoneEvent);
        break;
      case kStopThreadEvent:
        return false;
      case kCameraEventStatusEvent:
        OnCameraEventStatus();
        break;
      default:
        break;
    }
    return true;
  });
  SetClock({});
}

// A notification that the acquisition failed also wakes whoever waits for it,
// so that GetStatus can report the failure.
void PCIEventThread::OnDriverNotification() {
  std::array<std::uint32_t, 2> reply{};  // {not used, code}
  if (!calls_.Call(driver::kNotification, {}, reply)) return;
  const std::uint32_t code = reply[1];
  // Only the code is news here, so both progress counts go in as 0. It is recorded before any
  // event is set, so a woken waiter finds it.
  NotifyNewImage(records_, static_cast<std::int32_t>(code), 0, 0);
  SetIfPresent(records_.Notification.DriverEvent);
  if (IsAcquisitionError(code)) SetIfPresent(records_.Notification.AcquisitionEvent);
}

void PCIEventThread::OnCameraEventStatus() {
  DriverReply reply;
  // The reply's content is not used: the call's success alone decides whether the event is set.
  if (calls_.Ask(driver::kCameraEventStatus, {}, reply)) {
    SetIfPresent(records_.Notification.AcqStatusEvent);
  }
}

}  // namespace tarvo
