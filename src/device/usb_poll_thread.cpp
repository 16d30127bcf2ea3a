#include "device/usb_poll_thread.h"

#include <algorithm>
#include <array>

#include "device/acquisition_rules.h"

namespace tarvo {
namespace {

constexpr std::uint32_t kPollPauseMs = 2;
// While no acquisition runs; Wake ends the pause early.
constexpr std::uint32_t kIdlePauseMs = 500;

}  // namespace

UsbPollThread::UsbPollThread(CameraRecords& records, Device& device)
    : records_(records), device_(device) {
  thread_ = std::thread([this] { Run(); });
}

UsbPollThread::~UsbPollThread() {
  stop_.Set();
  thread_.join();
}

bool UsbPollThread::WantsImage() const {
  const NotificationRecord& note = records_.Notification;
  if (RunsUntilAborted(note.AcquisitionMode)) return true;
  const auto images = static_cast<std::uint64_t>(std::max<std::int32_t>(note.NumberImages, 0));
  const auto accumulations =
      static_cast<std::uint64_t>(std::max<std::int32_t>(note.Accumulations, 1));
  return records_.Usb.ImageCounter < images * accumulations;
}

// The pause is a wait on the stop event, so that the thread ends at once.
void UsbPollThread::Run() {
  UsbRecord& usb = records_.Usb;
  while (usb.DeviceAlive != 0) {
    if (usb.ImagePending == 0 && WantsImage() && device_.PollImageReady()) {
      ++usb.ImageCounter;
      records_.DeviceEvents[kBlockDoneEvent]->Set();
    }
    if (usb.PollHold != 0) {
      std::array<platform::Event*, 2> events{&stop_, &wake_};
      if (platform::WaitForAny(events, kIdlePauseMs) == 0) return;
    } else if (stop_.Wait(kPollPauseMs)) {
      return;
    }
  }
}

}  // namespace tarvo
