#include "sequencer_sensor.h"

#include <algorithm>
#include <utility>

#include "sequencer_format.h"

namespace tarvo::sim {
namespace {

std::size_t Count(std::int32_t value) { return static_cast<std::size_t>(std::max(value, 0)); }

}  // namespace

ClockedSensor::ClockedSensor(const SensorGeometry& geometry)
    : geometry_(geometry),
      row_length_(Count(geometry.dark_left) + Count(geometry.width) + Count(geometry.dark_right)) {
  Clear();
}

void ClockedSensor::Clear() {
  const Row empty(row_length_, 0);
  image_.assign(Count(geometry_.dark_bottom) + Count(geometry_.height) + Count(geometry_.dark_top),
                empty);
  storage_.assign(Count(geometry_.storage_rows), empty);
  ClearRegister();
  node_ = 0;
}

void ClockedSensor::Expose(std::uint32_t k) {
  if (!scene_) return;
  for (std::int32_t y = 1; y <= geometry_.height; ++y) {
    Row& row = image_[Count(geometry_.dark_bottom + y - 1)];
    for (std::int32_t x = 1; x <= geometry_.width; ++x) {
      row[Count(geometry_.dark_left + x - 1)] += scene_(x, y, k);
    }
  }
}

std::optional<std::uint64_t> ClockedSensor::Clock(std::uint64_t lines) {
  std::optional<std::uint64_t> converted;
  if ((lines & sequencer::line::kConvert) != 0) {
    converted = node_;
    node_ = 0;
  }
  if ((lines & sequencer::line::kResetNode) != 0) node_ = 0;
  if ((lines & sequencer::line::kClearRegister) != 0) ClearRegister();
  const bool image = (lines & sequencer::line::kImageShift) != 0;
  const bool storage = (lines & sequencer::line::kStorageShift) != 0;
  if (image || storage) ShiftVertically(image, storage, (lines & sequencer::line::kDrain) != 0);
  if ((lines & sequencer::line::kHorizontalShift) != 0) ShiftHorizontally();
  return converted;
}

void ClockedSensor::ShiftVertically(bool image, bool storage, bool drain) {
  if (storage_.empty()) {
    // Without a storage area the image area sits on the register.
    if (!image) return;
    Row row = TakeBottomRow(image_);
    if (!drain) IntoRegister(row);
    return;
  }
  std::optional<Row> from_image;
  if (image) from_image = TakeBottomRow(image_);
  if (storage) {
    Row row = TakeBottomRow(storage_);
    if (!drain) IntoRegister(row);
    if (from_image) storage_.back() = std::move(*from_image);
  } else if (from_image) {
    Row& top = storage_.back();
    for (std::size_t i = 0; i < row_length_; ++i) top[i] += (*from_image)[i];
  }
}

ClockedSensor::Row ClockedSensor::TakeBottomRow(std::deque<Row>& area) {
  if (area.empty()) return Row(row_length_, 0);
  Row bottom = std::move(area.front());
  area.pop_front();
  area.emplace_back(row_length_, 0);
  return bottom;
}

std::size_t ClockedSensor::OutputOffset() const {
  return output_ == SensorOutput::kElectronMultiplying ? Count(geometry_.em_register) : 0;
}

void ClockedSensor::IntoRegister(const Row& row) {
  // Positions count from the output; what has left the register is gone.
  const std::size_t gone = std::min(register_head_, register_.size());
  register_.erase(register_.begin(), register_.begin() + static_cast<std::ptrdiff_t>(gone));
  register_head_ = 0;
  const std::size_t offset = OutputOffset();
  if (register_.size() < offset + row_length_) register_.resize(offset + row_length_, 0);
  for (std::size_t i = 0; i < row_length_; ++i) register_[offset + i] += row[i];
}

void ClockedSensor::ShiftHorizontally() {
  if (register_head_ < register_.size()) node_ += register_[register_head_];
  ++register_head_;
}

void ClockedSensor::ClearRegister() {
  register_.assign(OutputOffset() + row_length_, 0);
  register_head_ = 0;
}

}  // namespace tarvo::sim
