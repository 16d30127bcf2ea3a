/*
 * Keeps the two frames as vectors behind one lock and hands them out only as copies. Both setters
 * copy the caller's values before locking, so conversions wait for a move and not for the copying.
 */
#include "api/reference_frames.h"

#include <algorithm>

namespace tarvo {

void ReferenceFrames::SetBackground(std::span<const std::int32_t> values) {
  std::vector<std::int32_t> copy(values.begin(), values.end());
  std::lock_guard held(lock_);
  background_ = std::move(copy);
}

void ReferenceFrames::SetReference(std::span<const std::int32_t> values) {
  std::vector<std::int32_t> copy(values.begin(), values.end());
  double sum = 0.0;
  for (std::int32_t value : copy) sum += value;
  // Summed in double, so large counts cannot overflow 32 bits: {1, 2, 6} gives 9 / 3 = 3. An empty
  // span gives 0 instead of a division by zero.
  float mean = copy.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(copy.size()));
  // Frame and mean change under one lock, so Take never pairs a new reference with the old mean.
  std::lock_guard held(lock_);
  reference_ = std::move(copy);
  referenceMean_ = mean;
}

bool ReferenceFrames::CopyBackground(std::span<std::int32_t> out) const {
  std::lock_guard held(lock_);
  if (background_.empty()) {
    std::fill(out.begin(), out.end(), 0);
    return true;
  }
  if (background_.size() != out.size()) return false;
  std::copy(background_.begin(), background_.end(), out.begin());
  return true;
}

std::size_t ReferenceFrames::BackgroundSize() const {
  std::lock_guard held(lock_);
  return background_.size();
}

std::size_t ReferenceFrames::ReferenceSize() const {
  std::lock_guard held(lock_);
  return reference_.size();
}

ReferenceFrames::Snapshot ReferenceFrames::Take() const {
  std::lock_guard held(lock_);
  return Snapshot{background_, reference_, referenceMean_};
}

void ReferenceFrames::Clear() {
  std::lock_guard held(lock_);
  background_.clear();
  // clear() alone would keep the frame's capacity allocated.
  background_.shrink_to_fit();
  reference_.clear();
  reference_.shrink_to_fit();
  referenceMean_ = 0.0f;
}

}  // namespace tarvo
