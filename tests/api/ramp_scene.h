// What a camera looking at the simulator's ramp scene returns, worked out the
// way a user checks it by hand: image pixel (x, y) (from 1, row 1 at the bottom)
// collects (x + 3y + 7k) mod 251 in exposure k (from 1 in each acquisition),
// and a binned pixel holds the sum of the pixels and exposures it covers.
// Nothing here is shared with the library or the simulator.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvo::test {

inline std::int64_t RampCharge(std::int64_t x, std::int64_t y, std::int64_t k) {
  return (x + 3 * y + 7 * k) % 251;
}

// A rectangle as the caller set it up: columns left..right, rows bottom..top,
// summed in bins of hbin columns and vbin rows. Partial bins are not read.
struct RampArea {
  std::int32_t left;
  std::int32_t right;
  std::int32_t bottom;
  std::int32_t top;
  std::int32_t hbin = 1;
  std::int32_t vbin = 1;

  std::int32_t Columns() const { return (right - left + 1) / hbin; }
  std::int32_t Rows() const { return (top - bottom + 1) / vbin; }
  std::int32_t Pixels() const { return Columns() * Rows(); }
};

// The binned pixel (column i, row j, from 0) of `area` over exposures
// firstExposure..lastExposure.
inline std::int64_t RampPixel(const RampArea& area, std::int32_t i, std::int32_t j,
                              std::int32_t firstExposure, std::int32_t lastExposure) {
  std::int64_t sum = 0;
  for (std::int32_t k = firstExposure; k <= lastExposure; ++k) {
    for (std::int32_t y = area.bottom + j * area.vbin; y < area.bottom + (j + 1) * area.vbin; ++y) {
      for (std::int32_t x = area.left + i * area.hbin; x < area.left + (i + 1) * area.hbin; ++x) {
        sum += RampCharge(x, y, k);
      }
    }
  }
  return sum;
}

// One image read out as `areas` (bottom area first; in each, rows from the
// bottom, each row left to right), over exposures first..last.
inline std::vector<std::int64_t> RampImage(const std::vector<RampArea>& areas,
                                           std::int32_t firstExposure, std::int32_t lastExposure) {
  std::vector<std::int64_t> image;
  for (const RampArea& area : areas) {
    for (std::int32_t j = 0; j < area.Rows(); ++j) {
      for (std::int32_t i = 0; i < area.Columns(); ++i) {
        image.push_back(RampPixel(area, i, j, firstExposure, lastExposure));
      }
    }
  }
  return image;
}

inline std::int32_t PixelsOf(const std::vector<RampArea>& areas) {
  std::int32_t pixels = 0;
  for (const RampArea& area : areas) pixels += area.Pixels();
  return pixels;
}

}  // namespace tarvo::test
