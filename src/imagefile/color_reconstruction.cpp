/*
 * Computes red, green and blue planes from a single-plane image whose samples follow a pattern
 * repeating every 2 columns and 4 rows. The Reconstruct functions choose element type, kernel and
 * dark correction, and all end in Run2x2 or Run3x3. Those check the sizes, take the dark mean if
 * asked, pick four samples a, b, c, d per pixel through a phase table, combine them linearly and
 * zero the edges the kernel cannot reach. Phases and dark region are state of the object, so they
 * must be set before a run.
 */
#include "imagefile/color_reconstruction.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "imagefile/saturating_cast.h"

namespace tarvo {

namespace {

constexpr std::int64_t kMaxValue16 = 65535;

// A step down and to the right from the pixel being computed. The table built from these steps
// describes one pattern seen from eight starting points: at column phase 0 its rows read a c, d b,
// c a, d b. Row phase 1 therefore sees d b above c a. The entries depend on each other, so a
// changed pattern means changing all that look at the same place.
struct Offset {
  std::int32_t row;
  std::int32_t column;
};

// Where the samples a, b, c, d of a pixel lie in its 2 x 2 cell, by row phase
// and column phase.
constexpr std::array<std::array<std::array<Offset, 4>, 2>, 4> kCellSamples = {{
    {{{{{0, 0}, {1, 1}, {0, 1}, {1, 0}}}, {{{0, 1}, {1, 0}, {0, 0}, {1, 1}}}}},
    {{{{{1, 1}, {0, 1}, {1, 0}, {0, 0}}}, {{{1, 0}, {0, 0}, {1, 1}, {0, 1}}}}},
    {{{{{0, 1}, {1, 1}, {0, 0}, {1, 0}}}, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}}},
    {{{{{1, 0}, {0, 1}, {1, 1}, {0, 0}}}, {{{1, 1}, {0, 0}, {1, 0}, {0, 1}}}}},
}};

// The neighbourhood values of the 3 x 3 algorithms: the pixel itself, the
// means of its horizontal, vertical and diagonal neighbours, and the means of
// the three neighbours above and below-left/right (T1) or above-left/right
// and below (T2).
enum Neighbour : std::size_t { kS, kH, kV, kD, kT1, kT2 };

// Which neighbourhood value is each of the samples a, b, c, d.
constexpr std::array<std::array<std::array<Neighbour, 4>, 2>, 4> kNeighbourSamples = {{
    {{{kS, kD, kH, kV}, {kH, kV, kS, kD}}},
    {{{kT1, kH, kT2, kS}, {kT2, kS, kT1, kH}}},
    {{{kH, kD, kS, kV}, {kS, kV, kH, kD}}},
    {{{kT2, kH, kT1, kS}, {kT1, kS, kT2, kH}}},
}};

// Both factors are widened before multiplying, so the index is not formed in 32-bit signed
// arithmetic. At width 5, x = 3 and y = 2 give 13.
std::size_t At(std::int32_t x, std::int32_t y, std::int32_t width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(x);
}

template <class T>
struct Colour {
  T red;
  T green;
  T blue;
};

// If a = red + blue, b = red + green, c = green and d = green + blue, these sums give twice each
// primary. Red 10, green 20 and blue 30 make the samples 40, 30, 20, 50 and the result 20, 40, 60
// before the dark value is taken off. Green is doubled before the division by 3, which truncates.
// Results can be negative.
Colour<std::int64_t> IntegerColour(const std::array<std::int64_t, 4>& s, std::int64_t dark) {
  const auto [a, b, c, d] = s;
  return {a - d + b - dark, 2 * (d - a + b + c) / 3 - dark, a + d - b - dark};
}

// The same combination with fractions kept: a green sum of 4 gives about 2.67, where the integer
// form gives 2.
Colour<float> FloatColour(const std::array<float, 4>& s, float dark) {
  const auto [a, b, c, d] = s;
  return {a - d + b - dark, (d - a + b + c) * 2.0f * (1.0f / 3.0f) - dark, a + d - b - dark};
}

// A sum such as a - d + b can leave the 16-bit range; without the clamp the cast would wrap,
// turning -20 into 65516.
void Store(std::uint16_t& out, std::int64_t value) {
  out = static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, kMaxValue16));
}
// Float planes are not clamped and can hold negative values. This overload serves Run3x3, whose
// colours are integers even for float input.
void Store(float& out, std::int64_t value) { out = static_cast<float>(value); }
void Store(float& out, float value) { out = value; }

template <class Out>
void StoreColour(std::size_t i, const auto& colour, std::span<Out> red, std::span<Out> green,
                 std::span<Out> blue) {
  Store(red[i], colour.red);
  Store(green[i], colour.green);
  Store(blue[i], colour.blue);
}

template <class In>
bool Fits(std::int32_t width, std::int32_t height, std::span<const In> input,
          std::span<const std::size_t> outputs) {
  // Has to come before the casts, which would turn a negative size into a huge one. A width or
  // height of 0 passes, and the run then succeeds without writing anything.
  if (width < 0 || height < 0) return false;
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return input.size() >= count &&
         std::ranges::all_of(outputs, [count](std::size_t size) { return size >= count; });
}

// The 3 x 3 neighbourhood values at (x, y) in integers: shifts for the means
// of two and four, division for the means of three.
template <class In>
std::array<std::int64_t, 6> Neighbourhood(std::span<const In> input, std::int32_t width,
                                          std::int32_t x, std::int32_t y) {
  // Float means are rounded to whole numbers, halves away from zero, while the integer branch
  // drops the fraction: neighbours 3 and 4 give 4 here and 3 there. In both branches (x, y) must
  // have a neighbour on every side, since nothing is checked here.
  if constexpr (std::is_same_v<In, float>) {
    const auto at = [&](std::int32_t dx, std::int32_t dy) {
      return input[At(x + dx, y + dy, width)];
    };
    const std::array<float, 6> values = {at(0, 0),
                                         (at(-1, 0) + at(1, 0)) * 0.5f,
                                         (at(0, -1) + at(0, 1)) * 0.5f,
                                         (at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1)) * 0.25f,
                                         (at(0, -1) + at(-1, 1) + at(1, 1)) / 3.0f,
                                         (at(-1, -1) + at(1, -1) + at(0, 1)) / 3.0f};
    std::array<std::int64_t, 6> rounded{};
    std::ranges::transform(values, rounded.begin(),
                           [](float v) { return TruncateSaturating<std::int64_t>(std::round(v)); });
    return rounded;
  } else {
    const auto at = [&](std::int32_t dx, std::int32_t dy) {
      // Widened before adding, so a sum of four neighbours cannot overflow the element type.
      return std::int64_t{input[At(x + dx, y + dy, width)]};
    };
    return {at(0, 0),
            (at(-1, 0) + at(1, 0)) >> 1,
            (at(0, -1) + at(0, 1)) >> 1,
            (at(-1, -1) + at(1, -1) + at(-1, 1) + at(1, 1)) >> 2,
            (at(0, -1) + at(-1, 1) + at(1, 1)) / 3,
            (at(-1, -1) + at(1, -1) + at(0, 1)) / 3};
  }
}

template <class Out>
void ZeroRow(std::span<Out> plane, std::int32_t width, std::int32_t y) {
  std::fill_n(plane.begin() + static_cast<std::ptrdiff_t>(At(0, y, width)), width, Out{});
}

template <class Out>
void ZeroColumn(std::span<Out> plane, std::int32_t width, std::int32_t height, std::int32_t x) {
  for (std::int32_t y = 0; y < height; ++y) plane[At(x, y, width)] = Out{};
}

}  // namespace

void TColorAlg::SetPhases(std::int32_t columnPhase, std::int32_t rowPhase) {
  // Any integers will do, negative ones included, because ColumnPhase and RowPhase reduce them on
  // use.
  columnPhase_ = columnPhase;
  rowPhase_ = rowPhase;
}

void TColorAlg::SetDarkRegion(std::int32_t firstColumn, std::int32_t firstRow,
                              std::int32_t endColumn, std::int32_t endRow) {
  dark_ = {firstColumn, firstRow, endColumn, endRow};
}

std::int32_t TColorAlg::ColumnPhase(std::int32_t x) const {
  // A C++ remainder takes the sign of the dividend, hence the second step: phase -3 at x = 0 gives
  // -1, then 1. The 64-bit sum cannot overflow.
  return static_cast<std::int32_t>(((std::int64_t{columnPhase_} + x) % 2 + 2) % 2);
}

std::int32_t TColorAlg::RowPhase(std::int32_t y) const {
  // The same over four rows: phase -1 at y = 0 gives 3. The result indexes the phase tables, so it
  // has to lie in 0..3.
  return static_cast<std::int32_t>(((std::int64_t{rowPhase_} + y) % 4 + 4) % 4);
}

// The region clipped to the image; a sum over one pixel or none is its own
// mean.
template <class In>
std::int64_t TColorAlg::DarkMean(std::int32_t width, std::int32_t height,
                                 std::span<const In> input) const {
  // The end column and row are exclusive. Clipping keeps the reads inside the image; a region that
  // is reversed or wholly outside runs no loop and gives 0.
  const std::int32_t firstColumn = std::max(dark_.FirstColumn, 0);
  const std::int32_t endColumn = std::min(dark_.EndColumn, width);
  const std::int32_t firstRow = std::max(dark_.FirstRow, 0);
  const std::int32_t endRow = std::min(dark_.EndRow, height);
  std::int64_t sum = 0;
  std::int64_t count = 0;
  for (std::int32_t y = firstRow; y < endRow; ++y) {
    for (std::int32_t x = firstColumn; x < endColumn; ++x, ++count) {
      const In value = input[At(x, y, width)];
      if constexpr (std::is_same_v<In, float>) {
        // Rounded after each pixel and not once at the end, so small fractions can vanish: three
        // values of 0.4 sum to 0.
        sum = TruncateSaturating<std::int64_t>(std::round(static_cast<double>(sum) + value));
      } else {
        sum += value;
      }
    }
  }
  // The division truncates, so 10 and 11 average to 10; the count test also avoids dividing by
  // zero.
  return count > 1 ? sum / count : sum;
}

template <class In, class Out>
bool TColorAlg::Run2x2(std::int32_t width, std::int32_t height, std::span<const In> input,
                       std::span<Out> red, std::span<Out> green, std::span<Out> blue,
                       bool dark) const {
  const std::array<std::size_t, 3> sizes = {red.size(), green.size(), blue.size()};
  if (!Fits(width, height, input, sizes)) return false;
  // Taken once from the raw input and subtracted from all three colours of each computed pixel; 0
  // leaves them unchanged.
  const std::int64_t mean = dark ? DarkMean(width, height, input) : 0;
  // A cell reaches one pixel right and one down, so both loops stop before the last row and
  // column.
  for (std::int32_t y = 0; y + 1 < height; ++y) {
    for (std::int32_t x = 0; x + 1 < width; ++x) {
      const auto& cell = kCellSamples[static_cast<std::size_t>(RowPhase(y))]
                                     [static_cast<std::size_t>(ColumnPhase(x))];
      const auto sample = [&](std::size_t k) {
        return input[At(x + cell[k].column, y + cell[k].row, width)];
      };
      const std::size_t i = At(x, y, width);
      // Float samples keep their fractions on this path, although the dark mean is a whole number.
      if constexpr (std::is_same_v<In, float>) {
        StoreColour(
            i, FloatColour({sample(0), sample(1), sample(2), sample(3)}, static_cast<float>(mean)),
            red, green, blue);
      } else {
        StoreColour(i, IntegerColour({sample(0), sample(1), sample(2), sample(3)}, mean), red,
                    green, blue);
      }
    }
  }
  // The last row and column have no full cell and would otherwise keep whatever the caller's
  // planes held. An image one pixel wide or high thus becomes all zero. The guards prevent a row
  // or column index of -1.
  for (std::span<Out> plane : {red, green, blue}) {
    if (height > 0) ZeroRow(plane, width, height - 1);
    if (width > 0) ZeroColumn(plane, width, height, width - 1);
  }
  return true;
}

template <class In, class Out>
bool TColorAlg::Run3x3(std::int32_t width, std::int32_t height, std::span<const In> input,
                       std::span<Out> red, std::span<Out> green, std::span<Out> blue,
                       bool dark) const {
  const std::array<std::size_t, 3> sizes = {red.size(), green.size(), blue.size()};
  if (!Fits(width, height, input, sizes)) return false;
  const std::int64_t mean = dark ? DarkMean(width, height, input) : 0;
  // Neighbourhood reads one pixel in every direction, so just the interior is computed; an image
  // with a side of 1 or 2 comes out all zero.
  for (std::int32_t y = 1; y + 1 < height; ++y) {
    for (std::int32_t x = 1; x + 1 < width; ++x) {
      // Names the neighbourhood value that stands for each sample. At row phase 1 and column phase
      // 0 the pixel itself is d and its horizontal neighbours are b; the rows above and below are
      // shifted against each other by one column, so a and c each come from a mean of three.
      const auto& pick = kNeighbourSamples[static_cast<std::size_t>(RowPhase(y))]
                                          [static_cast<std::size_t>(ColumnPhase(x))];
      const std::array<std::int64_t, 6> around = Neighbourhood(input, width, x, y);
      StoreColour(
          At(x, y, width),
          IntegerColour({around[pick[0]], around[pick[1]], around[pick[2]], around[pick[3]]}, mean),
          red, green, blue);
    }
  }
  for (std::span<Out> plane : {red, green, blue}) {
    if (height > 0) {
      ZeroRow(plane, width, 0);
      ZeroRow(plane, width, height - 1);
    }
    if (width > 0) {
      ZeroColumn(plane, width, height, 0);
      ZeroColumn(plane, width, height, width - 1);
    }
  }
  return true;
}

bool TColorAlg::Reconstruct2x2(std::int32_t width, std::int32_t height, Input16 input, Plane16 red,
                               Plane16 green, Plane16 blue) const {
  return Run2x2(width, height, input, red, green, blue, false);
}

bool TColorAlg::Reconstruct2x2DarkCorrected(std::int32_t width, std::int32_t height, Input16 input,
                                            Plane16 red, Plane16 green, Plane16 blue) const {
  return Run2x2(width, height, input, red, green, blue, true);
}

bool TColorAlg::Reconstruct3x3(std::int32_t width, std::int32_t height, Input16 input, Plane16 red,
                               Plane16 green, Plane16 blue) const {
  return Run3x3(width, height, input, red, green, blue, false);
}

bool TColorAlg::Reconstruct3x3DarkCorrected(std::int32_t width, std::int32_t height, Input16 input,
                                            Plane16 red, Plane16 green, Plane16 blue) const {
  return Run3x3(width, height, input, red, green, blue, true);
}

bool TColorAlg::Reconstruct(std::int32_t algorithm, std::int32_t width, std::int32_t height,
                            Input16 input, Plane16 red, Plane16 green, Plane16 blue) const {
  // Serves 16-bit images. An unknown number returns false and leaves the planes untouched, the
  // same answer as for sizes that do not fit.
  switch (algorithm) {
    case k2x2:
      return Reconstruct2x2(width, height, input, red, green, blue);
    case k2x2DarkCorrected:
      return Reconstruct2x2DarkCorrected(width, height, input, red, green, blue);
    case k3x3:
      return Reconstruct3x3(width, height, input, red, green, blue);
    case k3x3DarkCorrected:
      return Reconstruct3x3DarkCorrected(width, height, input, red, green, blue);
    default:
      return false;
  }
}

bool TColorAlg::Reconstruct2x2Float(std::int32_t width, std::int32_t height, InputF input,
                                    PlaneF red, PlaneF green, PlaneF blue) const {
  // Results keep their fractions, as Run2x2 combines float samples directly.
  return Run2x2(width, height, input, red, green, blue, false);
}

bool TColorAlg::Reconstruct2x2DarkCorrectedFloat(std::int32_t width, std::int32_t height,
                                                 InputF input, PlaneF red, PlaneF green,
                                                 PlaneF blue) const {
  return Run2x2(width, height, input, red, green, blue, true);
}

bool TColorAlg::Reconstruct3x3Float(std::int32_t width, std::int32_t height, InputF input,
                                    PlaneF red, PlaneF green, PlaneF blue) const {
  // Results are whole numbers stored as floats, because Neighbourhood rounds its means before they
  // are combined.
  return Run3x3(width, height, input, red, green, blue, false);
}

bool TColorAlg::Reconstruct3x3DarkCorrectedFloat(std::int32_t width, std::int32_t height,
                                                 InputF input, PlaneF red, PlaneF green,
                                                 PlaneF blue) const {
  return Run3x3(width, height, input, red, green, blue, true);
}

}  // namespace tarvo
