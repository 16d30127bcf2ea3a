#include "sensor.h"

#include <algorithm>

namespace tarvo::sim {

Sensor::Sensor(const FrameGeometry& geometry)
    : geometry_(geometry),
      line_(static_cast<std::size_t>(std::max(geometry.LineLength(), 0))),
      rows_(static_cast<std::size_t>(std::max(geometry.Rows(), 0))),
      charge_(line_ * rows_, 0) {}

void Sensor::Expose(SceneCharge& scene, std::uint32_t k, std::int32_t first_row,
                    std::int32_t rows) {
  for (std::int32_t y = 1; y <= rows; ++y) {
    std::int32_t image_row = first_row + y - 1;
    if (image_row < 1 || image_row > geometry_.height) continue;
    std::int32_t row = geometry_.rows_before + image_row - 1;
    for (std::int32_t x = 1; x <= geometry_.width; ++x) {
      At(row, geometry_.columns_before + x - 1) += scene.At(x, y, k);
    }
  }
}

void Sensor::ShiftDown(std::int32_t rows) {
  std::size_t shift = std::min(static_cast<std::size_t>(std::max(rows, 0)), rows_) * line_;
  std::copy(charge_.begin() + static_cast<std::ptrdiff_t>(shift), charge_.end(), charge_.begin());
  std::fill(charge_.end() - static_cast<std::ptrdiff_t>(shift), charge_.end(), 0);
}

void Sensor::BinRows(std::uint64_t row, std::uint32_t vbin, std::vector<std::uint64_t>& line) {
  std::fill(line.begin(), line.end(), 0);
  std::uint64_t end = std::min<std::uint64_t>(row + vbin, rows_);
  for (std::uint64_t r = row; r < end; ++r) {
    auto first = charge_.begin() + static_cast<std::ptrdiff_t>(r * line_);
    std::transform(line.begin(), line.end(), first, line.begin(), std::plus<>());
  }
}

// The pixels of one binned line; columns past the line read as 0.
void Sensor::ReadLine(const RowGroup& group, const std::vector<std::uint64_t>& line,
                      std::vector<std::uint32_t>& pixels) {
  std::uint64_t column = 0;
  for (const AreaStretch& stretch : group.stretches) {
    column += stretch.skip;
    for (std::uint32_t i = 0; i < stretch.count; ++i) {
      std::uint64_t sum = 0;
      for (std::uint32_t c = 0; c < stretch.hbin; ++c, ++column) {
        if (column < line.size()) sum += line[column];
      }
      pixels.push_back(static_cast<std::uint32_t>(sum));
    }
  }
}

std::vector<std::uint32_t> Sensor::ReadOut(const RowTable& table) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(table.Pixels()));
  std::vector<std::uint64_t> line(line_);
  std::uint64_t row = 0;  // the next row to reach the register
  for (const RowGroup& group : table.groups) {
    row += group.dump_before;
    for (std::uint32_t i = 0; i < group.repeat; ++i) {
      BinRows(row, group.vbin, line);
      row += group.vbin;
      ReadLine(group, line, pixels);
    }
  }
  std::fill(charge_.begin(), charge_.end(), 0);
  return pixels;
}

}  // namespace tarvo::sim
