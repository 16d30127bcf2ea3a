// The ring's counters and the spool settings, as the client asks for them.
#include <mutex>

#include "controller/micro.h"
#include "controller/ring_counters.h"

namespace tarvo {
namespace {

constexpr std::size_t kSpoolPathCapacity = 260;  // 259 characters and the terminator

std::int32_t AsCount(std::uint32_t value) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(value, 0x7FFFFFFF));
}

}  // namespace

TarvoStatus Micro::SetSpool(std::int32_t active, std::int32_t method, std::string_view path,
                            std::int32_t frameBufferSize, std::int32_t extra, std::int32_t toRam) {
  spool.SpoolActive = active;
  spool.SpoolMethod = method;
  spool.SpoolPath.assign(path.substr(0, kSpoolPathCapacity - 1));
  spool.SpoolFrameBufferSize = frameBufferSize;
  spool.SpoolExtra = extra;
  spool.SpoolToRam = toRam;
  InvalidatePreparation();  // spooling changes where the images go
  return ST_SUCCESS;
}

TarvoStatus Micro::GetSpoolProgress(std::int32_t& count) {
  std::uint32_t spooled = 0;
  const TarvoStatus status = device_->GetSpoolProgress(spooled);
  count = AsCount(spooled);
  return status;
}

TarvoStatus Micro::GetSizeOfCircularBuffer(std::int32_t& size) {
  size = AsCount(dma.ImagesInDmaMemory);
  return ST_SUCCESS;
}

std::uint32_t Micro::RingLength() const {
  return SpoolsThroughRing() ? buffers.RingImages
                             : static_cast<std::uint32_t>(std::max(buffers.BufferImageCount, 0));
}

bool Micro::SpoolsThroughRing() const { return spool.SpoolActive != 0 && buffers.RingMode != 0; }

// Images skipped because the ring overwrote them count as read, so the reads
// that follow start at the oldest image the ring still holds.
TarvoStatus Micro::GetNumberNewImages(std::int32_t& first, std::int32_t& last) {
  std::lock_guard lock(records_.ImageBufferLock);
  RingReadCounters& read = ringRead;
  const std::uint32_t length = RingLength();
  const NewImageRange range = NewImages(records_.TotalImagesAcquired, length, read.LastImageRead);
  if (range.Any && range.First > read.LastImageRead + 1 && length != 0) {
    read.ReadLap = (range.First - 1) / length;
    read.ReadSlot = (range.First - 1) % length;
  }
  read.FirstNewImage = range.First;
  read.LastNewImage = range.Last;
  first = AsCount(range.First);
  last = AsCount(range.Last);
  return range.Any ? ST_SUCCESS : ST_NO_NEW_DATA;
}

TarvoStatus Micro::GetTotalNumberImagesAcquired(std::int32_t& count) {
  std::uint32_t total = 0;
  const TarvoStatus status = device_->GetTotalNumberImagesAcquired(total);
  count = AsCount(total);
  return status;
}

TarvoStatus Micro::GetAcquisitionProgress(std::int32_t& accumulations, std::int32_t& series) {
  std::uint32_t done = 0;
  std::uint32_t images = 0;
  const TarvoStatus status = device_->GetAcquisitionProgress(done, images);
  accumulations = AsCount(done);
  series = AsCount(images);
  return status;
}

}  // namespace tarvo
