#include "imagefile/color_reconstruction.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tarvo {
namespace {

using Plane16 = std::vector<std::uint16_t>;

struct Planes16 {
  explicit Planes16(std::size_t count) : red(count), green(count), blue(count) {}
  Plane16 red, green, blue;
};

struct PlanesF {
  explicit PlanesF(std::size_t count) : red(count), green(count), blue(count) {}
  std::vector<float> red, green, blue;
};

// 3 x 3, row 0 first: S = 50, H = (40 + 62) / 2 = 51, V = (20 + 84) / 2 = 52,
// D = (10 + 30 + 70 + 90) / 4 = 50, T1 = (20 + 70 + 90) / 3 = 60,
// T2 = (10 + 30 + 84) / 3 = 41.
const Plane16 kNeighbourhood = {10, 20, 30, 40, 50, 62, 70, 84, 90};

TEST(ColorReconstructionTest, FlatImageGivesGreyExceptTheLastRowAndColumn) {
  const Plane16 flat(16, 100);
  Planes16 out(16);
  ASSERT_TRUE(TColorAlg().Reconstruct2x2(4, 4, flat, out.red, out.green, out.blue));
  for (std::size_t i = 0; i < 16; ++i) {
    const bool border = i % 4 == 3 || i >= 12;
    EXPECT_EQ(out.red[i], border ? 0 : 100) << i;
    EXPECT_EQ(out.green[i], border ? 0 : 133) << i;
    EXPECT_EQ(out.blue[i], border ? 0 : 100) << i;
  }
}

TEST(ColorReconstructionTest, DarkMeanIsSubtractedFromEachResult) {
  const Plane16 flat(12 * 25, 100);
  Planes16 out(12 * 25);
  ASSERT_TRUE(TColorAlg().Reconstruct(TColorAlg::k2x2DarkCorrected, 12, 25, flat, out.red,
                                      out.green, out.blue));
  EXPECT_EQ(out.red[13], 0);
  EXPECT_EQ(out.green[13], 33);
  EXPECT_EQ(out.blue[13], 0);
}

TEST(ColorReconstructionTest, CellSamplesFollowThePhases) {
  const Plane16 mosaic = {10, 20, 30, 40, 50, 60};  // 3 x 2
  struct Case {
    std::int32_t columnPhase;
    std::int32_t rowPhase;
    std::array<std::uint16_t, 6> rgbAt0And1;  // R, G, B of pixel 0, then of pixel 1
  };
  for (const Case& c :
       {Case{0, 0, {20, 66, 0, 20, 66, 40}}, Case{1, 3, {40, 13, 60, 60, 40, 40}}}) {
    TColorAlg colour;
    colour.SetPhases(c.columnPhase, c.rowPhase);
    Planes16 out(6);
    ASSERT_TRUE(colour.Reconstruct2x2(3, 2, mosaic, out.red, out.green, out.blue));
    EXPECT_EQ((std::array<std::uint16_t, 6>{out.red[0], out.green[0], out.blue[0], out.red[1],
                                            out.green[1], out.blue[1]}),
              c.rgbAt0And1);
    EXPECT_EQ(out.green[2], 0);  // last column
  }
}

TEST(ColorReconstructionTest, SixteenBitResultsSaturateInsteadOfWrapping) {
  TColorAlg colour;
  colour.SetPhases(0, 0);  // a = top left, b = bottom right, c = top right, d = bottom left
  Planes16 out(4);
  ASSERT_TRUE(
      colour.Reconstruct2x2(2, 2, Plane16{65535, 0, 0, 65535}, out.red, out.green, out.blue));
  EXPECT_EQ(out.red[0], 65535);  // 131070
  EXPECT_EQ(out.blue[0], 0);
  ASSERT_TRUE(colour.Reconstruct2x2(2, 2, Plane16{0, 0, 100, 0}, out.red, out.green, out.blue));
  EXPECT_EQ(out.red[0], 0);  // -100
  EXPECT_EQ(out.green[0], 66);
  EXPECT_EQ(out.blue[0], 100);
}

TEST(ColorReconstructionTest, NeighbourhoodSamplesFollowThePhases) {
  struct Case {
    std::int32_t columnPhase;
    std::int32_t rowPhase;
    std::array<std::uint16_t, 3> rgb;
  };
  // Default phases: a = S, b = D, c = H, d = V. Phases (1, 0): a = T1, b = H,
  // c = T2, d = S.
  for (const Case& c : {Case{1, 3, {48, 68, 52}}, Case{1, 0, {61, 54, 59}}}) {
    TColorAlg colour;
    colour.SetPhases(c.columnPhase, c.rowPhase);
    Planes16 out(9);
    ASSERT_TRUE(colour.Reconstruct3x3(3, 3, kNeighbourhood, out.red, out.green, out.blue));
    EXPECT_EQ((std::array<std::uint16_t, 3>{out.red[4], out.green[4], out.blue[4]}), c.rgb);
    for (std::size_t border : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(out.green[border], 0);
  }
}

TEST(ColorReconstructionTest, DarkRegionIsClippedToTheImage) {
  // Of the default region only column 2 lies inside: (30 + 62 + 90) / 3 = 60.
  Planes16 out(9);
  ASSERT_TRUE(
      TColorAlg().Reconstruct3x3DarkCorrected(3, 3, kNeighbourhood, out.red, out.green, out.blue));
  EXPECT_EQ(out.red[4], 0);
  EXPECT_EQ(out.green[4], 8);
  EXPECT_EQ(out.blue[4], 0);
}

TEST(ColorReconstructionTest, FloatFormsNeitherRoundResultsNorClamp) {
  PlanesF out(9);
  const std::vector<float> flat(9, 100.0f);
  ASSERT_TRUE(TColorAlg().Reconstruct2x2Float(3, 3, flat, out.red, out.green, out.blue));
  EXPECT_NEAR(out.green[0], 400.0f / 3.0f, 1e-3f);

  // The neighbourhood above with two fractional values: 40.4 + 61.6 still
  // averages to 51, and the dark sum 30, 92, 182 gives the mean 60.
  const std::vector<float> fractional = {10, 20, 30, 40.4f, 50.2f, 61.6f, 70, 84, 90};
  ASSERT_TRUE(
      TColorAlg().Reconstruct3x3DarkCorrectedFloat(3, 3, fractional, out.red, out.green, out.blue));
  EXPECT_FLOAT_EQ(out.red[4], -12.0f);
  EXPECT_FLOAT_EQ(out.green[4], 8.0f);
  EXPECT_FLOAT_EQ(out.blue[4], -8.0f);
}

TEST(ColorReconstructionTest, ShortBuffersAreRefused) {
  Planes16 out(8);
  EXPECT_FALSE(TColorAlg().Reconstruct2x2(3, 3, Plane16(9), out.red, out.green, out.blue));
  EXPECT_FALSE(TColorAlg().Reconstruct(4, 2, 2, Plane16(4), out.red, out.green, out.blue));
}

TEST(MosaicPlanesTest, EachPixelGoesToThePlaneOfItsColour) {
  const std::vector<std::int32_t> mosaic = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 4
  std::array<std::vector<std::int32_t>, 4> planes;
  for (auto& plane : planes) plane.assign(8, -1);
  ASSERT_TRUE(
      TColorAlg().SplitMosaicPlanes(2, 4, mosaic, {planes[0], planes[1], planes[2], planes[3]}));
  EXPECT_EQ(planes[0], (std::vector<std::int32_t>{0, 2, 0, 0, 0, 6, 0, 0}));
  EXPECT_EQ(planes[1], (std::vector<std::int32_t>{0, 0, 0, 4, 0, 0, 7, 0}));
  EXPECT_EQ(planes[2], (std::vector<std::int32_t>{1, 0, 0, 0, 5, 0, 0, 0}));
  EXPECT_EQ(planes[3], (std::vector<std::int32_t>{0, 0, 3, 0, 0, 0, 0, 8}));
}

TEST(MosaicPlanesTest, OtherColoursAreTheMeanOfTheirNeighbours) {
  const std::vector<std::int32_t> values = {1, 2, 4, 8, 16, 32, 64, 128, 256};
  struct Case {
    std::int32_t rowPhase;
    std::array<float, 4> centre;
  };
  // Row phase 3 makes the centre colour 2: horizontal neighbours colour 4,
  // vertical colour 1, diagonal colour 3. Row phase 0 makes it colour 1, with
  // three neighbours each of colours 2 and 4.
  for (const Case& c : {Case{3, {65.0f, 16.0f, 81.25f, 20.0f}},
                        Case{0, {16.0f, 322.0f / 3.0f, 20.0f, 133.0f / 3.0f}}}) {
    TColorAlg colour;
    colour.SetPhases(1, c.rowPhase);
    std::array<std::vector<float>, 4> planes;
    for (auto& plane : planes) plane.assign(9, -1.0f);
    ASSERT_TRUE(
        colour.InterpolateMosaicPlanes(3, 3, values, {planes[0], planes[1], planes[2], planes[3]}));
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(planes[k][4], c.centre[k], 1e-4f) << "row phase " << c.rowPhase << " plane " << k;
      EXPECT_EQ(planes[k][0], 0.0f);
    }
  }
}

}  // namespace
}  // namespace tarvo
