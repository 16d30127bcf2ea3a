// The steps of the controller's per-image processing, each on one frame of
// floats: the orientation of the raw words, the repair of dud columns, the
// background subtraction and the conversion by data type.
//
// A frame here is the pixels of one read-out area, binned rows from the
// bottom up, each row from the left; `width` is its binned pixels per row.
// Values past the last whole row are left as they are.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "settings/readout_area.h"

namespace tarvo {

// Whether any of the columns in `list` lies in [start, start + width).
bool IsColumnInList(std::span<const std::int32_t> list, std::int32_t start, std::int32_t width);

// The orientation flags of a read mode. Flag 2 alone transposes the frame
// about its main diagonal, flag 3 alone about the other diagonal (the result
// has `width` rows of rows-many pixels); otherwise flag 0 mirrors each row and
// flag 1 reverses the order of the rows.
using FlipFlags = std::array<std::uint8_t, 4>;

// Writes the acquired words of a frame, as 32-bit counts, into `out` as
// floats times `scale`, oriented by `flags`. `out` takes the smaller count of
// the two.
void OrientFrame(std::span<const std::uint32_t> words, std::int32_t width, const FlipFlags& flags,
                 float scale, std::span<float> out);

// Repairs the binned columns of `area` that hold a dud detector column: in
// every row such a pixel takes the mean of the nearest good pixels to its
// left and right, or the one that exists when the other side is all dud; a
// row without any good pixel is left alone.
void RepairDudColumns(std::span<float> frame, const ReadoutArea& area,
                      std::span<const std::int32_t> dudColumns);

// Data types of the per-image processing.
namespace processing_type {
enum : std::int32_t {
  kCounts = 1,
  kBackgroundCorrected = 2,
  kAbsorptance = 3,            // (1 - v / r) x 100
  kReflectance = 4,            // v x 100 / r
  kTransmittance = 5,          // the same
  kAbsorbanceUnits = 6,        // log10(1 / q), q = v / r
  kAbsorptionCoefficient = 7,  // ln(1 / q)
  kAttenuation = 8,            // 10 log10(q)
  kTimesReference = 9,         // v x r
  kLog10 = 10,                 // log10(v)
  kFirstCalibrated = 11,       // 11 to 14: v x c / (r x calibration scale)
  kLastCalibrated = 14,
  kTimesReferenceToo = 15,  // v x r
  kFlatfielded = 16,        // reference mean x v / r
  kCountsPerSecond = 17,    // v / t
  kCorrectedCountsPerSecond = 18,
  kUnprocessed = 20,
};
}  // namespace processing_type

// What the conversion by data type takes besides the values. An empty frame
// is one that does not exist; a data type that needs it keeps its values.
struct ProcessingFrames {
  std::span<const float> reference;    // frame 1 of the reference data set
  std::span<const float> calibration;  // its pixels, used again from the start
  float calibrationScale = 1.0f;
  float referenceMean = 0.0f;
  float exposureTime = 0.0f;  // seconds
};

// Subtracts `background` times `scale` from the values, pixel by pixel, over
// the shorter of the two.
void SubtractBackground(std::span<float> values, std::span<const float> background, float scale);

// The mean of the values; 0 for none.
float MeanOf(std::span<const float> values);

// Converts the values by `dataType`. Where a division would be by 0 (a
// reference value, the reference times the calibration scale) or a logarithm
// has no finite result the value becomes 0; pixels beyond the reference
// frame keep their values.
void ConvertByDataType(std::int32_t dataType, std::span<float> values,
                       const ProcessingFrames& frames);

}  // namespace tarvo
