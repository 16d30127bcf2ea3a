// The charge on the simulated sensor during one acquisition, and its read-out
// through a row-event table.
//
// The sensor is the frame of host command 19: rows counted from the bottom
// (the dark rows before the image, the image rows, the dark rows after), each a
// line of the columns before, the image columns and the columns after. Only the
// image area collects charge; dark and dummy pixels hold 0.
#pragma once

#include <cstdint>
#include <vector>

#include "acquisition_plan.h"
#include "scene.h"

namespace tarvo::sim {

class Sensor {
 public:
  explicit Sensor(const FrameGeometry& geometry);

  // Exposure k lights image rows first_row .. first_row + rows - 1 (from 1 at the
  // bottom of the image); they see the scene from its row 1 upward.
  void Expose(SceneCharge& scene, std::uint32_t k, std::int32_t first_row, std::int32_t rows);
  void ExposeAll(SceneCharge& scene, std::uint32_t k) { Expose(scene, k, 1, geometry_.height); }

  // Moves every row `rows` rows toward the register, unread (a fast-kinetics shift).
  void ShiftDown(std::int32_t rows);

  // Reads the sensor out through the table, leaving it empty. Rows and columns
  // beyond the sensor read as 0.
  std::vector<std::uint32_t> ReadOut(const RowTable& table);

 private:
  std::uint64_t& At(std::int32_t row, std::int32_t column) {
    return charge_[static_cast<std::size_t>(row) * line_ + static_cast<std::size_t>(column)];
  }
  // Sums `vbin` rows from `row` into `line`.
  void BinRows(std::uint64_t row, std::uint32_t vbin, std::vector<std::uint64_t>& line);
  static void ReadLine(const RowGroup& group, const std::vector<std::uint64_t>& line,
                       std::vector<std::uint32_t>& pixels);

  FrameGeometry geometry_;
  std::size_t line_;
  std::size_t rows_;
  std::vector<std::uint64_t> charge_;  // rows_ lines of line_ columns, bottom row first
};

}  // namespace tarvo::sim
