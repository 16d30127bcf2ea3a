// Copying one image out of the acquisition buffer or the ring.
//
// The source is chosen under the image-buffer lock and copied outside it. An
// image in a ring slot is checked again after the copy: when the device has
// reached the slot meanwhile, the copy is torn and answers ST_NO_NEW_DATA.
#include <algorithm>
#include <mutex>

#include "controller/micro.h"
#include "controller/ring_counters.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

using acq_mode::IsRing;

template <class Pixel>
void CopyPixels(const std::uint32_t* from, std::span<Pixel> out, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) out[i] = static_cast<Pixel>(from[i]);
}

}  // namespace

// Pixels of one image, and where they start, as the device lays it out.
std::size_t Micro::StoredImageWords() const {
  return static_cast<std::size_t>(std::max(acquisition.PixelsPerImage, 0)) + LeadingWords();
}

std::size_t Micro::LeadingWords() const {
  const bool extraRow =
      acquisition.PhotonCountingCCD != 0 && acquisition.ReadMode == read_mode::kImage;
  return extraRow ? static_cast<std::size_t>(std::max(acquisition.ExtraRowPixels, 0)) : 0;
}

// The images the device may be writing now, beyond the last one it reported.
std::uint32_t Micro::ImagesInFlight(std::uint32_t acquired) const {
  if (!acquisition.Acquiring) return 0;
  const auto perTransfer = static_cast<std::uint32_t>(std::max(dma.ImagesPerDma, 1));
  if (IsRing(acquisition.AcqMode)) return perTransfer;
  const std::int64_t expected =
      std::int64_t{acquisition.NumberImages} + std::max(acquisition.ExtraImages, 0);
  const std::int64_t remaining = std::max<std::int64_t>(expected - acquired, 0);
  return static_cast<std::uint32_t>(std::min<std::int64_t>(perTransfer, remaining));
}

// Image `image` of a ring of `length` slots in `buffer` (slots of the
// device's image size), at `frameOffset` words into the image; null when it
// lies outside the buffer.
const std::uint32_t* Micro::SlotAddress(const std::vector<std::uint32_t>& buffer,
                                        std::uint32_t image, std::uint32_t length,
                                        std::size_t frameOffset) const {
  if (image == 0 || length == 0 || buffer.empty()) return nullptr;
  const std::size_t slot = (image - 1) % length;
  const auto stride = static_cast<std::size_t>(std::max(buffers.BufferImageSize, 0));
  const std::size_t start = slot * stride + frameOffset + LeadingWords();
  const auto pixels = static_cast<std::size_t>(std::max(acquisition.PixelsPerImage, 0));
  if (start > buffer.size() || buffer.size() - start < pixels) return nullptr;
  return buffer.data() + start;
}

// Under the image-buffer lock. Image n of a run-till-abort acquisition is
// taken once, from its ring slot while the ring still holds it; the read slot
// counts the images taken.
TarvoStatus Micro::LocateRingImage(std::uint32_t n, ImageLocation& where) {
  const std::uint32_t acquired = records_.TotalImagesAcquired;
  const std::uint32_t length = RingLength();
  RingReadCounters& read = ringRead;
  const std::uint64_t taken = std::uint64_t{read.ReadLap} * length + read.ReadSlot;
  if (acquired <= taken || read.LastImageRead == acquired) return ST_NO_NEW_DATA;
  if (!RingSlotHolds(n, length)) return ST_NO_NEW_DATA;
  where.Words = SlotAddress(RingSource(), n, length, 0);
  if (where.Words == nullptr) return ST_NO_NEW_DATA;
  where.InRing = true;
  where.Image = n;
  where.RingLength = length;
  read.LastImageRead = std::max(read.LastImageRead, n);
  if (++read.ReadSlot >= length) {
    read.ReadSlot = 0;
    ++read.ReadLap;
  }
  return ST_SUCCESS;
}

// Under the image-buffer lock: every other mode. The frames of a fast-kinetics
// series lie one after the other in one image.
TarvoStatus Micro::LocateBufferImage(std::uint32_t n, ImageLocation& where) {
  const bool fastKineticsFrames =
      acquisition.AcqMode == acq_mode::kFastKinetics && acquisition.VirtualChip == 0;
  const std::uint32_t limit = static_cast<std::uint32_t>(
      std::max(fastKineticsFrames ? acquisition.FKNumberSeries : buffers.BufferImageCount, 0));
  if (n > limit && !(SpoolsThroughRing() && !fastKineticsFrames)) return ST_NO_NEW_DATA;
  const std::uint32_t image = fastKineticsFrames ? 1 : n;
  const std::size_t frameOffset = fastKineticsFrames ? (n - 1) * StoredImageWords() : 0;
  if (SpoolsThroughRing()) {
    // Spooling keeps one image in the acquisition buffer; the series is in
    // the ring while the ring holds it.
    if (!RingSlotHolds(image, buffers.RingImages)) return ST_NO_NEW_DATA;
    where.Words = SlotAddress(buffers.Ring, image, buffers.RingImages, frameOffset);
    where.InRing = true;
    where.RingLength = buffers.RingImages;
  } else {
    if (buffers.Acquisition.empty()) return ST_NO_NEW_DATA;
    // Out of a ring, an image is there once the circular-buffer thread took it.
    if (buffers.RingMode != 0 && image > records_.Ring.ImagesTaken) return ST_NO_NEW_DATA;
    where.Words = SlotAddress(buffers.Acquisition, image, limit, frameOffset);
  }
  if (where.Words == nullptr) return ST_NO_NEW_DATA;
  where.Image = image;
  ringRead.LastImageRead = std::max(ringRead.LastImageRead, n);
  return ST_SUCCESS;
}

const std::vector<std::uint32_t>& Micro::RingSource() const {
  return SpoolsThroughRing() ? buffers.Ring : buffers.Acquisition;
}

// Under the image-buffer lock. The device writes ahead of what the reader may
// take: in spooling, the circular-buffer thread makes images available only
// once they are spooled, while the device goes on filling the ring.
bool Micro::RingSlotHolds(std::uint32_t image, std::uint32_t length) const {
  const std::uint32_t available = records_.TotalImagesAcquired;
  const std::uint32_t written = std::max(available, records_.Notification.ImagesDone.load());
  return RingHoldsImage(image, available, written, length, ImagesInFlight(written));
}

bool Micro::StillInRing(const ImageLocation& where) {
  std::lock_guard lock(records_.ImageBufferLock);
  return RingSlotHolds(where.Image, where.RingLength);
}

template <class Pixel>
TarvoStatus Micro::CopyImageOut(std::span<Pixel> out, std::int32_t n) {
  if (n <= 0) return ST_NO_NEW_DATA;
  const auto pixels = static_cast<std::size_t>(std::max(acquisition.PixelsPerImage, 0));
  if (out.size() < pixels) return ST_ARG1_INVALID;
  const auto image = static_cast<std::uint32_t>(n);
  ImageLocation where;
  {
    std::lock_guard lock(records_.ImageBufferLock);
    const TarvoStatus status = IsRing(acquisition.AcqMode) ? LocateRingImage(image, where)
                                                           : LocateBufferImage(image, where);
    if (status != ST_SUCCESS) return status;
  }
  CopyPixels(where.Words, out, pixels);
  if (where.InRing && !StillInRing(where)) return ST_NO_NEW_DATA;
  return ST_SUCCESS;
}

TarvoStatus Micro::GetImage(std::span<std::int32_t> out, std::int32_t n) {
  return CopyImageOut(out, n);
}

TarvoStatus Micro::GetImage16(std::span<std::uint16_t> out, std::int32_t n) {
  return CopyImageOut(out, n);
}

// In the run-till-abort modes image n of the DMA block after the last one
// read; the read slot and lap count blocks here, and move on after the
// block's last image. A client reads a ring either by blocks or by images.
TarvoStatus Micro::GetAllDMAData(std::span<std::int32_t> out, std::int32_t n) {
  if (!IsRing(acquisition.AcqMode)) {
    if (n <= 0) return ST_NO_NEW_DATA;
    const auto pixels = static_cast<std::size_t>(std::max(acquisition.PixelsPerImage, 0));
    if (out.size() < pixels) return ST_ARG1_INVALID;
    ImageLocation where;
    {
      std::lock_guard lock(records_.ImageBufferLock);
      const TarvoStatus status = LocateBufferImage(static_cast<std::uint32_t>(n), where);
      if (status != ST_SUCCESS) return status;
    }
    CopyPixels(where.Words, out, pixels);
    if (where.InRing && !StillInRing(where)) return ST_NO_NEW_DATA;
    return ST_SUCCESS;
  }
  const auto perBlock = static_cast<std::uint32_t>(std::max(dma.ImagesPerDma, 1));
  if (n <= 0 || static_cast<std::uint32_t>(n) > perBlock) return ST_NO_NEW_DATA;
  const auto pixels = static_cast<std::size_t>(std::max(acquisition.PixelsPerImage, 0));
  if (out.size() < pixels) return ST_ARG1_INVALID;
  ImageLocation where;
  {
    std::lock_guard lock(records_.ImageBufferLock);
    const std::uint32_t acquired = records_.TotalImagesAcquired;
    const std::uint32_t length = RingLength();
    RingReadCounters& read = ringRead;
    const std::uint64_t block = std::uint64_t{read.ReadLap} * length + read.ReadSlot;
    if ((block + 1) * perBlock > acquired) return ST_NO_NEW_DATA;
    const auto image = static_cast<std::uint32_t>(block * perBlock + static_cast<std::uint32_t>(n));
    if (!RingSlotHolds(image, length)) return ST_NO_NEW_DATA;
    where.Words = SlotAddress(RingSource(), image, length, 0);
    if (where.Words == nullptr) return ST_NO_NEW_DATA;
    where.InRing = true;
    where.Image = image;
    where.RingLength = length;
    if (static_cast<std::uint32_t>(n) == perBlock && ++read.ReadSlot >= length) {
      read.ReadSlot = 0;
      ++read.ReadLap;
    }
  }
  CopyPixels(where.Words, out, pixels);
  if (!StillInRing(where)) return ST_NO_NEW_DATA;
  return ST_SUCCESS;
}

}  // namespace tarvo
