// The charge on a simulated sequencer head's sensor, moved by the sequencer's
// clock lines (sequencer_format.h).
//
// Seen from the output, the sensor is: the output node; the register, whose
// elements pass the electron-multiplying (EM) register first when the EM output
// is selected; then, row by row from the register upwards, the storage area of a
// frame-transfer sensor and the image area. Each row holds the dark columns at
// the left, the image columns and the dark columns at the right; the image area
// holds the dark rows at the bottom, the image rows and the dark rows at the
// top. Only the image pixels collect light; dark pixels hold 0.
//
// A vertical shift moves a row out at the bottom of the area it shifts: out of
// the storage area into the register, or out of the image area into the top of
// the storage area (into the register when the sensor has no storage). A row
// entering the register adds to what the register holds, unless the drain is
// open. When the image area shifts while the storage area stands still, its
// bottom row adds to the top row of the storage area. A horizontal shift moves
// the register one element on; the element leaving it adds to the node.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::sim {

struct SensorGeometry {
  std::int32_t width = 0;   // image columns
  std::int32_t height = 0;  // image rows
  std::int32_t dark_left = 0;
  std::int32_t dark_right = 0;
  std::int32_t dark_bottom = 0;
  std::int32_t dark_top = 0;
  std::int32_t storage_rows = 0;  // 0 on a sensor without frame transfer
  std::int32_t em_register = 0;   // elements passed on the way to the EM output
};

// The charge that exposure k (from 1) leaves in image pixel (x, y), both from 1,
// y from the bottom.
using SceneLight = std::function<std::uint32_t(std::int32_t x, std::int32_t y, std::uint32_t k)>;

enum class SensorOutput { kElectronMultiplying, kConventional };

class ClockedSensor {
 public:
  explicit ClockedSensor(const SensorGeometry& geometry);

  const SensorGeometry& Geometry() const { return geometry_; }
  void SetScene(SceneLight scene) { scene_ = std::move(scene); }
  void SelectOutput(SensorOutput output) { output_ = output; }

  // Empties every area, the register and the node.
  void Clear();
  // Adds the light of exposure k to the image pixels.
  void Expose(std::uint32_t k);
  // Acts on the action lines of one pattern word, in this order: convert, reset
  // the node, clear the register, shift vertically, shift horizontally. Answers
  // the converted charge when the word converts.
  std::optional<std::uint64_t> Clock(std::uint64_t lines);

 private:
  using Row = std::vector<std::uint64_t>;

  void ShiftVertically(bool image, bool storage, bool drain);
  // Takes the bottom row out of `area` and puts an empty row on top.
  Row TakeBottomRow(std::deque<Row>& area);
  void IntoRegister(const Row& row);
  void ShiftHorizontally();
  void ClearRegister();
  std::size_t OutputOffset() const;

  SensorGeometry geometry_;
  std::size_t row_length_;
  SceneLight scene_;
  SensorOutput output_ = SensorOutput::kElectronMultiplying;
  std::deque<Row> image_;    // bottom row first
  std::deque<Row> storage_;  // bottom row first
  // Register elements from the output on, from register_head_: the elements
  // before it have left.
  std::vector<std::uint64_t> register_;
  std::size_t register_head_ = 0;
  std::uint64_t node_ = 0;
};

}  // namespace tarvo::sim
