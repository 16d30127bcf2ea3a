// The steps of the per-image processing, on frames small enough to work out
// by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "controller/image_processing.h"

namespace tarvo {
namespace {

using Floats = std::vector<float>;

TEST(ImageProcessingTest, FlagsMirrorReverseOrTransposeTheFrame) {
  // Two rows of three: 1 2 3 / 4 5 6.
  const std::vector<std::uint32_t> words = {1, 2, 3, 4, 5, 6};
  struct Case {
    std::string what;
    FlipFlags flags;
    Floats expected;
  };
  for (const Case& c : {
           Case{"as read", {0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
           Case{"rows mirrored", {1, 0, 0, 0}, {3, 2, 1, 6, 5, 4}},
           Case{"row order reversed", {0, 1, 0, 0}, {4, 5, 6, 1, 2, 3}},
           Case{"both", {1, 1, 0, 0}, {6, 5, 4, 3, 2, 1}},
           // Three rows of two.
           Case{"transposed", {0, 0, 1, 0}, {1, 4, 2, 5, 3, 6}},
           Case{"about the other diagonal", {0, 0, 0, 1}, {6, 3, 5, 2, 4, 1}},
       }) {
    Floats out(6, -1.0f);
    OrientFrame(words, 3, c.flags, 1.0f, out);
    EXPECT_EQ(out, c.expected) << c.what;
  }
  // Counts are signed, scaled, and what follows the last whole row stays in place.
  Floats out(3, 0.0f);
  OrientFrame(std::vector<std::uint32_t>{0xFFFFFFFFu, 2, 7}, 2, {1, 0, 0, 0}, 2.0f, out);
  EXPECT_EQ(out, (Floats{4, -2, 14}));
}

TEST(ImageProcessingTest, DudColumnTakesTheMeanOfTheNearestGoodNeighbours) {
  // Two rows of five columns; 0 marks the pixels of dud columns.
  const ReadoutArea fiveColumns{1, 2, 5, 1, 1, 1};
  struct Case {
    std::vector<std::int32_t> duds;
    Floats frame;
    Floats expected;
  };
  for (const Case& c : {
           Case{{2},
                {10, 0, 30, 40, 50, 15, 0, 35, 45, 55},
                {10, 20, 30, 40, 50, 15, 25, 35, 45, 55}},
           Case{{3, 2},
                {10, 0, 0, 40, 50, 15, 0, 0, 45, 55},
                {10, 25, 25, 40, 50, 15, 30, 30, 45, 55}},
           // Nothing good to the left, or to the right (column 9 is not in the area).
           Case{{1},
                {0, 20, 30, 40, 50, 0, 25, 35, 45, 55},
                {20, 20, 30, 40, 50, 25, 25, 35, 45, 55}},
           Case{{5, 9},
                {10, 20, 30, 40, 0, 15, 25, 35, 45, 0},
                {10, 20, 30, 40, 40, 15, 25, 35, 45, 45}},
           // No good column at all: nothing to repair from.
           Case{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
       }) {
    Floats frame = c.frame;
    RepairDudColumns(frame, fiveColumns, c.duds);
    EXPECT_EQ(frame, c.expected) << "first dud " << c.duds.front();
  }
  // Binned by two: column 4 spoils the second binned column; column 7 lies
  // in the partial bin past the last whole one and spoils nothing.
  const ReadoutArea binned{1, 1, 7, 1, 1, 2};
  Floats row = {100, 0, 300};
  RepairDudColumns(row, binned, std::vector<std::int32_t>{4, 7});
  EXPECT_EQ(row, (Floats{100, 200, 300}));
}

TEST(ImageProcessingTest, EachDataTypeConvertsByItsFormula) {
  // v = 50 against a reference of 200, calibration 3 at scale 2, reference
  // mean 100 and an exposure of 0.5 s.
  const Floats reference = {200};
  const Floats calibration = {3};
  ProcessingFrames frames{reference, calibration, 2.0f, 100.0f, 0.5f};
  struct Case {
    std::int32_t type;
    float expected;
  };
  for (const Case& c : {
           Case{2, 50.0f},
           Case{3, 75.0f},
           Case{4, 25.0f},
           Case{5, 25.0f},
           Case{6, std::log10(4.0f)},
           Case{7, std::log(4.0f)},
           Case{8, 10.0f * std::log10(0.25f)},
           Case{9, 10000.0f},
           Case{10, std::log10(50.0f)},
           Case{11, 0.375f},
           Case{14, 0.375f},
           Case{15, 10000.0f},
           Case{16, 25.0f},
           Case{17, 100.0f},
           Case{18, 100.0f},
           Case{19, 50.0f},
       }) {
    Floats values = {50};
    ConvertByDataType(c.type, values, frames);
    EXPECT_FLOAT_EQ(values[0], c.expected) << "data type " << c.type;
  }
}

TEST(ImageProcessingTest, MissingFramesKeepValuesAndNothingDividesByZero) {
  const Floats zero = {0};
  for (std::int32_t type : {3, 4, 6, 7, 8, 11, 16}) {
    Floats values = {50};
    ConvertByDataType(type, values, ProcessingFrames{zero, zero, 1.0f, 100.0f, 0.5f});
    EXPECT_EQ(values[0], 0.0f) << "data type " << type << " over a zero reference";
  }
  Floats values = {50, 60};
  ConvertByDataType(3, values, ProcessingFrames{});  // no reference
  EXPECT_EQ(values, (Floats{50, 60}));
  const Floats shortReference = {100};
  ConvertByDataType(4, values, ProcessingFrames{shortReference, {}, 1.0f, 0.0f, 0.0f});
  EXPECT_EQ(values, (Floats{50, 60}));  // the pixel past the reference keeps its value
  ConvertByDataType(11, values, ProcessingFrames{shortReference, {}, 1.0f, 0.0f, 0.0f});
  EXPECT_EQ(values, (Floats{50, 60}));  // no calibration
  values = {-5, 50};
  ConvertByDataType(10, values, ProcessingFrames{});
  EXPECT_EQ(values, (Floats{0, std::log10(50.0f)}));
  values = {50};
  ConvertByDataType(17, values, ProcessingFrames{});  // no exposure time
  EXPECT_EQ(values[0], 0.0f);
}

TEST(ImageProcessingTest, CalibrationIsUsedAgainFromItsStart) {
  const Floats reference = {1, 1, 1, 1, 1};
  const Floats calibration = {1, 2};
  Floats values = {10, 10, 10, 10, 10};
  ConvertByDataType(12, values, ProcessingFrames{reference, calibration, 1.0f, 0.0f, 0.0f});
  EXPECT_EQ(values, (Floats{10, 20, 10, 20, 10}));
  Floats background = {1, 2};
  SubtractBackground(values, background, 0.5f);
  EXPECT_EQ(values, (Floats{9.5f, 19, 10, 20, 10}));
  EXPECT_EQ(MeanOf(background), 1.5f);
  EXPECT_EQ(MeanOf({}), 0.0f);
}

}  // namespace
}  // namespace tarvo
