/*
 * Packs converted pixels into padded transfers and queues them for the bulk pipe. AddPixels()
 * fills the forming transfer and moves it to the queue when the byte count is reached; Take()
 * drains the oldest in pieces of the caller's size. The send offset and the announcements count
 * from the front of the queue, so removal of a single image goes through Pop().
 */
#include "image_store.h"

#include <algorithm>

namespace tarvo::sim::usb {
namespace {

constexpr std::uint32_t kLargestSample = 0xFFFF;

}  // namespace

void ImageStore::SetImageBytes(std::uint32_t bytes) {
  image_bytes_ = bytes;
  made_of_count_ = 0;
  Clear();
}

void ImageStore::Clear() {
  dropped_ += static_cast<std::uint32_t>(ready_.size());
  ready_.clear();
  DiscardForming();
  sent_of_oldest_ = 0;
  announced_ = 0;
}

std::size_t ImageStore::TransferBytes() const {
  // Rounds up to the granule: 1000 bytes go out as 1024, 1025 as 2048.
  return (image_bytes_ + kTransferGranule - 1) / kTransferGranule * kTransferGranule;
}

std::size_t ImageStore::PixelsToComplete() const {
  if (image_bytes_ < 2) return 0;
  // Rounds up because an odd count ends in half a pixel: 5 bytes with 2 formed still need 2
  // pixels.
  return (image_bytes_ - formed_bytes_ + 1) / 2;
}

// HasRoom() is not tested here; the queue grows past kHeldImages if the caller does not hold back.
void ImageStore::AddPixels(std::span<const std::uint32_t> pixels) {
  if (image_bytes_ < 2) return;
  for (std::uint32_t charge : pixels) {
    if (forming_.empty()) forming_.assign(TransferBytes(), 0);
    const std::uint32_t sample = std::min(charge, kLargestSample);
    forming_[formed_bytes_++] = static_cast<std::uint8_t>(sample >> 8);
    // With an odd byte count the last pixel gives its high byte only.
    if (formed_bytes_ < image_bytes_) forming_[formed_bytes_++] = static_cast<std::uint8_t>(sample);
    if (formed_bytes_ < image_bytes_) continue;
    ready_.push_back(std::move(forming_));
    // A moved-from vector has no promised content; the next pixel relies on finding it empty.
    forming_.clear();
    formed_bytes_ = 0;
    ++made_;
    ++made_of_count_;
  }
}

void ImageStore::DiscardForming() {
  forming_.clear();
  formed_bytes_ = 0;
}

bool ImageStore::Announce() {
  if (announced_ >= ready_.size()) return false;
  ++announced_;
  return true;
}

std::size_t ImageStore::RemainingOfOldest() const {
  return ready_.empty() ? 0 : ready_.front().size() - sent_of_oldest_;
}

std::size_t ImageStore::Take(std::span<std::uint8_t> buffer) {
  if (ready_.empty()) return 0;
  const std::vector<std::uint8_t>& oldest = ready_.front();
  const std::size_t count = std::min(buffer.size(), oldest.size() - sent_of_oldest_);
  std::copy_n(oldest.begin() + static_cast<std::ptrdiff_t>(sent_of_oldest_), count, buffer.begin());
  sent_of_oldest_ += count;
  if (sent_of_oldest_ == oldest.size()) {
    Pop();
    ++sent_;
  }
  return count;
}

void ImageStore::DropOldest() {
  if (ready_.empty()) return;
  Pop();
  ++dropped_;
}

void ImageStore::DropPartlySent() {
  if (sent_of_oldest_ != 0) DropOldest();
}

void ImageStore::Pop() {
  ready_.pop_front();
  sent_of_oldest_ = 0;
  // The announcements belong to the oldest images, so the one leaving takes its own along, if it
  // had one.
  if (announced_ > 0) --announced_;
}

}  // namespace tarvo::sim::usb
