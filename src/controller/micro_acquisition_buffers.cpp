// The buffers of an acquisition, and its start and abort.
#include <limits>
#include <mutex>
#include <new>

#include "controller/buffer_plan.h"
#include "controller/micro.h"
#include "device/head_registers.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

using namespace host_command;

// A size the device's blocks can carry (32-bit byte counts) and this process
// can hold.
bool FitsInMemory(std::uint64_t words) {
  const std::uint64_t limit = std::min<std::uint64_t>(std::numeric_limits<std::uint32_t>::max(),
                                                      std::numeric_limits<std::size_t>::max()) /
                              sizeof(std::uint32_t);
  return words <= limit;
}

// Zero-filled; false when the memory can't be had.
bool Allocate(std::vector<std::uint32_t>& buffer, std::uint64_t words) {
  if (!FitsInMemory(words)) return false;
  try {
    std::vector<std::uint32_t>(static_cast<std::size_t>(words), 0).swap(buffer);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

std::uint32_t* DataOrNull(std::vector<std::uint32_t>& buffer) {
  return buffer.empty() ? nullptr : buffer.data();
}

}  // namespace

TarvoStatus Micro::PrepareBuffers() {
  std::int32_t megabytes = 0;
  device_->GetDMAMemoryMB(megabytes);
  BufferRequest request;
  request.ImageWords = ImageWordCount();
  request.NumberImages = static_cast<std::uint64_t>(std::max(acquisition.NumberImages, 0));
  request.DmaMegabytes = megabytes;
  request.Spooling = spool.SpoolActive != 0;
  request.StorageMode = StorageMode != 0;
  request.BufferIsRing = acq_mode::IsRing(acquisition.AcqMode);
  if (acquisition.PixelsPerImage <= 0) request.ImageWords = 0;
  BufferPlan plan;
  TarvoStatus status = PlanBuffers(request, plan);
  if (status == ST_SUCCESS) status = AllocateBuffers(plan);
  if (status != ST_SUCCESS) {
    FreeInternalMemory();
    return status;
  }
  status = HandBuffersToDevice();
  ClearBuffers();
  processing = {};
  acquisition.Acquiring = true;
  transferArmed_ = true;
  const TarvoStatus parameters = device_->SetAcquisitionParameters(ParameterBlock());
  if (status == ST_SUCCESS) status = parameters;  // a device that refused them can't acquire
  const auto imageWords = static_cast<std::uint32_t>(buffers.BufferImageSize);
  device_->SetSpool(spool.SpoolActive, spool.SpoolMethod, imageWords, buffers.Acquisition,
                    spool.SpoolPath, acquisition.NumberImages,
                    static_cast<std::int32_t>(buffers.RingImages));
  device_->SetRingBuffer(buffers.RingMode, imageWords, DataOrNull(buffers.Acquisition),
                         DataOrNull(buffers.Ring), buffers.RingImages);
  Prepared = status == ST_SUCCESS ? 1 : 0;
  return status;
}

// Buffers of the same size are kept: the device already holds them. The
// device is told to let go of the old ones before they are replaced.
TarvoStatus Micro::AllocateBuffers(const BufferPlan& plan) {
  const std::uint64_t ringWords = plan.RingMode ? plan.RingImages * plan.ImageWords : 0;
  const std::uint64_t bufferWords = StorageMode != 0 ? 0 : plan.BufferImages * plan.ImageWords;
  if (!FitsInMemory(ringWords) || !FitsInMemory(bufferWords) ||
      plan.BufferImages > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
      plan.ImageWords > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return ST_MEMORY_ERROR;
  }
  const bool ringChanges = buffers.Ring.size() != ringWords;
  const bool bufferChanges =
      buffers.Acquisition.size() != bufferWords ||
      static_cast<std::uint64_t>(buffers.BufferImageCount) != plan.BufferImages ||
      static_cast<std::uint64_t>(buffers.BufferImageSize) != plan.ImageWords;
  if (ringChanges || bufferChanges) DetachBuffersFromDevice();

  buffers.RingMode = plan.RingMode ? 1 : 0;
  buffers.RingImages = static_cast<std::uint32_t>(plan.RingImages);
  if (ringChanges) {
    buffers.Ring = {};
    buffers.RingWords = 0;
    if (!Allocate(buffers.Ring, ringWords)) return ST_MEMORY_ERROR;
    buffers.RingWords = static_cast<std::uint32_t>(ringWords);
  }
  if (bufferChanges) {
    buffers.BufferImageCount = static_cast<std::int32_t>(plan.BufferImages);
    buffers.BufferImageSize = static_cast<std::int32_t>(plan.ImageWords);
    DeviceBackgroundBuffer = {};
    buffers.ImageScratch = {};
    buffers.Acquisition = {};
    const std::uint64_t backgroundWords =
        buffers.DeviceBackgroundEnabled != 0 ? plan.ImageWords : 0;
    if (!Allocate(DeviceBackgroundBuffer, backgroundWords) ||
        !Allocate(buffers.Acquisition, bufferWords) ||
        !Allocate(buffers.ImageScratch, plan.ImageWords)) {
      return ST_MEMORY_ERROR;
    }
  }
  return ST_SUCCESS;
}

// In storage mode the card keeps the images itself and takes no buffers.
TarvoStatus Micro::HandBuffersToDevice() {
  if (StorageMode != 0) return ST_SUCCESS;
  const std::span<std::uint32_t> images =
      buffers.RingMode != 0 ? std::span<std::uint32_t>(buffers.Ring) : buffers.Acquisition;
  TarvoStatus status = device_->SetAcquisitionBuffer(images);
  if (status == ST_SUCCESS) status = device_->SetOneImageBuffer(buffers.ImageScratch);
  if (status == ST_SUCCESS && buffers.DeviceBackgroundEnabled != 0) {
    status = device_->SetBackgroundBuffer(DeviceBackgroundBuffer);
  }
  return status;
}

// The run-till-abort modes don't clear the acquisition buffer: every image is
// read from where the device put it, and only once it is there.
void Micro::ClearBuffers() {
  if (buffers.Acquisition.empty()) return;
  if (!acq_mode::IsRing(acquisition.AcqMode)) {
    std::fill(buffers.Acquisition.begin(), buffers.Acquisition.end(), 0);
  }
  std::fill(buffers.Ring.begin(), buffers.Ring.end(), 0);
}

AcquisitionBlock Micro::ParameterBlock() const {
  AcquisitionBlock block{};
  block[kBlockAccumulations] = acquisition.NumberAccumulations;
  block[kBlockNumberImages] = acquisition.NumberImages;
  block[kBlockAcquisitionMode] = acquisition.AcqMode;
  block[kBlockRingOrSpool] = buffers.RingMode != 0 ? 1 : spool.SpoolActive;
  block[kBlockRingImages] = static_cast<std::int32_t>(buffers.RingImages);
  block[kBlockHighSpeedController] = identity.HighSpeedController;
  block[kBlockImagesPerDma] = dma.ImagesPerDma;
  block[kBlockExtraImages] = acquisition.ExtraImages;
  return block;
}

void Micro::DetachBuffersFromDevice() { device_->SetRingBuffer(0, 0, nullptr, nullptr, 0); }

TarvoStatus Micro::FreeInternalMemory() {
  DetachBuffersFromDevice();
  DeviceBackgroundBuffer = {};
  buffers.ImageScratch = {};
  buffers.Acquisition = {};
  buffers.Ring = {};
  buffers.RingWords = 0;
  buffers.BufferImageCount = 0;
  buffers.BufferImageSize = 0;
  InvalidatePreparation();
  return ST_SUCCESS;
}

TarvoStatus Micro::StartAcquisition() {
  TarvoStatus status = ST_SUCCESS;
  if (Prepared == 0) status = PrepareBuffers();
  if (status != ST_SUCCESS) return status;
  ResetRingCounters();
  // A new acquisition starts without the last one's error.
  records_.RecordedAcquisitionError = 0;
  status = device_->StartAcquisition();
  if (status == ST_SUCCESS) {
    const std::array<std::uint32_t, 2> addresses = device_->DmaAddresses();
    HostWords reply{};
    status = SendHostCommand({kStartAcquisition, addresses[0], addresses[1], 0}, reply);
  }
  if (status != ST_SUCCESS) AbortAcquisition();
  InvalidatePreparation();  // the next start prepares the buffers again
  return status;
}

void Micro::ResetRingCounters() {
  std::lock_guard lock(records_.ImageBufferLock);
  records_.RingPosition = 1;
  records_.TotalImagesAcquired = 0;
  // The last acquisition's progress would read as images of this one.
  records_.Notification.ImagesDone = 0;
  records_.Notification.AccumulationsDone = 0;
  ringRead = {};
}

TarvoStatus Micro::AbortAcquisition() {
  HostWords reply{};
  {
    // A restart under way finishes first; one that comes later finds the
    // transfer disarmed and leaves the controller stopped.
    const std::lock_guard<std::mutex> lock(transferLock_);
    transferArmed_ = false;
    SendHostCommand({kAbortAcquisition, 0, 0, 0},
                    reply);  // the device's answer is the one that counts
  }
  const TarvoStatus status = device_->AbortAcquisition();
  acquisition.Acquiring = false;
  processing = {};
  ClearAcquisitionComplete();
  if (identity.I2CSequencerFlag != 0) {
    I2CWrite(head::kSequencerDevice, head::kSequencerRun, 0);
    I2CWrite(head::kSequencerDevice, head::kSequencerRun, 1);
  }
  return status;
}

}  // namespace tarvo
