// TColorAlg: red, green and blue planes from the raw image of a sensor with a
// complementary-colour mosaic.
//
// Every pixel sees one of four colours, in a pattern that repeats every 2
// columns and 4 rows. The pixel at column x and row y (from 0, row 0 first in
// memory) has the column phase (column phase + x) mod 2 and the row phase
// (row phase + y) mod 4. Each algorithm takes four colour samples a, b, c, d
// for a pixel and forms R = a - d + b, G = 2 (d - a + b + c) / 3 and
// B = a + d - b:
//   - 2 x 2: the samples come from the 2 x 2 cell whose top-left pixel is
//     (x, y); the last row and column of the planes are 0.
//   - 3 x 3: the samples are the pixel and averages of its neighbours; the
//     outer rows and columns of the planes are 0.
// The dark-corrected forms subtract the mean of a dark region of the input
// (columns 2..11, rows 0..24 by default, clipped to the image) from each
// result. The 16-bit forms work in integers (G divided toward zero) and
// saturate their results to 0..65535; the float forms neither round the
// results nor clamp them.
//
// Every operation answers false, writing nothing, when the width or height is
// negative or a buffer holds fewer than width x height values.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tarvo {

struct DarkRegion {
  std::int32_t FirstColumn = 2;
  std::int32_t FirstRow = 0;
  std::int32_t EndColumn = 12;  // exclusive
  std::int32_t EndRow = 25;     // exclusive
};

class TColorAlg {
 public:
  // The algorithm numbers of Reconstruct.
  enum Algorithm : std::int32_t {
    k2x2 = 0,
    k2x2DarkCorrected = 1,
    k3x3 = 2,
    k3x3DarkCorrected = 3,
  };

  TColorAlg() = default;

  void SetPhases(std::int32_t columnPhase, std::int32_t rowPhase);
  void SetDarkRegion(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t endColumn,
                     std::int32_t endRow);

  using Plane16 = std::span<std::uint16_t>;
  using Input16 = std::span<const std::uint16_t>;
  bool Reconstruct2x2(std::int32_t width, std::int32_t height, Input16 input, Plane16 red,
                      Plane16 green, Plane16 blue) const;
  bool Reconstruct2x2DarkCorrected(std::int32_t width, std::int32_t height, Input16 input,
                                   Plane16 red, Plane16 green, Plane16 blue) const;
  bool Reconstruct3x3(std::int32_t width, std::int32_t height, Input16 input, Plane16 red,
                      Plane16 green, Plane16 blue) const;
  bool Reconstruct3x3DarkCorrected(std::int32_t width, std::int32_t height, Input16 input,
                                   Plane16 red, Plane16 green, Plane16 blue) const;
  // One of the four above by its number; false for another number.
  bool Reconstruct(std::int32_t algorithm, std::int32_t width, std::int32_t height, Input16 input,
                   Plane16 red, Plane16 green, Plane16 blue) const;

  // The float forms. The 3 x 3 ones round each sample to an integer and then
  // apply the integer formulas; the dark mean is formed from a running sum
  // rounded to an integer after each addition.
  using PlaneF = std::span<float>;
  using InputF = std::span<const float>;
  bool Reconstruct2x2Float(std::int32_t width, std::int32_t height, InputF input, PlaneF red,
                           PlaneF green, PlaneF blue) const;
  bool Reconstruct2x2DarkCorrectedFloat(std::int32_t width, std::int32_t height, InputF input,
                                        PlaneF red, PlaneF green, PlaneF blue) const;
  bool Reconstruct3x3Float(std::int32_t width, std::int32_t height, InputF input, PlaneF red,
                           PlaneF green, PlaneF blue) const;
  bool Reconstruct3x3DarkCorrectedFloat(std::int32_t width, std::int32_t height, InputF input,
                                        PlaneF red, PlaneF green, PlaneF blue) const;

  // Copies each pixel into the plane of its colour and 0 into the other
  // three: row phases 1 and 3 give planes 1 (column phase 0) and 3 (1); row
  // phase 0 planes 2 and 4; row phase 2 planes 4 and 2.
  bool SplitMosaicPlanes(std::int32_t width, std::int32_t height,
                         std::span<const std::int32_t> input,
                         const std::array<std::span<std::int32_t>, 4>& planes) const;
  // For each pixel off the border: its own colour's plane takes the pixel,
  // each other plane the mean of the pixel's neighbours of that colour. The
  // border pixels of every plane are 0.
  bool InterpolateMosaicPlanes(std::int32_t width, std::int32_t height,
                               std::span<const std::int32_t> input,
                               const std::array<std::span<float>, 4>& planes) const;

  // The plane (0..3) of the colour at column x and row y.
  std::size_t PlaneOf(std::int32_t x, std::int32_t y) const;

 private:
  std::int32_t ColumnPhase(std::int32_t x) const;
  std::int32_t RowPhase(std::int32_t y) const;
  template <class In, class Out>
  bool Run2x2(std::int32_t width, std::int32_t height, std::span<const In> input,
              std::span<Out> red, std::span<Out> green, std::span<Out> blue, bool dark) const;
  template <class In, class Out>
  bool Run3x3(std::int32_t width, std::int32_t height, std::span<const In> input,
              std::span<Out> red, std::span<Out> green, std::span<Out> blue, bool dark) const;
  template <class In>
  std::int64_t DarkMean(std::int32_t width, std::int32_t height, std::span<const In> input) const;

  std::int32_t columnPhase_ = 1;
  std::int32_t rowPhase_ = 3;
  DarkRegion dark_;
};

}  // namespace tarvo
