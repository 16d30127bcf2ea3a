// The merge of spectral orders: several spectra, each with its own cubic
// pixel-to-axis calibration, resampled onto one evenly spaced axis and added
// where they overlap.
#pragma once

#include <cstdint>
#include <span>

#include "tarvo.h"

namespace tarvo {

struct MergeAxis {
  float Start = 0.0f;  // the axis value of output point 0
  float Step = 0.0f;   // between output points
};

enum class MergeMethod : std::int32_t { kSpline = 0, kLinear = 1 };

// Merges `orders` spectra laid one after the other in `data` (data.size() /
// orders points each) into output.size() points. Point k of order o lies at
// the axis value c0 + c1 p + c2 p^2 + c3 p^3 of its four coefficients
// coefficients[4o..4o+3], with p = hBin k + 1. The axis runs from order 0's
// first point to the last order's last point; each output point is the sum,
// truncated to integers, of every order whose range holds it, interpolated by
// a spline (method 0) or a straight line (any other method). Calibrations are
// expected to increase.
//
// Refusals, by argument position in the export (data, orders, size, output
// points, coefficients, method, horizontal binning): ST_ARG2_INVALID for no
// order; ST_ARG3_INVALID for fewer than 4 points per order (2 for straight
// lines) or `data` holding fewer than that; ST_ARG4_INVALID for fewer than 2
// output points; ST_ARG5_INVALID for fewer than 4 coefficients per order or, with
// splines, an order whose axis values do not increase; ST_ARG7_INVALID for a
// binning below 1. On success `axis` receives the start and step.
TarvoStatus Merge(std::span<const std::int32_t> data, std::int32_t orders,
                  std::span<const float> coefficients, std::int32_t method, std::int32_t hBin,
                  std::span<std::int32_t> output, MergeAxis& axis);

}  // namespace tarvo
