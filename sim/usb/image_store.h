// The image memory of a simulated USB camera's firmware, between the head that
// converts pixels and the bulk pipe that the host reads them from.
//
// The host says how many bytes an image has (request 0xBA); the firmware knows
// nothing else of the image. It packs the converted pixels as they come, two
// bytes each, high byte first, a charge above 65535 saturating there, and an
// image is complete when it holds that many bytes. Each image goes out as one
// transfer of whole pairs of 512-byte packets, zero after the image's bytes.
// The memory holds kHeldImages complete images; while it is full the firmware
// holds the head's sequencer, so no image is lost in the camera.
//
// The image-ready poll answers yes once for each complete image. An image
// transfer takes the oldest complete image, announced or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace tarvo::sim::usb {

constexpr std::size_t kHeldImages = 4;
constexpr std::size_t kTransferGranule = 1024;

class ImageStore {
 public:
  // A new byte count empties the memory.
  void SetImageBytes(std::uint32_t bytes);
  std::uint32_t image_bytes() const { return image_bytes_; }
  // Drops the complete images and the one being formed.
  void Clear();

  // Pixels still missing in the image being formed; 0 without a byte count.
  std::size_t PixelsToComplete() const;
  // Takes pixels in conversion order; those beyond the image being formed start the next.
  void AddPixels(std::span<const std::uint32_t> pixels);
  bool HasRoom() const { return ready_.size() < kHeldImages; }
  // Drops the pixels of an image not yet complete.
  void DiscardForming();

  // The poll.
  bool Announce();

  bool HasImage() const { return !ready_.empty(); }
  // Bytes of the oldest image's transfer not yet sent.
  std::size_t RemainingOfOldest() const;
  // Copies the next bytes of the oldest image's transfer into `buffer` (at most
  // what remains of it); an image whose transfer has gone out whole leaves.
  std::size_t Take(std::span<std::uint8_t> buffer);
  // The oldest image is lost (a failed transfer), or what is left of it (an
  // aborted transfer that took part of it).
  void DropOldest();
  void DropPartlySent();

  std::uint32_t images_made() const { return made_; }
  // Complete images since the last byte count.
  std::uint32_t images_of_count() const { return made_of_count_; }
  std::uint32_t images_sent() const { return sent_; }
  std::uint32_t images_dropped() const { return dropped_; }
  std::size_t images_waiting() const { return ready_.size(); }

 private:
  std::size_t TransferBytes() const;
  void Pop();

  std::uint32_t image_bytes_ = 0;
  std::vector<std::uint8_t> forming_;  // the transfer being filled
  std::size_t formed_bytes_ = 0;
  std::deque<std::vector<std::uint8_t>> ready_;
  std::size_t sent_of_oldest_ = 0;
  std::size_t announced_ = 0;
  std::uint32_t made_ = 0;
  std::uint32_t made_of_count_ = 0;
  std::uint32_t sent_ = 0;
  std::uint32_t dropped_ = 0;
};

}  // namespace tarvo::sim::usb
