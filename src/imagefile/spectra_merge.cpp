/*
 * Resamples several calibrated spectra onto one even axis and adds them up. Merge first checks its
 * arguments, then builds an Order for each spectrum, with spline coefficients if asked, and only
 * then fills the output point by point. Since every refusal comes before that last loop, a failed
 * call leaves `output` and `axis` as they were.
 */
#include "imagefile/spectra_merge.h"

#include <algorithm>
#include <vector>

#include "imagefile/saturating_cast.h"
#include "imagefile/spline.h"

namespace tarvo {

namespace {

constexpr std::size_t kCoefficientsPerOrder = 4;

// One order: its axis values, its data and, for splines, its coefficients.
struct Order {
  std::vector<float> x;
  std::vector<float> y;
  SplineCoefficients spline;

  // Both ends count, so a value where one order ends and the next begins gets a share from both.
  // An order whose axis values run downwards holds nothing.
  bool Holds(float value) const { return x.front() <= value && value <= x.back(); }
};

float AxisValue(std::span<const float> c, float p) {
  return c[0] + c[1] * p + c[2] * p * p + c[3] * p * p * p;
}

Order MakeOrder(std::span<const std::int32_t> data, std::span<const float> c, std::size_t points,
                std::int32_t hBin) {
  Order order;
  for (std::size_t k = 0; k < points; ++k) {
    order.x.push_back(AxisValue(c, static_cast<float>(static_cast<std::int64_t>(hBin) * k + 1)));
    order.y.push_back(static_cast<float>(data[k]));
  }
  return order;
}

// Between the first point above `value` (at most the last) and the one before.
float Linear(const Order& order, float value) {
  // The search skips the first point and stops at the last, so k - 1 and k are valid indices given
  // two points or more. With x = 1 2 3, y = 10 20 40 and value 2.5, k is 2 and the result 20 + 0.5
  // * 20 / 1 = 30.
  const auto above =
      std::find_if(order.x.begin() + 1, order.x.end() - 1, [value](float x) { return x > value; });
  const auto k = static_cast<std::size_t>(above - order.x.begin());
  const float run = order.x[k] - order.x[k - 1];
  if (run == 0.0f) return order.y[k];
  return order.y[k - 1] + (value - order.x[k - 1]) * (order.y[k] - order.y[k - 1]) / run;
}

}  // namespace

TarvoStatus Merge(std::span<const std::int32_t> data, std::int32_t orders,
                  std::span<const float> coefficients, std::int32_t method, std::int32_t hBin,
                  std::span<std::int32_t> output, MergeAxis& axis) {
  const bool splines = method == static_cast<std::int32_t>(MergeMethod::kSpline);
  if (orders < 1) return ST_ARG2_INVALID;
  // Divides only after `orders` is known to be positive. A remainder is left unused: 14 values in
  // 3 orders give 4 points each.
  const std::size_t points = data.size() / static_cast<std::size_t>(orders);
  if (points < (splines ? 4u : 2u)) return ST_ARG3_INVALID;
  if (output.size() < 2) return ST_ARG4_INVALID;
  if (coefficients.size() < kCoefficientsPerOrder * static_cast<std::size_t>(orders)) {
    return ST_ARG5_INVALID;
  }
  if (hBin < 1) return ST_ARG7_INVALID;

  std::vector<Order> spectra;
  for (std::size_t o = 0; o < static_cast<std::size_t>(orders); ++o) {
    spectra.push_back(MakeOrder(
        data.subspan(o * points, points),
        coefficients.subspan(o * kCoefficientsPerOrder, kCoefficientsPerOrder), points, hBin));
    if (splines && !SplineSetup(spectra.back().x, spectra.back().y, spectra.back().spline)) {
      return ST_ARG5_INVALID;
    }
  }

  const float start = spectra.front().x.front();
  const float end = spectra.back().x.back();
  const float step = (end - start) / static_cast<float>(output.size() - 1);
  for (std::size_t i = 0; i < output.size(); ++i) {
    // From the index, so that rounding cannot carry the last point past the end.
    float value = i + 1 == output.size() ? end : start + static_cast<float>(i) * step;
    // Inner points can round past the end too, and the last order would then no longer hold them.
    // A falling axis is limited from below.
    value = step >= 0.0f ? std::min(value, end) : std::max(value, end);
    std::int64_t sum = 0;
    for (const Order& order : spectra) {
      if (!order.Holds(value)) continue;
      const float merged = splines ? MergeSplineEvaluate(value, order.x, order.y, order.spline)
                                   : Linear(order, value);
      // Each order is truncated before adding, so 1.7 and 1.7 give 2, not 3. The 64-bit sum is
      // brought back into range only at the end; a point that no order holds gets 0.
      sum += TruncateSaturating<std::int32_t>(merged);
    }
    output[i] = ClampTo<std::int32_t>(sum);
  }
  axis = {start, step};
  return ST_SUCCESS;
}

}  // namespace tarvo
