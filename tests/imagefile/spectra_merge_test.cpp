/*
 * Checks how spectral orders, stored one after another in a flat array, are merged onto one evenly
 * spaced axis. Each order brings four calibration coefficients that turn its point numbers,
 * counted from 1, into axis positions. The output length given by the caller sets the number of
 * axis points, and the start and step come back in a MergeAxis.
 */
#include "imagefile/spectra_merge.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvo {
namespace {

using Counts = std::vector<std::int32_t>;
constexpr std::int32_t kSpline = 0;
constexpr std::int32_t kLinear = 1;

TEST(SpectraMergeTest, OverlappingOrdersAddAtEachAxisPoint) {
  const Counts data = {10, 20, 30, 40, 5, 6, 7, 8};
  const std::vector<float> sameAxis = {0, 1, 0, 0, 0, 1, 0, 0};
  Counts output(4);
  MergeAxis axis;
  ASSERT_EQ(Merge(data, 2, sameAxis, kLinear, 1, output, axis), ST_SUCCESS);
  EXPECT_EQ(output, (Counts{15, 26, 37, 48}));
  EXPECT_FLOAT_EQ(axis.Start, 1.0f);
  EXPECT_FLOAT_EQ(axis.Step, 1.0f);
}

TEST(SpectraMergeTest, BinnedOrdersLeaveTheGapBetweenThemEmpty) {
  // Binning 2: points at p = 1, 3, 5, 7; the second order is shifted by 10.
  const Counts data = {1, 2, 3, 4, 5, 6, 7, 8};
  // The orders lie at 1, 3, 5, 7 and 11, 13, 15, 17. Nine points from 1 to 17 give a step of 16 /
  // 8 = 2, so the fifth falls on 9, between the orders, and stays 0.
  const std::vector<float> axes = {0, 1, 0, 0, 10, 1, 0, 0};
  Counts output(9);
  MergeAxis axis;
  ASSERT_EQ(Merge(data, 2, axes, kLinear, 2, output, axis), ST_SUCCESS);
  EXPECT_EQ(output, (Counts{1, 2, 3, 4, 0, 5, 6, 7, 8}));
  EXPECT_FLOAT_EQ(axis.Step, 2.0f);
}

TEST(SpectraMergeTest, SplineThroughAStraightSpectrumIsTheLine) {
  const Counts data = {10, 20, 30, 40, 50};
  const std::vector<float> axis1 = {0, 1, 0, 0};
  Counts output(9);
  MergeAxis axis;
  ASSERT_EQ(Merge(data, 1, axis1, kSpline, 1, output, axis), ST_SUCCESS);
  EXPECT_EQ(output, (Counts{10, 15, 20, 25, 30, 35, 40, 45, 50}));
  // Five points span 1..5, and nine outputs divide that into eight steps of 4 / 8 = 0.5.
  EXPECT_FLOAT_EQ(axis.Step, 0.5f);
}

TEST(SpectraMergeTest, LastPointLiesExactlyAtTheEndOfTheAxis) {
  // Adding the step six times in single precision would pass 0.4.
  const Counts data = {10, 20, 30, 40};
  const std::vector<float> tenths = {0, 0.1f, 0, 0};
  Counts output(7);
  MergeAxis axis;
  ASSERT_EQ(Merge(data, 1, tenths, kLinear, 1, output, axis), ST_SUCCESS);
  EXPECT_EQ(output.front(), 10);
  // A last position past 0.4 would lie outside the order, where the merge has no data to give.
  EXPECT_EQ(output.back(), 40);
}

// The codes do not follow the parameter order of this call: ST_ARG3_INVALID answers for the data
// length, ST_ARG4_INVALID for the output length, ST_ARG5_INVALID for the coefficients and
// ST_ARG7_INVALID for the binning.
TEST(SpectraMergeTest, TooFewOrdersOrPointsAreRefusedByPosition) {
  const Counts eight = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<float> two = {0, 1, 0, 0, 0, 1, 0, 0};
  Counts four(4);
  Counts one(1);
  MergeAxis axis;
  EXPECT_EQ(Merge(eight, 0, two, kLinear, 1, four, axis), ST_ARG2_INVALID);
  EXPECT_EQ(Merge(Counts(7, 1), 2, two, kSpline, 1, four, axis), ST_ARG3_INVALID);
  EXPECT_EQ(Merge(Counts(3, 1), 2, two, kLinear, 1, four, axis), ST_ARG3_INVALID);
  EXPECT_EQ(Merge(eight, 2, two, kLinear, 1, one, axis), ST_ARG4_INVALID);
  EXPECT_EQ(Merge(eight, 2, std::vector<float>{0, 1, 0, 0}, kLinear, 1, four, axis),
            ST_ARG5_INVALID);
  EXPECT_EQ(Merge(eight, 2, std::vector<float>(8, 0.0f), kSpline, 1, four, axis),
            ST_ARG5_INVALID);  // a flat calibration: every knot coincides
  EXPECT_EQ(Merge(eight, 2, two, kLinear, 0, four, axis), ST_ARG7_INVALID);
}

}  // namespace
}  // namespace tarvo
