#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "imagefile/accumulation_filter.h"
#include "imagefile/filter_settings.h"
#include "imagefile/peak_width.h"
#include "imagefile/spike_filter.h"
#include "imagefile/spline.h"

namespace tarvo {
namespace {

using Pixels = std::vector<std::int32_t>;

// One row of `width` pixels, as a full-vertical-binning spectrum.
SpikeFilterLayout Spectrum(std::int32_t width) { return {1, false, {{1, 256, width, 1, 256, 1}}}; }

TEST(FilterSettingsTest, FirstInvalidParameterIsReportedByPosition) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::int32_t p1;
    float p2;
    std::int32_t p3;
    float p4;
    std::int32_t p5;
    std::int32_t p6;
    TarvoStatus status;
  };
  for (const Case& c : {Case{0, 2.25f, 5, 1.5f, 10, 200, ST_ARG1_INVALID},
                        Case{3, -1.0f, 5, 1.5f, 10, 200, ST_ARG2_INVALID},
                        Case{3, nan, 5, 1.5f, 10, 200, ST_ARG2_INVALID},
                        Case{3, 2.25f, 101, 1.5f, 10, 200, ST_ARG3_INVALID},
                        Case{3, 2.25f, 5, -0.5f, 10, 200, ST_ARG4_INVALID},
                        Case{3, 2.25f, 5, 1.5f, 101, 200, ST_ARG5_INVALID},
                        Case{101, 2.25f, 5, 1.5f, 0, -1, ST_ARG1_INVALID},
                        Case{3, 2.25f, 5, 1.5f, 10, -1, ST_ARG6_INVALID}}) {
    FilterSettings filter;
    EXPECT_EQ(filter.SetParameters(c.p1, c.p2, c.p3, c.p4, c.p5, c.p6), c.status);
    EXPECT_EQ(filter.ReplaceWidth, 3);  // nothing stored
  }
  FilterSettings filter;
  EXPECT_EQ(filter.SetParameters(100, 0.0f, 1, 0.0f, 100, 0), ST_SUCCESS);
  EXPECT_EQ(filter.ReplaceWidth, 100);
  EXPECT_EQ(filter.BaselineWindow, 100);
  EXPECT_EQ(filter.SetMode(3), ST_ARG1_INVALID);
  EXPECT_EQ(filter.SetMode(2), ST_SUCCESS);
  EXPECT_EQ(filter.Mode, FilterMode::kAccumulation);
}

TEST(SplineTest, FourPointsOfACubicGiveThatCubic) {
  // f(x) = 1 + 2x - x^2 + x^3 / 2 at x = 0, 1, 3, 4.
  const std::vector<float> x = {0.0f, 1.0f, 3.0f, 4.0f};
  const std::vector<float> y = {1.0f, 2.5f, 11.5f, 25.0f};
  SplineCoefficients spline;
  ASSERT_TRUE(SplineSetup(x, y, spline));
  EXPECT_NEAR(SplineEvaluate(2.0f, x, y, spline), 5.0f, 1e-4f);
  EXPECT_NEAR(SplineEvaluate(3.5f, x, y, spline), 17.1875f, 1e-4f);
  EXPECT_NEAR(SplineEvaluate(0.5f, x, y, spline), 1.8125f, 1e-4f);

  const std::vector<float> coinciding = {0.0f, 1.0f, 1.0f, 2.0f};
  EXPECT_FALSE(SplineSetup(coinciding, y, spline));
  EXPECT_FALSE(SplineSetup(std::vector<float>{0, 1, 2}, y, spline));
}

TEST(PeakWidthTest, HalfWidthIsMeasuredAboveTheChord) {
  const Pixels line = {0, 0, 50, 150, 300, 400, 300, 150, 50, 0, 0};
  EXPECT_FLOAT_EQ(LineDeviation(line, 0, 10), 400.0f);
  // Half height 200 is crossed at 4 - 100/150 and 6 + 100/150.
  EXPECT_NEAR(PeakHalfWidth(line, 0.0f, 10.0f), 10.0f / 3.0f, 1e-5f);
  // On a slope of 10 per pixel, one point 70 above the chord.
  const Pixels spike = {10, 20, 100, 40, 50};
  EXPECT_FLOAT_EQ(LineDeviation(spike, 0, 4), 70.0f);
  EXPECT_FLOAT_EQ(PeakHalfWidth(spike, 4.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(PeakHalfWidth(spike, 1.0f, 2.0f), 0.0f);
}

TEST(SpikeFilterTest, NarrowSpikeOnASlopeIsBridgedByTheLine) {
  Pixels row(30);
  for (std::int32_t x = 0; x < 30; ++x) row[x] = 10 * x + 100;
  const Pixels expected = row;
  row[15] += 5000;
  SpikeFilter(row, Spectrum(30), FilterSettings{});
  EXPECT_EQ(row, expected);
}

TEST(SpikeFilterTest, BroadLineIsLeftAlone) {
  Pixels row(30, 100);
  const std::vector<std::int32_t> peak = {150, 250, 400, 500, 400, 250, 150};
  std::copy(peak.begin(), peak.end(), row.begin() + 10);
  const Pixels expected = row;
  SpikeFilter(row, Spectrum(30), FilterSettings{});
  EXPECT_EQ(row, expected);
}

TEST(SpikeFilterTest, EveryAreaAndFrameIsFilteredOnItsOwnRows) {
  // A track of one row, then touching tracks read as three rows of 4-row
  // bins; two frames of a kinetic series.
  const SpikeFilterLayout layout{2, false, {{1, 10, 20, 10, 1, 1}, {1, 40, 20, 29, 4, 1}}};
  Pixels data(2 * (20 + 60), 100);
  data[3] = 3000;                     // frame 1, first track, column 4
  data[80 + 20 + 2 * 20 + 8] = 3000;  // frame 2, last binned row of the second area
  SpikeFilter(data, layout, FilterSettings{});
  EXPECT_EQ(data, Pixels(160, 100));
}

TEST(SpikeFilterTest, ImageSpikeIsBridgedInItsRowAndTheRowsAround) {
  // A horizontal gradient, 12 x 7; a bridge through a straight row is the row.
  Pixels image(12 * 7);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = 10 * static_cast<std::int32_t>(i % 12) + 100;
  const Pixels expected = image;
  const SpikeFilterLayout layout{1, true, {{1, 7, 12, 1, 1, 1}}};
  for (std::int32_t width : {3, 1}) {  // 1: the spline's knots would coincide
    image[3 * 12 + 6] = 4000;
    FilterSettings filter;
    filter.ReplaceWidth = width;
    SpikeFilter(image, layout, filter);
    EXPECT_EQ(image, expected) << "replacement width " << width;
  }
}

TEST(SpikeFilterTest, PeakTestSeesTheImageAsItWasBeforeAnyBridge) {
  // 24 x 5 at 100. In row 2, column 10 is a spike by its ratio; its bridge
  // (7 wide) also covers the narrow peak at column 12 (width 1 above the
  // baseline of 100), which the peak test still finds in the unfiltered image:
  // so column 12 is bridged too, and that bridge reaches the 130 at column 14.
  Pixels image(24 * 5, 100);
  image[2 * 24 + 10] = 5000;
  image[2 * 24 + 12] = 5000;
  image[2 * 24 + 14] = 130;
  const SpikeFilterLayout layout{1, true, {{1, 5, 24, 1, 1, 1}}};
  FilterSettings filter;
  filter.ReplaceWidth = 7;
  filter.PeakWindow = 1;
  SpikeFilter(image, layout, filter);
  EXPECT_EQ(image, Pixels(24 * 5, 100));
}

TEST(SpikeFilterTest, ZeroMedianAndShortDataChangeNothing) {
  Pixels zeros(30, 0);
  zeros[10] = 3;
  const Pixels expected = zeros;
  SpikeFilter(zeros, Spectrum(30), FilterSettings{});
  EXPECT_EQ(zeros, expected);

  Pixels shorter(20, 100);
  shorter[10] = 5000;
  const Pixels before = shorter;
  SpikeFilter(shorter, Spectrum(30), FilterSettings{});  // the area needs 30 values
  EXPECT_EQ(shorter, before);
}

TEST(SpikeFilterTest, LayoutComesFromTheAcquisitionSettings) {
  AcqData settings;
  settings.ReadoutAreas = {{1, 256, 1024, 1, 1, 1}, {1, 10, 1024, 5, 1, 1}};
  settings.NumberReadoutAreas = 1;
  settings.NumberKinetics = 4;
  struct Case {
    std::uint8_t acqMode;
    std::int32_t ftKinetic;
    std::int32_t frames;
  };
  for (const Case& c :
       {Case{1, 1, 1}, Case{3, 1, 4}, Case{6, 1, 4}, Case{6, 0, 1}, Case{9, 0, 4}}) {
    settings.AcqMode = c.acqMode;
    settings.FTKinetic = c.ftKinetic;
    EXPECT_EQ(SpikeFilterLayoutOf(settings).Frames, c.frames) << "mode " << int{c.acqMode};
  }
  settings.ReadMode = 4;
  const SpikeFilterLayout layout = SpikeFilterLayoutOf(settings);
  EXPECT_TRUE(layout.Image);
  EXPECT_EQ(layout.Areas.size(), 1u);
}

TEST(AccumulationFilterTest, SpikeInTheLaterFrameIsScaledBack) {
  Pixels data(2000, 100);
  data[1000 + 500] = 1000;
  // r = 100000 / 100900: the spike becomes 100 / r, just above 100.
  AccumulationSpikeFilter(data, 1000, 2, false);
  EXPECT_EQ(data, Pixels(2000, 100));
  data[1000 + 500] = 1000;
  AccumulationSpikeFilter(data, 1000, 2, true);
  EXPECT_EQ(Pixels(data.begin(), data.begin() + 1000), Pixels(1000, 200));
}

TEST(AccumulationFilterTest, SmallFramesRescaleTheEarlierFrame) {
  Pixels data(20, 100);
  data[10 + 4] = 1000;
  // r = 1000 / 1900: each quiet pixel of frame 1 exceeds its scaled successor.
  AccumulationSpikeFilter(data, 10, 2, false);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(data[i], i == 4 ? 100 : 52) << i;
  EXPECT_EQ(data[14], 190);
}

TEST(AccumulationFilterTest, EmptyFramesAndHugeSumsNeitherFailNorWrap) {
  Pixels empty = {0, 0, 0, 5, 7, 9, 0, 0, 0};
  AccumulationSpikeFilter(empty, 3, 3, true);
  EXPECT_EQ(empty, (Pixels{5, 7, 9, 5, 7, 9, 0, 0, 0}));

  const std::int32_t big = 2'000'000'000;
  Pixels huge = {big, big, big, big};
  AccumulationSpikeFilter(huge, 2, 2, true);
  EXPECT_EQ(huge, (Pixels{std::numeric_limits<std::int32_t>::max(),
                          std::numeric_limits<std::int32_t>::max(), big, big}));
}

}  // namespace
}  // namespace tarvo
