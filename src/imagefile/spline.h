// The cubic spline of the spike filter and the spectra merge, in the form of
// Forsythe, Malcolm and Moler: for knots x[0..n-1] and values y[0..n-1],
// coefficients b, c, d such that between x[i] and x[i+1] the curve is
// y[i] + t (b[i] + t (c[i] + t d[i])) with t = u - x[i]. Its end conditions
// give each end the third derivative of the cubic through the four points
// there, so four points of a cubic give that cubic. All in single precision.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tarvo {

struct SplineCoefficients {
  std::vector<float> b;
  std::vector<float> c;
  std::vector<float> d;
};

// Fits the spline to the first n = x.size() knots (y at least as long).
// Nothing (false) for fewer than four knots or knots that do not strictly
// increase, which would divide by zero.
bool SplineSetup(std::span<const float> x, std::span<const float> y, SplineCoefficients& spline);

// The spline at u, using the piece that ends at the first knot at or above u
// (the first piece for u at or below x[1]; the last piece beyond the last knot).
float SplineEvaluate(float u, std::span<const float> x, std::span<const float> y,
                     const SplineCoefficients& spline);

// As SplineEvaluate, except that beyond the last knot the cubic that starts at
// the last knot is used.
float MergeSplineEvaluate(float u, std::span<const float> x, std::span<const float> y,
                          const SplineCoefficients& spline);

}  // namespace tarvo
