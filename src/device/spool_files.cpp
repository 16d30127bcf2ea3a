/*
 * Turns finished images in the ring into files, one per image, converting the pixels to the spool
 * format in memory first. WritePendingSpoolFiles drives the rest: it compares the done and spooled
 * counts, picks the ring slot, writes the file and moves the spooled count on. Failures are
 * latched in the shared spool record and do not stop the loop.
 */
#include "device/spool_files.h"

#include <bit>
#include <fstream>
#include <vector>

#include <fmt/format.h>

#include "device/acquisition_rules.h"
#include "platform/byte_order.h"
#include "platform/path.h"
#include "platform/system.h"

namespace tarvo {
namespace {

// The pixel is converted by value and then taken as raw bits: 0xFFFFFFFF reads as -1, becomes
// -1.0f and is returned as 0xBF800000.
std::uint32_t AsFloatWord(std::uint32_t pixel) {
  return std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<std::int32_t>(pixel)));
}

std::vector<std::uint8_t> SpoolFileBytes(std::span<const std::uint32_t> pixels,
                                         std::int32_t format) {
  const int width = format == kSpool32BitIntegers || format == kSpool32BitFloats ? 4 : 2;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(pixels.size() * static_cast<std::size_t>(width));
  for (std::uint32_t pixel : pixels) {
    switch (format) {
      case kSpool32BitIntegers:
        AppendLittleEndian(bytes, pixel, 4);
        break;
      case kSpool32BitFloats:
        AppendLittleEndian(bytes, AsFloatWord(pixel), 4);
        break;
      case kSpool16BitWords:
        // Higher bits are dropped, not clamped: 0x12345 is stored as 0x2345, in the bytes 45 23.
        AppendLittleEndian(bytes, pixel & 0xFFFF, 2);
        break;
      default:
        AppendLittleEndian(bytes, 0, 2);
        break;
    }
  }
  return bytes;
}

void MarkSpoolFailed(CameraRecords& records) {
  SpoolRecord& spool = records.Spool;
  // The exchange returns the old flag, so only the call that changes it from 0 to 1 can post the
  // message. Without a window the flag is still set.
  if (spool.SpoolFailed.exchange(1) == 0 && records.Notification.MessageWindow.load()) {
    platform::PostWindowMessage(records.Notification.MessageWindow,
                                records.Notification.MsgSpoolOverflow, 0, 0);
  }
}

}  // namespace

std::string SpoolFileName(std::string_view stem, std::uint32_t imageNumber) {
  return fmt::format("{}{}.dat", stem, imageNumber);
}

TarvoStatus SpoolImageToFile(std::string_view stem, std::uint32_t imageNumber,
                             std::span<const std::uint32_t> pixels, std::int32_t format) {
  const std::vector<std::uint8_t> bytes = SpoolFileBytes(pixels, format);
  std::ofstream file(platform::NativePath(SpoolFileName(stem, imageNumber)),
                     std::ios::binary | std::ios::trunc);
  if (!file) return kSpoolFileNotWritten;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what the stream still buffers, so a full disk may show only here; the state
  // must be tested after it.
  file.close();
  return file ? ST_SUCCESS : kSpoolFileNotWritten;
}

TarvoStatus WritePendingSpoolFiles(CameraRecords& records) {
  SpoolRecord& spool = records.Spool;
  const RingRecord& ring = records.Ring;
  const std::uint32_t* slots = ring.RingBuffer;
  const std::uint32_t ringImages = ring.RingImages;
  const std::uint32_t imageWords = ring.ImageWords;
  TarvoStatus result = ST_SUCCESS;
  // Without this test an empty ring would lead to a division by zero in the slot calculation.
  if (slots == nullptr || ringImages == 0) return result;
  for (;;) {
    // Read again on each pass, so images finished while a file was being written are spooled in
    // the same call.
    const std::uint32_t done = records.Notification.ImagesDone;
    const std::uint32_t spooled = spool.ImagesSpooled;
    if (done <= spooled) break;
    if (RingHasLostImages(done, spooled, ringImages, ImagesInFlight(records.Notification, done))) {
      MarkSpoolFailed(records);
    }
    // The count of spooled images is also the zero-based index of the next one. With 8 ring images
    // and 10 spooled, image 11 comes from slot 2.
    const std::size_t slot = spooled % ringImages;
    const std::span<const std::uint32_t> pixels(slots + slot * imageWords, imageWords);
    result = SpoolImageToFile(spool.Stem, spooled + 1, pixels, spool.SpoolFormat);
    if (result != ST_SUCCESS) MarkSpoolFailed(records);
    // Counted even when the write failed, so that image is not tried again and the loop moves on.
    spool.ImagesSpooled = spooled + 1;
  }
  return result;
}

}  // namespace tarvo
