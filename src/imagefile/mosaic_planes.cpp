// The plane operations of TColorAlg: separating a mosaic image into its four
// colours and filling each colour in from the neighbours.
#include <algorithm>

#include "imagefile/color_reconstruction.h"

namespace tarvo {

namespace {

constexpr std::size_t kPlanes = 4;

// Values lie row by row. Both factors are widened first, so the product is not formed in
// std::int32_t. At(0, height, width) is the number of pixels.
std::size_t At(std::int32_t x, std::int32_t y, std::int32_t width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
         static_cast<std::size_t>(x);
}

// Negative sizes are refused before the casts, which would turn them into huge counts. Longer
// buffers are accepted, and the callers leave their surplus untouched.
template <class Plane>
bool Fits(std::int32_t width, std::int32_t height, std::size_t inputSize,
          const std::array<Plane, kPlanes>& planes) {
  if (width < 0 || height < 0) return false;
  const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return inputSize >= count &&
         std::ranges::all_of(planes, [count](const Plane& plane) { return plane.size() >= count; });
}

}  // namespace

// Rows of phase 0 and 2 hold planes 1 and 3, in opposite column order; the other rows hold planes
// 0 and 2.
std::size_t TColorAlg::PlaneOf(std::int32_t x, std::int32_t y) const {
  const bool firstColumn = ColumnPhase(x) == 0;
  switch (RowPhase(y)) {
    case 0:
      return firstColumn ? 1 : 3;
    case 2:
      return firstColumn ? 3 : 1;
    default:
      return firstColumn ? 0 : 2;
  }
}

bool TColorAlg::SplitMosaicPlanes(std::int32_t width, std::int32_t height,
                                  std::span<const std::int32_t> input,
                                  const std::array<std::span<std::int32_t>, 4>& planes) const {
  if (!Fits(width, height, input.size(), planes)) return false;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t own = PlaneOf(x, y);
      for (std::size_t k = 0; k < kPlanes; ++k) {
        // Each plane is written at every pixel, so no old contents remain there and the four
        // planes add up to the input.
        planes[k][At(x, y, width)] = k == own ? input[At(x, y, width)] : 0;
      }
    }
  }
  return true;
}

bool TColorAlg::InterpolateMosaicPlanes(std::int32_t width, std::int32_t height,
                                        std::span<const std::int32_t> input,
                                        const std::array<std::span<float>, 4>& planes) const {
  if (!Fits(width, height, input.size(), planes)) return false;
  // The loops below skip the outermost rows and columns, where a neighbour would lie outside the
  // image, so this is what sets them to 0. An image under 3 pixels wide or high ends up all 0.
  for (const std::span<float>& plane : planes) {
    std::fill_n(plane.begin(), At(0, height, width), 0.0f);
  }
  for (std::int32_t y = 1; y + 1 < height; ++y) {
    for (std::int32_t x = 1; x + 1 < width; ++x) {
      std::array<double, kPlanes> sum{};
      std::array<int, kPlanes> count{};
      for (std::int32_t dy = -1; dy <= 1; ++dy) {
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const std::size_t k = PlaneOf(x + dx, y + dy);
          sum[k] += input[At(x + dx, y + dy, width)];
          ++count[k];
        }
      }
      const std::size_t own = PlaneOf(x, y);
      for (std::size_t k = 0; k < kPlanes; ++k) {
        // The pixel's own plane keeps the input value unchanged. Another plane takes the mean of
        // the neighbours that belong to it, so 10 and 13 give 11.5, or 0 when there are none.
        const double value = k == own       ? input[At(x, y, width)]
                             : count[k] > 0 ? sum[k] / count[k]
                                            : 0.0;
        planes[k][At(x, y, width)] = static_cast<float>(value);
      }
    }
  }
  return true;
}

}  // namespace tarvo
