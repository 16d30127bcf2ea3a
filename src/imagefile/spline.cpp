/*
 * Fits a cubic spline through strictly increasing knots and evaluates it. SplineSetup checks the
 * knots, then runs four steps that reuse b, c and d as workspace, so each step relies on what the
 * one before left there and their order is fixed. The two evaluators differ only beyond the last
 * knot.
 */
#include "imagefile/spline.h"

#include <algorithm>

namespace tarvo {

namespace {

bool StrictlyIncreasing(std::span<const float> x) {
  for (std::size_t i = 1; i < x.size(); ++i) {
    // Negating the comparison also rejects a NaN knot, for which a plain x[i] <= x[i - 1] would be
    // false.
    if (!(x[i] > x[i - 1])) return false;
  }
  return true;
}

// Step 1: the knot spacings in d, the diagonal in b, and in c the differences
// of successive divided differences.
void SetUpSystem(std::span<const float> x, std::span<const float> y, SplineCoefficients& s) {
  const std::size_t n = x.size();
  s.d[0] = x[1] - x[0];
  s.c[1] = (y[1] - y[0]) / s.d[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    s.d[i] = x[i + 1] - x[i];
    s.b[i] = 2.0f * (s.d[i - 1] + s.d[i]);
    s.c[i + 1] = (y[i + 1] - y[i]) / s.d[i];
    // c[i + 1] has just received the next slope, so c[i] can now turn from a slope into a
    // difference. For x = 0, 1, 2, 3 and y = 0, 1, 8, 27 the slopes 1, 7, 19 leave c[1] = 6 and
    // c[2] = 12.
    s.c[i] = s.c[i + 1] - s.c[i];
  }
}

// Step 2: the end conditions, matching the third derivative of the cubic
// through the four points at each end.
void SetEndConditions(std::span<const float> x, SplineCoefficients& s) {
  const std::size_t n = x.size();
  s.b[0] = -s.d[0];
  s.b[n - 1] = -s.d[n - 2];
  s.c[0] = s.c[2] / (x[3] - x[1]) - s.c[1] / (x[2] - x[0]);
  s.c[n - 1] = s.c[n - 2] / (x[n - 1] - x[n - 3]) - s.c[n - 3] / (x[n - 2] - x[n - 4]);
  s.c[0] = s.c[0] * s.d[0] * s.d[0] / (x[3] - x[0]);
  s.c[n - 1] = -s.c[n - 1] * s.d[n - 2] * s.d[n - 2] / (x[n - 1] - x[n - 4]);
}

// Step 3: the tridiagonal system, by forward elimination and back substitution.
void SolveSystem(std::size_t n, SplineCoefficients& s) {
  for (std::size_t i = 1; i < n; ++i) {
    const float t = s.d[i - 1] / s.b[i - 1];
    s.b[i] -= t * s.d[i - 1];
    s.c[i] -= t * s.c[i - 1];
  }
  s.c[n - 1] /= s.b[n - 1];
  // Runs from i = n - 2 down to 0. For the cubes above, c ends as 0, 1, 2, 3: a sixth of the
  // second derivative at each knot.
  for (std::size_t i = n - 1; i-- > 0;) s.c[i] = (s.c[i] - s.d[i] * s.c[i + 1]) / s.b[i];
}

// Step 4: the polynomial coefficients of each piece.
void ComputeCoefficients(std::span<const float> y, std::size_t n, SplineCoefficients& s) {
  // The last knot's slope comes first, because the loop below overwrites the spacing d[n - 2] and
  // rescales c[n - 2].
  s.b[n - 1] = (y[n - 1] - y[n - 2]) / s.d[n - 2] + s.d[n - 2] * (s.c[n - 2] + 2.0f * s.c[n - 1]);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    s.b[i] = (y[i + 1] - y[i]) / s.d[i] - s.d[i] * (s.c[i + 1] + 2.0f * s.c[i]);
    s.d[i] = (s.c[i + 1] - s.c[i]) / s.d[i];
    // Tripled last, since b[i] and d[i] are built from the unscaled value.
    s.c[i] = 3.0f * s.c[i];
  }
  s.c[n - 1] = 3.0f * s.c[n - 1];
  s.d[n - 1] = s.d[n - 2];
}

float EvaluatePiece(std::size_t j, float u, std::span<const float> x, std::span<const float> y,
                    const SplineCoefficients& s) {
  const float t = u - x[j];
  return y[j] + t * (s.b[j] + t * (s.c[j] + t * s.d[j]));
}

std::size_t KnotCount(std::span<const float> x, std::span<const float> y,
                      const SplineCoefficients& s) {
  return std::min({x.size(), y.size(), s.b.size(), s.c.size(), s.d.size()});
}

// The first i >= 1 with x[i] >= u, or n when there is none.
std::size_t FirstKnotAtOrAbove(float u, std::span<const float> x, std::size_t n) {
  std::size_t i = 1;
  while (i < n && x[i] < u) ++i;
  return i;
}

}  // namespace

bool SplineSetup(std::span<const float> x, std::span<const float> y, SplineCoefficients& spline) {
  const std::size_t n = x.size();
  // The end conditions index x[3] and x[n - 4], hence four knots. A refusal leaves the caller's
  // coefficients untouched.
  if (n < 4 || y.size() < n || !StrictlyIncreasing(x)) return false;
  spline.b.assign(n, 0.0f);
  spline.c.assign(n, 0.0f);
  spline.d.assign(n, 0.0f);
  SetUpSystem(x, y, spline);
  SetEndConditions(x, spline);
  SolveSystem(n, spline);
  ComputeCoefficients(y, n, spline);
  return true;
}

float SplineEvaluate(float u, std::span<const float> x, std::span<const float> y,
                     const SplineCoefficients& spline) {
  const std::size_t n = KnotCount(x, y, spline);
  if (n < 2) return n == 1 ? y[0] : 0.0f;
  // With knots 1, 2, 3, 4 and u = 5 the search gives 4, clamped to 3, so the piece that starts at
  // knot 3 is extended with t = 2.
  const std::size_t i = std::min(FirstKnotAtOrAbove(u, x, n), n - 1);
  return EvaluatePiece(i - 1, u, x, y, spline);
}

float MergeSplineEvaluate(float u, std::span<const float> x, std::span<const float> y,
                          const SplineCoefficients& spline) {
  const std::size_t n = KnotCount(x, y, spline);
  if (n < 2) return n == 1 ? y[0] : 0.0f;
  // Without the clamp the same u selects the coefficients stored for the last knot, with t = 1.
  return EvaluatePiece(FirstKnotAtOrAbove(u, x, n) - 1, u, x, y, spline);
}

}  // namespace tarvo
