#include "device/device.h"

#include <algorithm>
#include <mutex>

#include "settings/cooler_set_point.h"

namespace tarvo {
namespace {

// Spool methods and the spool file format each implies.
constexpr std::int32_t kSpoolMethodIntegers = 0;
constexpr std::int32_t kSpoolMethodWordsUnlessAccumulated = 1;
constexpr std::int32_t kSpoolMethodWords = 2;

}  // namespace

Device::Device(CameraRecords& records, DeviceOwner& owner, std::int32_t cameraIndex)
    : records_(records), owner_(owner), cameraIndex_(cameraIndex) {
  NotificationRecord& note = records_.Notification;
  note.DelayGenBoard = -1;
  note.DelayGenAddress = 0;
  note.StepDelay = 0.0;
  note.StepIncrement = 0.0;
  note.StepWidth = 0.0;
  note.GateDelay = 0;
  note.GateDelayStep = 0;
  note.GateWidth = 0;
  note.Owner = &owner_;
  note.StepMode = 0;
  for (auto& coefficient : note.StepCoefficients) coefficient = 1.0f;
  note.DriverEvent = nullptr;
  note.AcquisitionEvent = nullptr;
  records_.CoolerSetPoint.SetPoint = 0;
  records_.CoolerSetPoint.Value = 0;
  records_.CoolerSetPoint.On = false;
  std::lock_guard lock(records_.TimeStampLock);
  records_.TimeStamps = {};
}

Device::~Device() {
  DeviceOwner* self = &owner_;
  records_.Notification.Owner.compare_exchange_strong(self, nullptr);
}

TarvoStatus Device::Reserved32(std::uint32_t& value) {
  value = ST_SUCCESS;
  return ST_SUCCESS;
}

TarvoStatus Device::SetMessageWindow(WindowHandle window) {
  // The window's thread is kept for posting to it; the platform layer offers no
  // query for it, and nothing reads it, so it stays 0.
  messageWindow_ = window;
  windowThread_ = 0;
  records_.Notification.MessageWindow = window;
  records_.Notification.MessageWindowThread = windowThread_;
  return ST_SUCCESS;
}

TarvoStatus Device::SetNumberAccumulations(std::int32_t count) {
  numberAccumulations_ = count;
  return ST_SUCCESS;
}

TarvoStatus Device::SetNumberKinetics(std::int32_t count) {
  numberKinetics_ = count;
  return ST_SUCCESS;
}

TarvoStatus Device::SetAccumulateCycleMs(std::uint32_t ms) {
  accumulateCycleMs_ = ms;
  return ST_SUCCESS;
}

TarvoStatus Device::SetDelayGenerator(std::int32_t board, std::int16_t address, std::int32_t type) {
  delayGenBoard_ = board;
  delayGenAddress_ = address;
  records_.Notification.DelayGenBoard = board;
  records_.Notification.DelayGenAddress = address;
  records_.Notification.DelayGenType = type;
  return ST_SUCCESS;
}

TarvoStatus Device::SetGateTiming(std::int32_t delay, std::int32_t delayStep, std::int32_t width) {
  NotificationRecord& note = records_.Notification;
  note.GateDelay = delay;
  note.GateDelayStep = delayStep;
  note.GateWidth = width;
  note.GateStepping = 0;
  return ST_SUCCESS;
}

TarvoStatus Device::SetGateStepping(double startDelay, double increment, double width,
                                    std::uint8_t flag, std::int32_t gateMode) {
  NotificationRecord& note = records_.Notification;
  note.StepDelay = startDelay;
  note.StepIncrement = increment;
  note.StepWidth = width;
  note.InternalGateFlag = flag;
  note.InternalGateMode = gateMode;
  note.GateStepping = 1;
  return ST_SUCCESS;
}

TarvoStatus Device::SetCoolerSetPoint(std::int32_t setPoint, std::int32_t value) {
  records_.CoolerSetPoint.SetPoint = setPoint;
  records_.CoolerSetPoint.Value = value;
  records_.CoolerSetPoint.On = setPoint != kCoolerOff;
  return ST_SUCCESS;
}

TarvoStatus Device::SetAcqValues45(std::int32_t stepMode,
                                   const std::array<float, 6>& coefficients) {
  records_.Notification.StepMode = stepMode;
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    records_.Notification.StepCoefficients[i] = coefficients[i];
  }
  return ST_SUCCESS;
}

TarvoStatus Device::SetAcqFlag47(std::int32_t flag) {
  records_.Notification.AcqFlag47 = flag;
  return ST_SUCCESS;
}

TarvoStatus Device::SetDriverEvent(platform::Event* event) {
  records_.Notification.DriverEvent = event;
  return ST_SUCCESS;
}

TarvoStatus Device::SetAcqStatusEvent(platform::Event* event) {
  records_.Notification.AcqStatusEvent = event;
  return ST_SUCCESS;
}

std::int32_t Device::SetAcquisitionEvent(platform::Event* event) {
  records_.Notification.AcquisitionEvent = event;
  return 1;
}

TarvoStatus Device::SetSpool(std::int32_t active, std::int32_t method, std::uint32_t,
                             std::span<std::uint32_t>, std::string_view stem, std::int32_t,
                             std::int32_t) {
  SpoolRecord& spool = records_.Spool;
  {
    std::lock_guard lock(records_.DataLock);
    spool.Stem = std::string(stem);
  }
  spool.SpoolActive = active;
  spool.SpoolMethod = method;
  spool.ImagesSpooled = 0;
  spool.SpoolFailed = 0;
  if (method == kSpoolMethodIntegers) {
    spool.SpoolFormat = kSpool32BitIntegers;
  } else if (method == kSpoolMethodWordsUnlessAccumulated) {
    spool.SpoolFormat =
        records_.Notification.Accumulations > 1 ? kSpool32BitIntegers : kSpool16BitWords;
  } else if (method == kSpoolMethodWords) {
    spool.SpoolFormat = kSpool16BitWords;
  }
  return ST_SUCCESS;
}

TarvoStatus Device::GetSpoolProgress(std::uint32_t& count) {
  count = records_.Spool.ImagesSpooled;
  return ST_SUCCESS;
}

TarvoStatus Device::GetTotalNumberImagesAcquired(std::uint32_t& count) {
  count = records_.TotalImagesAcquired;
  return ST_SUCCESS;
}

TarvoStatus Device::GetAcquisitionProgress(std::uint32_t& accumulations, std::uint32_t& images) {
  accumulations = records_.Notification.AccumulationsDone;
  images = records_.Notification.ImagesDone;
  return ST_SUCCESS;
}

TarvoStatus Device::SetRingBuffer(std::int32_t enabled, std::uint32_t imageWords,
                                  std::uint32_t* destination, std::uint32_t* ring,
                                  std::uint32_t ringImages) {
  // The circular-buffer thread reads the ring record under the data lock, so
  // it never sees half of an old ring and half of this one.
  std::lock_guard lock(records_.DataLock);
  RingRecord& record = records_.Ring;
  record.ImageWords = imageWords;
  record.Destination = destination;
  record.RingBuffer = ring;
  record.RingImages = ringImages;
  record.ImagesTaken = 0;
  record.Overrun = 0;
  record.Filling = 0;
  record.Stop = 0;
  record.RingEnabled = enabled;
  return ST_SUCCESS;
}

std::int32_t Device::GetCapabilities() { return 1; }

TarvoStatus Device::GetDMAMemoryMB(std::int32_t& megabytes) {
  megabytes = kDmaMemoryMB;
  return ST_SUCCESS;
}

bool Device::HasFeature(std::int32_t) { return false; }

std::thread::id Device::GetEventThread() { return {}; }

bool Device::GetFrameTimeStamps(std::span<std::uint64_t>, WallClockTime&, std::uint32_t&) {
  return false;
}

}  // namespace tarvo
