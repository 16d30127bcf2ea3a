// Scoped frame access: takes a frame of a data set and gives it back when the
// lease ends, also when the work on it stops early.
#pragma once

#include <cstdint>
#include <span>

#include "imagefile/image_data_set.h"

namespace tarvo {

class FrameReadLease {
 public:
  FrameReadLease(const TTarvoImage& image, std::int32_t n)
      : image_(image), n_(n), pixels_(image.GetFrame(n)) {}
  ~FrameReadLease() {
    if (pixels_.data() != nullptr) image_.ReleaseFrame(n_);
  }
  FrameReadLease(const FrameReadLease&) = delete;
  FrameReadLease& operator=(const FrameReadLease&) = delete;

  // Empty when the frame could not be taken.
  std::span<const float> pixels() const { return pixels_; }

 private:
  const TTarvoImage& image_;
  std::int32_t n_;
  std::span<const float> pixels_;
};

class FrameWriteLease {
 public:
  FrameWriteLease(TTarvoImage& image, std::int32_t n)
      : image_(image), n_(n), pixels_(image.GetFrameForWrite(n)) {}
  ~FrameWriteLease() {
    if (pixels_.data() != nullptr) image_.ReleaseFrame(n_);
  }
  FrameWriteLease(const FrameWriteLease&) = delete;
  FrameWriteLease& operator=(const FrameWriteLease&) = delete;

  std::span<float> pixels() const { return pixels_; }

 private:
  TTarvoImage& image_;
  std::int32_t n_;
  std::span<float> pixels_;
};

}  // namespace tarvo
