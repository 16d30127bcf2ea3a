/*
 * Builds small data sets whose pixels are known and checks how the layout, the pixel store and the
 * arithmetic of TTarvoImage treat them. A test states the areas, fills frames with SetFrame,
 * LoadFromArray or a similar call, and reads them back by pixel, row, region or series.
 * Sub-images, rows, columns and frames are numbered from 1, and a frame keeps its sub-images one
 * after another, lowest row first. Calls that change pixels return false when sizes or frame
 * numbers do not fit.
 */
#include "imagefile/image_data_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>
#include <vector>

namespace tarvo {
namespace {

constexpr ImageFormat kFormat{1, 256, 1024, 1};

std::vector<float> Ramp(std::size_t count, float first = 0.0f) {
  std::vector<float> values(count);
  std::iota(values.begin(), values.end(), first);
  return values;
}

TEST(ImageDataSetTest, OffsetsAndLengthsFollowTheSubImages) {
  const std::vector<SubImage> tracks = {{1, 2, 100, 1, 1, 1}, {1, 12, 100, 11, 1, 1}};
  TTarvoImage image({1, 20, 100, 1}, tracks, 3, false, true);
  EXPECT_EQ(image.GetSubImageOffset(1), 0u);
  EXPECT_EQ(image.GetSubImageOffset(2), 200u);
  EXPECT_EQ(image.GetPixelsPerFrame(), 400u);
  EXPECT_EQ(image.GetTotalLength(), 1200u);
  EXPECT_EQ(image.GetSingleSubImageRows(), 0);
}

// Column 10 and row 5 lie in partial bins of this area, which hold no pixel.
TEST(ImageDataSetTest, BinningThatDoesNotDivideItsAreaUsesWholeBinsOnly) {
  const std::vector<SubImage> areas = {{1, 5, 10, 1, 2, 3}, {1, 8, 4, 7, 1, 1}};
  TTarvoImage image({1, 8, 10, 1}, areas, 1, false, true);
  EXPECT_EQ(image.GetSubImageOffset(2), 6u);  // 3 binned columns x 2 binned rows
  EXPECT_EQ(image.GetPixelsPerFrame(), 14u);
  ASSERT_TRUE(image.SetFrame(Ramp(14), 1));

  // Column 7 is in binned column (7 - 1) / 3 = 2 and row 3 in binned row (3 - 1) / 2 = 1, both
  // from 0, so the pixel is number 1 x 3 + 2 = 5.
  EXPECT_FLOAT_EQ(image.GetPixel(7, 3, 1), 5.0f);  // binned row 1, binned column 2
  EXPECT_FLOAT_EQ(image.GetPixel(10, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(image.GetPixel(1, 5, 1), 0.0f);
  EXPECT_EQ(image.GetExpandedRow(1, 1, 1), (std::vector<float>{0, 0, 0, 1, 1, 1, 2, 2, 2, 0}));
  EXPECT_TRUE(image.CopyColumnAt(1, 10, 1).empty());
  EXPECT_TRUE(image.CopyRowAt(1, 5, 1).empty());
  // The region stops at row 6, short of the second area with its values 6 to 13. The point
  // returned is the first column and row of the winning bin, which covers columns 7..9 and rows
  // 3..4.
  const Extreme largest = image.GetMaximum({1, 6, 10, 1}, 1);
  EXPECT_FLOAT_EQ(largest.Value, 5.0f);
  EXPECT_EQ(largest.Point, (DetectorPoint{7, 3}));
}

TEST(ImageDataSetTest, FramesOutsideTheSeriesOrWithoutStoreAreNone) {
  const std::vector<SubImage> area = {{1, 256, 1024, 1, 256, 1}};
  TTarvoImage stored(kFormat, area, 2, false, true);
  EXPECT_TRUE(stored.GetFrame(0).empty());
  EXPECT_TRUE(stored.GetFrame(3).empty());
  EXPECT_EQ(stored.GetFrame(2).size(), 1024u);
  TTarvoImage bare(kFormat, area, 2, false, false);
  EXPECT_TRUE(bare.GetSubImageData(1, 1).empty());
}

TEST(ImageDataSetTest, ALayoutBeyondThirtyTwoBitsIsAnAllocationFailure) {
  // 2^31 pixels a frame fit, two frames do not.
  const std::vector<SubImage> area = {{1, 65536, 32768, 1, 1, 1}};
  try {
    // 2^31 x 2 = 2^32 pixels is one more than an unsigned 32-bit count can hold. The last argument
    // asks for no store, so it is the layout itself that is refused.
    TTarvoImage image({1, 65536, 32768, 1}, area, 2, false, false);
    FAIL() << "constructed";
  } catch (const DataSetAllocationError& error) {
    EXPECT_STREQ(error.what(), "DataSet Allocation Failure");
    EXPECT_EQ(error.BytesRequested(), 4ull * 32768 * 65536 * 2);
  }
}

TEST(ImageDataSetTest, GeometryWalksTheSubImagesInOrder) {
  // Rows 11..20 in bins of 2, then rows 41..43 unbinned.
  const std::vector<SubImage> areas = {{1, 20, 8, 11, 2, 1}, {3, 43, 8, 41, 1, 2}};
  TTarvoImage image({1, 50, 8, 1}, areas, 1, false, false);
  struct Case {
    std::int32_t k;
    std::int32_t row;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1, 11}, Case{5, 19}, Case{6, 41}, Case{8, 43}, Case{9, 0}}) {
    EXPECT_EQ(image.DetectorRowOfLine(c.k), c.row) << "line " << c.k;
  }
  // A row goes down to the start of its bin, 12 to 11. Between the areas or above the last one it
  // takes the nearest start below, so 30 gives 19 and 45 gives 43. Below the first area, or past
  // the format's 50 rows, the answer is 0.
  for (const Case& c :
       {Case{12, 11}, Case{30, 19}, Case{42, 42}, Case{45, 43}, Case{5, 0}, Case{51, 0}}) {
    EXPECT_EQ(image.RowStart(c.k), c.row) << "row " << c.k;
  }
  EXPECT_EQ(image.DetectorColumnOfPoint(8), 8);
  EXPECT_EQ(image.DetectorColumnOfPoint(9), 0);
  // The second area pairs its columns from 3 on, so 6 belongs to 5..6, and the first pairs its
  // rows from 11 on, so 14 belongs to 13..14. Row 30 lies in no area and the point stays as it is.
  EXPECT_EQ(image.SnapToBinning({6, 42}), (DetectorPoint{5, 42}));
  EXPECT_EQ(image.SnapToBinning({4, 14}), (DetectorPoint{4, 13}));
  EXPECT_EQ(image.SnapToBinning({2, 30}), (DetectorPoint{2, 30}));
}

TEST(ImageDataSetTest, ExtremesSearchTheRegionOnTheBinningGrid) {
  const std::vector<SubImage> area = {{1, 4, 4, 1, 1, 1}};
  TTarvoImage image({1, 4, 4, 1}, area, 1, false, true);
  ASSERT_TRUE(image.SetFrame(Ramp(16), 1));  // pixel (x, y) holds 4 (y - 1) + x - 1
  const Extreme largest = image.GetMaximum({3, 2, 2, 3}, 0);  // corners in either order
  EXPECT_FLOAT_EQ(largest.Value, 10.0f);
  EXPECT_EQ(largest.Point, (DetectorPoint{3, 3}));
  const Extreme smallest = image.GetMinimum({2, 3, 3, 2}, 1);
  EXPECT_FLOAT_EQ(smallest.Value, 5.0f);
  EXPECT_EQ(smallest.Point, (DetectorPoint{2, 2}));

  // With nothing to search the answer is the range 0 to 1: here the region lies outside the image,
  // below there is no frame 2.
  EXPECT_FLOAT_EQ(image.GetMaximum({10, 20, 12, 18}, 1).Value, 1.0f);
  EXPECT_FLOAT_EQ(image.GetMinimum({10, 20, 12, 18}, 1).Value, 0.0f);
  EXPECT_FLOAT_EQ(image.GetMinimum({1, 4, 4, 1}, 2).Value, 0.0f);
  EXPECT_FLOAT_EQ(image.GetMaximum({1, 4, 4, 1}, 2).Value, 1.0f);
}

// Rows as wide as a camera's pass over non-finite values and the largest
// floats, and keep the first of equal values, rows from the bottom.
TEST(ImageDataSetTest, ExtremesSkipNonFiniteValuesAndKeepTheFirstOfEqualOnes) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max();
  const std::vector<SubImage> area = {{1, 2, 12, 1, 1, 1}};
  TTarvoImage image({1, 2, 12, 1}, area, 1, false, true);
  const std::vector<float> frame = {3, inf, 5, nan, 9, -inf, 9, big, 2, 9, 1, -big,  // y = 1
                                    9, 0,   4, 4,   4, 4,    4, 4,   4, 0, 4, 4};    // y = 2
  ASSERT_TRUE(image.SetFrame(frame, 1));
  const Extreme largest = image.GetMaximum({1, 2, 12, 1}, 1);
  EXPECT_FLOAT_EQ(largest.Value, 9.0f);
  EXPECT_EQ(largest.Point, (DetectorPoint{5, 1}));
  const Extreme smallest = image.GetMinimum({1, 2, 12, 1}, 1);
  EXPECT_FLOAT_EQ(smallest.Value, 0.0f);
  EXPECT_EQ(smallest.Point, (DetectorPoint{2, 2}));
  const Extreme rowOne = image.GetMinimum({1, 1, 12, 1}, 1);
  EXPECT_FLOAT_EQ(rowOne.Value, 1.0f);
  EXPECT_EQ(rowOne.Point, (DetectorPoint{11, 1}));
}

TEST(ImageDataSetTest, BinnedRowsExpandToDetectorColumns) {
  const std::vector<SubImage> area = {{1, 1, 4, 1, 1, 2}};
  TTarvoImage image({1, 1, 4, 1}, area, 1, false, true);
  ASSERT_TRUE(image.SetFrame(std::vector<float>{7.0f, 9.0f}, 1));
  EXPECT_EQ(image.GetDetectorRow(1, 1), (std::vector<float>{7, 7, 9, 9}));
  EXPECT_TRUE(image.GetDetectorRow(1, 2).empty());
}

TEST(ImageDataSetTest, RegionsRoundTripThroughTheStore) {
  const std::vector<SubImage> areas = {{1, 3, 4, 1, 1, 1}, {2, 9, 3, 8, 1, 1}};
  TTarvoImage image({1, 9, 4, 1}, areas, 1, false, true);
  // The first area's exact columns: one run from the binned row of row 2.
  ASSERT_TRUE(image.SetRegion({1, 3, 4, 2}, Ramp(8, 1.0f), 1));
  EXPECT_EQ(image.CopyRow(1, 2, 1), (std::vector<float>{1, 2, 3, 4}));
  // Other columns: pixel by pixel, with points that no area holds skipped.
  ASSERT_TRUE(image.SetRegion({2, 9, 4, 9}, std::vector<float>{20, 30, 40}, 1));
  // Rows 8 and 9 of columns 1..4, while the second area holds columns 2..3. Columns 1 and 4 read
  // as 0, and the 40 meant for column 4 was dropped without failing the call.
  EXPECT_EQ(image.GetRegion({1, 9, 4, 8}, 1), (std::vector<float>{0, 0, 0, 0, 0, 20, 30, 0}));
  EXPECT_FALSE(image.SetRegion({1, 3, 4, 2}, Ramp(7), 1));

  const TTarvoImage copy(image);
  EXPECT_EQ(copy.CopySubImage(2, 1), (std::vector<float>{0, 0, 20, 30}));
  EXPECT_EQ(copy.GetPixelSeries(3, 2, 1, 1), (std::vector<float>{3}));
}

TEST(ImageDataSetTest, InterleavedRowsOfSideBySideAreasFillFrameOne) {
  // Two areas of two rows side by side, and one above them.
  const std::vector<SubImage> areas = {{1, 2, 2, 1, 1, 1}, {5, 2, 7, 1, 1, 1}, {1, 3, 2, 3, 1, 1}};
  TTarvoImage image({1, 3, 7, 1}, areas, 1, false, true);
  // Buffer: row 1 of the left area, row 1 of the right, row 2 left, row 2 right, row 3.
  ASSERT_TRUE(image.LoadInterleaved(Ramp(12)));
  // The buffer runs row by row across both areas: 0, 1 to the left, 2, 3, 4 to the right, then 5,
  // 6 to the left again. The store keeps an area's rows together.
  EXPECT_EQ(image.CopySubImage(1, 1), (std::vector<float>{0, 1, 5, 6}));
  EXPECT_EQ(image.CopySubImage(2, 1), (std::vector<float>{2, 3, 4, 7, 8, 9}));
  EXPECT_EQ(image.CopySubImage(3, 1), (std::vector<float>{10, 11}));
  EXPECT_FALSE(image.LoadInterleaved(Ramp(11)));
}

TEST(ImageDataSetTest, AcquiredIntegersFillEveryFrameInOrder) {
  const std::vector<SubImage> area = {{1, 1, 3, 1, 1, 1}};
  TTarvoImage image({1, 1, 3, 1}, area, 2, false, true);
  ASSERT_TRUE(image.FillFromAcquired(std::vector<std::int32_t>{1, 2, 3, -4, 5, 6}));
  EXPECT_EQ(image.CopyRow(1, 1, 2), (std::vector<float>{-4, 5, 6}));
  EXPECT_FALSE(image.FillFromAcquired(std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST(ImageDataSetTest, IntegersReadIntoTheStoreBecomeItsFloats) {
  const std::vector<SubImage> area = {{1, 1, 3, 1, 1, 1}};
  TTarvoImage image({1, 1, 3, 1}, area, 2, false, true);
  const std::vector<std::int32_t> acquired = {1, 2, 16777217, -4, 5, 6};
  ASSERT_TRUE(image.FillInPlace([&](std::span<std::int32_t> store) {
    if (store.size() != acquired.size()) return false;
    std::ranges::copy(acquired, store.begin());
    return true;
  }));
  // 2^24 + 1 has no float of its own: it rounds to the even 2^24.
  EXPECT_EQ(image.CopyRow(1, 1, 1), (std::vector<float>{1, 2, 16777216}));
  EXPECT_EQ(image.CopyRow(1, 1, 2), (std::vector<float>{-4, 5, 6}));

  // A read that fails part way leaves every pixel 0.
  EXPECT_FALSE(image.FillInPlace([](std::span<std::int32_t> store) {
    // Writes before it fails, so the zeros below show that the store is cleared and not merely
    // left alone.
    store[0] = 7;
    return false;
  }));
  EXPECT_EQ(image.CopyRow(1, 1, 1), (std::vector<float>{0, 0, 0}));

  // Without a store (or spooled) there is nowhere to read into.
  TTarvoImage storeless({1, 1, 3, 1}, area, 2, false, false);
  bool called = false;
  // The callback would report success, so the false has to come from FillInPlace itself, which
  // does not call it.
  EXPECT_FALSE(storeless.FillInPlace([&](std::span<std::int32_t>) { return called = true; }));
  EXPECT_FALSE(called);
}

TEST(ImageDataSetTest, DivideIntoStopsAtTheFirstZero) {
  const std::vector<SubImage> area = {{1, 1, 4, 1, 1, 1}};
  TTarvoImage image({1, 1, 4, 1}, area, 1, false, true);
  ASSERT_TRUE(image.SetFrame(std::vector<float>{2, 4, 0, 8}, 1));
  EXPECT_FALSE(image.DivideInto(8.0f, 1));
  // The pixels are the divisors: 8 / 2 = 4 and 8 / 4 = 2. The zero ends the work, the results
  // before it stay and the last pixel keeps its 8.
  EXPECT_EQ(image.CopyRow(1, 1, 1), (std::vector<float>{4, 2, 0, 8}));
}

TEST(ImageDataSetTest, RunningSumAveragesEachFrameWithThoseBefore) {
  const std::vector<SubImage> area = {{1, 1, 1, 1, 1, 1}};
  TTarvoImage image({1, 1, 1, 1}, area, 3, false, true);
  ASSERT_TRUE(image.LoadFromArray(std::vector<float>{2, 4, 10}, 1, 3));
  ASSERT_TRUE(image.RunningSum(2.0f, false));
  // Two frames are averaged at a time, from their values before the call: 2 alone, (2 + 4) / 2 =
  // 3, (4 + 10) / 2 = 7. Using the new 3 would give 6.5 in the last place.
  EXPECT_EQ(image.GetPixelSeries(1, 1, 1, 3), (std::vector<float>{2, 3, 7}));
  EXPECT_FALSE(image.RunningSum(3.0f, false));  // needs fewer rounded frames than the series
}

TEST(ImageDataSetTest, ArithmeticRefusesMismatchesAndOutOfRangeFrames) {
  const std::vector<SubImage> area = {{1, 1, 2, 1, 1, 1}};
  TTarvoImage a({1, 1, 2, 1}, area, 2, false, true);
  TTarvoImage b({1, 1, 2, 1}, area, 2, false, true);
  ASSERT_TRUE(a.LoadFromArray(std::vector<float>{1, 2, 3, 4}, 2, 2));
  ASSERT_TRUE(b.LoadFromArray(std::vector<float>{10, 20, 30, 40}, 2, 2));
  ASSERT_TRUE(a.AddImage(b, true));
  ASSERT_TRUE(a.SubtractFrame(1, b, 2, true));
  // Adding b makes a 11, 22 and 33, 44; taking b's second frame from a's first then leaves 11 - 30
  // = -19 and 22 - 40 = -18. Column 2 is read over both frames.
  EXPECT_EQ(a.GetPixelSeries(2, 1, 1, 2), (std::vector<float>{-18, 44}));
  EXPECT_FALSE(a.AddConstant(1.0f, 3));
  EXPECT_FALSE(a.AddFrame(1, b, 3, false));
  TTarvoImage shorter({1, 1, 2, 1}, area, 1, false, true);
  EXPECT_FALSE(a.AddImage(shorter, false));

  ASSERT_TRUE(a.LoadFromArray(std::vector<float>{-1, 100, 0.5f, 1000}, 2, 2));
  ASSERT_TRUE(a.Log10(1, 0));
  // A value with no logarithm, here -1, becomes 0. The frame arguments 1 and 0 cover both frames,
  // as the 1000 in frame 2 turns to 3 as well.
  EXPECT_EQ(a.GetPixelSeries(1, 1, 1, 2), (std::vector<float>{0, std::log10(0.5f)}));
  EXPECT_FLOAT_EQ(a.GetPixel(2, 1, 2), 3.0f);
  EXPECT_FALSE(a.SqrtRow(2, 1, 1));  // the sub-image has one binned row
}

}  // namespace
}  // namespace tarvo
