// The USB camera's acquisition: its settings, the image reads, start, abort and
// status.
#include <algorithm>
#include <mutex>

#include "device/acquisition_rules.h"
#include "device/device_usb.h"
#include "device/external_delay_generator.h"
#include "device/usb_camera_types.h"
#include "device/usb_image_pixels.h"
#include "device/usb_poll_thread.h"
#include "platform/clock.h"

namespace tarvo {
namespace {

// Images are transferred in whole 512-word units.
constexpr std::uint32_t kTransferUnitWords = 512;
constexpr std::uint32_t kByteCountUnit = 512;

// Image-ready polls that may fail in a row before the camera counts as lost.
constexpr std::uint32_t kLostAfterPollFailures = 11;

// The abort waits in these steps for an image being read, at most for the
// longest a bulk transfer may take and this much more.
constexpr std::uint32_t kPendingStepMs = 10;
constexpr std::uint32_t kBulkTimeOutMarginMs = 5000;
constexpr std::uint32_t kPendingSlackMs = 1000;

// A head with the I2C sequencer in the continuous mode is restarted after this
// many starts.
constexpr std::int32_t kStartsPerRestart = 21666;

}  // namespace

TarvoStatus DeviceUSB::SetAcquisitionBuffer(std::span<std::uint32_t> buffer) {
  std::lock_guard lock(imageLock_);
  imageBuffer_ = buffer;
  records_.Usb.ImageBuffer = buffer.data();
  return ST_SUCCESS;
}

// Without a destination or a ring the controller is letting go of its buffers:
// the device no longer writes into them.
TarvoStatus DeviceUSB::SetRingBuffer(std::int32_t enabled, std::uint32_t imageWords,
                                     std::uint32_t* destination, std::uint32_t* ring,
                                     std::uint32_t ringImages) {
  Device::SetRingBuffer(enabled, imageWords, destination, ring, ringImages);
  ringImages_ = ringImages;
  if (destination == nullptr && ring == nullptr) SetAcquisitionBuffer({});
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::SetAcquisitionParameters(const AcquisitionBlock& block) {
  NotificationRecord& note = records_.Notification;
  note.Accumulations = block[kBlockAccumulations];
  note.NumberImages = block[kBlockNumberImages];
  note.AcquisitionMode = block[kBlockAcquisitionMode];
  note.ImagesPerDma = block[kBlockImagesPerDma];
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::SetControllerMode(std::int32_t mode) {
  records_.Notification.ControllerMode = mode;
  return ST_SUCCESS;
}

void DeviceUSB::SetImageByteCount() { SendImageByteCount(); }

bool DeviceUSB::SendImageByteCount() {
  const auto bytes = static_cast<std::uint32_t>(std::max(usbOwner_.ImageWords(), 0)) * 2;
  return RequestWithoutData(usb_request::kImageByteCount,
                            static_cast<std::uint16_t>(bytes / kByteCountUnit),
                            static_cast<std::uint16_t>(bytes % kByteCountUnit));
}

// ---- Images ---------------------------------------------------------------------

bool DeviceUSB::PollImageReady() {
  if (records_.Usb.PollHold != 0) return false;
  std::array<std::uint8_t, 1> ready{};
  if (!BulkIn(ready)) {
    if (++pollFailures_ == kLostAfterPollFailures) {
      records_.RecordedAcquisitionError = static_cast<std::uint16_t>(ST_DATA_TRANSFER_FAILED);
      SetAcquisitionEvents(records_.Notification);
    }
    return false;
  }
  pollFailures_ = 0;
  if (ready[0] != 1) return false;
  records_.Usb.ImagePending = 1;
  return true;
}

bool DeviceUSB::ReadImageBytes(std::vector<std::uint8_t>& bytes, std::uint32_t words) {
  pollFailures_ = 0;
  const std::uint64_t units = (std::uint64_t{words} + kTransferUnitWords - 1) / kTransferUnitWords;
  bytes.assign(static_cast<std::size_t>(units * kTransferUnitWords * 2), 0);
  return BulkIn(bytes);
}

TarvoStatus DeviceUSB::ReadImage(std::span<std::uint32_t> buffer, std::uint32_t imageIndex) {
  return ReadAndPlace(&buffer, imageIndex);
}

TarvoStatus DeviceUSB::ReadAnnouncedImage(std::uint32_t index) {
  return ReadAndPlace(nullptr, index);
}

// The transfer runs without the image lock; only the writing into the buffer
// holds it.
TarvoStatus DeviceUSB::ReadAndPlace(const std::span<std::uint32_t>* buffer, std::uint32_t index) {
  const auto words = static_cast<std::uint32_t>(std::max(usbOwner_.ImageWords(), 0));
  std::vector<std::uint8_t> bytes;
  const bool read = ReadImageBytes(bytes, words);
  TarvoStatus placed = ST_SUCCESS;
  {
    std::lock_guard lock(imageLock_);
    placed = PlaceImage(buffer != nullptr ? *buffer : imageBuffer_, index, words,
                        read ? &bytes : nullptr);
  }
  records_.Usb.ImagePending = 0;
  return placed;
}

// Image `index` goes to its slot of the buffer: round the ring, or, where the
// buffer holds fewer images than the acquisition takes (the run-till-abort
// modes), round the buffer. Pixels arrive big-endian; the first accumulation
// of an image replaces its place, the others add to it. A failed transfer
// leaves zeros there, never the pixels of an earlier image.
TarvoStatus DeviceUSB::PlaceImage(std::span<std::uint32_t> buffer, std::uint32_t index,
                                  std::uint32_t words, const std::vector<std::uint8_t>* bytes) {
  if (words == 0) return ST_SUCCESS;
  const std::size_t slots = buffer.size() / words;
  if (slots == 0) {
    records_.RecordedAcquisitionError = static_cast<std::uint16_t>(ST_DATA_TRANSFER_FAILED);
    return ST_DATA_TRANSFER_FAILED;
  }
  const std::uint32_t ringImages = ringImages_;
  if (records_.Ring.RingEnabled != 0 && ringImages != 0 && index >= ringImages) {
    index %= ringImages;
  }
  const std::span<std::uint32_t> place = buffer.subspan((index % slots) * words, words);
  if (bytes == nullptr) {
    std::fill(place.begin(), place.end(), 0u);
    records_.RecordedAcquisitionError = static_cast<std::uint16_t>(ST_DATA_TRANSFER_FAILED);
    return ST_DATA_TRANSFER_FAILED;
  }
  const auto accumulations =
      static_cast<std::uint32_t>(std::max<std::int32_t>(records_.Notification.Accumulations, 1));
  const std::uint32_t counter = records_.Usb.ImageCounter;
  const bool first = counter == 0 || (counter - 1) % accumulations == 0;
  UnpackUsbPixels(*bytes, place, first);
  return ST_SUCCESS;
}

// ---- Start, abort, status --------------------------------------------------------

void DeviceUSB::KeepSequencerAlive() {
  if (owner_.I2CSequencerFlag() == 0 || records_.Notification.AcquisitionMode != 0) return;
  std::atomic<std::int32_t>& counter = records_.KeepAliveCounter;
  if (counter < kStartsPerRestart) {
    ++counter;
    return;
  }
  const std::array<std::uint8_t, 2> run{usb_head::kSequencerRunRegister, 0x01};
  I2CBurstWrite(usb_head::kRegisterDevice, run);
  I2CBurstWrite(usb_head::kRegisterDevice, run);
  counter = 1;
}

// A start the camera did not take is undone and reported, rather than left to
// wait for images that never come: without its byte count the camera takes no
// image, without the start line it does not begin.
TarvoStatus DeviceUSB::StartAcquisition() {
  KeepSequencerAlive();
  NotificationRecord& note = records_.Notification;
  // The external delay generator of a gated acquisition is given the gate in
  // whole ns; its answers are not checked.
  if (note.ControllerMode == kGatedControllerMode && IsOnGpib(delayGenBoard_, delayGenAddress_)) {
    if (GpibBus* bus = GetGpibBus()) {
      SendGateNs(*bus, delayGenBoard_, static_cast<std::uint16_t>(delayGenAddress_), note.GateDelay,
                 note.GateWidth);
    }
  }
  records_.RestartCount = 1;
  note.ImagesDone = 0;
  note.AccumulationsDone = 0;
  ++records_.AcquisitionsStarted;
  records_.Usb.ImageCounter = 0;
  pollFailures_ = 0;
  if (!SendImageByteCount()) {
    afterAbort_ = true;
    return ST_DRIVER_IO_FAILED;
  }
  if (afterAbort_.exchange(false)) ResetHead();
  records_.Ring.Filling = records_.Ring.RingEnabled != 0 ? 1 : 0;
  records_.Usb.UsbAcquiring = 1;
  if (!WriteHeadRegister(usb_head::kStartRegister, usb_head::kOn)) {
    records_.Usb.UsbAcquiring = 0;
    records_.Ring.Filling = 0;
    afterAbort_ = true;
    return ST_DRIVER_IO_FAILED;
  }
  records_.Usb.PollHold = 0;
  if (pollThread_) pollThread_->Wake();
  return ST_SUCCESS;
}

TarvoStatus DeviceUSB::AbortAcquisition() {
  StopTakingFromRing();
  EndAcquisition();
  SetAcquisitionEvents(records_.Notification);
  return ST_SUCCESS;
}

// After the last image of an acquisition that ends by itself: the ring still
// gives up its images, and the circular-buffer thread tells the caller once it
// has taken the last one.
void DeviceUSB::EndAfterLastImage() {
  EndAcquisition();
  if (records_.Ring.RingEnabled == 0) SetAcquisitionEvents(records_.Notification);
}

void DeviceUSB::EndAcquisition() {
  records_.Usb.PollHold = 1;  // no image is announced from here on
  std::int32_t type = 0;
  if (IsRunningGalethType(GetProductID(type))) {
    std::array<std::uint8_t, 1> one{1};
    Request(usb_request::kAbortGaleth, kHostToDevice, 0, 0, one);
  }
  WaitWhileImagePending();
  afterAbort_ = true;
  I2CWriteByte(usb_head::kRegisterDevice, usb_head::kResetRegister, usb_head::kAbortCommand);
  records_.Usb.ImageCounter = 0;
  if (const MobRigEntries* library = Library()) library->USBDeviceAbort(handle_);
  ResetHead();
  records_.Usb.UsbAcquiring = 0;
  records_.KeepAliveCounter = 0;
}

// An image that does not come (an unplugged camera) is given up on once its
// transfer must have timed out.
void DeviceUSB::WaitWhileImagePending() {
  platform::Clock& clock = platform::GetClock();
  const std::uint32_t limit = accumulateCycleMs_ + kBulkTimeOutMarginMs + kPendingSlackMs;
  const std::uint32_t began = clock.TickCountMs();
  while (records_.Usb.ImagePending != 0) {
    if (clock.TickCountMs() - began >= limit) {
      if (const MobRigEntries* library = Library()) library->USBDeviceAbort(handle_);
      return;
    }
    clock.SleepMs(kPendingStepMs);
  }
}

// The circular-buffer thread copies under the data lock and looks at
// RingEnabled before each image: once the lock has been had, no copy runs.
void DeviceUSB::StopTakingFromRing() {
  records_.Ring.RingEnabled = 0;
  records_.Ring.Filling = 0;
  std::lock_guard lock(records_.DataLock);
}

TarvoStatus DeviceUSB::GetStatus(std::int32_t& status) {
  const UsbRecord& usb = records_.Usb;
  const bool acquiring = usb.PollHold == 0 || usb.ImagePending != 0 || usb.UsbAcquiring != 0 ||
                         records_.Ring.Filling != 0;
  status = acquiring ? device_status::kAcquiring : device_status::kIdle;
  if (records_.Spool.SpoolActive == 1 && records_.Spool.SpoolFailed == 1) {
    status = device_status::kSpoolFailed;
  }
  return ST_SUCCESS;
}

}  // namespace tarvo
