#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imagefile/calib_image.h"
#include "imagefile/gundle_image.h"

namespace tarvo {
namespace {

constexpr ImageFormat kFormat{1, 256, 1024, 1};

TEST(GundleImageTest, NewHeaderIsDerivedFromTheDataSet) {
  const std::vector<SubImage> fvb = {{1, 256, 1024, 1, 256, 1}};
  const TGundleImage image(kFormat, fvb, 2, false, false);
  EXPECT_EQ(image.Header.Mode, 3);
  EXPECT_EQ(image.Header.ReadPattern, 0);
  EXPECT_EQ(image.Header.DetectorFormatX, 1024);
  EXPECT_EQ(image.Header.DetectorFormatZ, 256);
  EXPECT_EQ(image.Header.NoPoints, 1024);
  EXPECT_EQ(image.Header.FrameTransferAcqMode, 1);
  EXPECT_FLOAT_EQ(image.Header.Temperature, -999.0f);
  EXPECT_EQ(image.HeadModel(), "Unknown");
  EXPECT_EQ(image.Quillbay.GratBlaze(), "1200");
}

TEST(GundleImageTest, ReadPatternFollowsTheSubImages) {
  struct Case {
    std::vector<SubImage> areas;
    int pattern;
  };
  const std::vector<Case> cases = {
      {{{1, 128, 1024, 100, 29, 1}}, 3},                              // one centred track
      {{{5, 128, 1024, 100, 29, 1}}, 2},                              // a track not from column 1
      {{{1, 128, 1024, 100, 29, 1}, {1, 200, 1024, 190, 11, 1}}, 1},  // tracks
      {{{1, 256, 1024, 1, 1, 1}}, 4},                                 // full image
      {{{1, 200, 1024, 101, 1, 1}}, 1},                               // rows not from the bottom
      {{{5, 200, 1024, 101, 1, 1}}, 2},
      {{}, 4},
  };
  for (const Case& c : cases) {
    const TGundleImage image(kFormat, c.areas, 1, false, false);
    EXPECT_EQ(image.Header.ReadPattern, c.pattern)
        << "first left " << (c.areas.empty() ? 0 : c.areas[0].Left);
    EXPECT_EQ(image.Header.Mode, 0);
  }
}

TEST(CalibImageTest, TypesCarryTheirTableLabels) {
  TCalibImage image(kFormat, {}, 1, false, false);
  EXPECT_EQ(image.XLabel, "Pixel number");
  EXPECT_EQ(image.YLabel, "Counts");
  image.SetXType(0, "Distance");
  image.SetXType(0, "");
  EXPECT_EQ(image.XLabel, "Distance");
  image.SetZType(0, "Height");
  const TCalibImage copy(image);
  EXPECT_EQ(copy.ZLabel, "Height");
  image.SetXType(2, "anything");
  EXPECT_EQ(image.XLabel, "Wavelength");
  EXPECT_EQ(image.GetXLabel(-1), "Wavelength");
}

TEST(CalibImageTest, TableLookupsAnswerNothingBeyondTheirTables) {
  const TCalibImage image(kFormat, {}, 1, false, false);
  EXPECT_EQ(image.GetXUnitName(2, 3), " eV");
  EXPECT_EQ(image.GetXUnitName(-1, -1), " ");  // pixel number, unit 0
  EXPECT_EQ(image.GetXUnitName(5, 2), std::nullopt);
  EXPECT_EQ(TCalibImage::DataUnitName(13), " uW/cm2/sr/nm");
  EXPECT_EQ(TCalibImage::DataUnitName(4), " %");
  EXPECT_EQ(TCalibImage::DataUnitName(25), "");
  EXPECT_EQ(TCalibImage::DataUnitName(26), std::nullopt);
  EXPECT_EQ(image.GetYLabel(26), "C/B");
  EXPECT_EQ(image.GetYLabel(27), std::nullopt);
  EXPECT_EQ(image.GetZLabel(6), "Sample");
  EXPECT_EQ(image.GetZLabel(7), std::nullopt);
  EXPECT_EQ(TCalibImage::FirstAxisUnitName(4), " um");
}

TEST(CalibImageTest, WavelengthUnitsConvertBothWays) {
  struct Case {
    float result;
    float expected;
  };
  const std::vector<Case> cases = {
      {TCalibImage::ToNanometres(0.0f, 3, 0, 532.0f), 532.0f},
      {TCalibImage::FromNanometres(500.0f, 2, 3, 0.0f), static_cast<float>(1239.852 / 500.0)},
      {TCalibImage::ToNanometres(-1.0f, 2, 0, 0.0f), -1.0f},
      {TCalibImage::ToNanometres(1.5f, 2, 1, 0.0f), 1500.0f},
      {TCalibImage::ToNanometres(20000.0f, 2, 2, 0.0f), 500.0f},
      {TCalibImage::FromNanometres(500.0f, 2, 2, 0.0f), 20000.0f},
      // (550 - 500) nm / (550 x 500 x 1e-7) cm-1, and back.
      {TCalibImage::FromNanometres(550.0f, 3, 0, 500.0f), 50.0f / 0.0275f},
      {TCalibImage::ToNanometres(50.0f / 0.0275f, 3, 0, 500.0f), 550.0f},
      {TCalibImage::ToNanometres(100.0f, 3, 0, 0.0f), -1.0f},
      {TCalibImage::ToNanometres(100.0f, 4, 0, 0.0f), -1.0f},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(cases[i].result, cases[i].expected, 1e-3f * std::max(1.0f, cases[i].expected))
        << "case " << i;
  }
}

// The nearest position moves on past the midpoint to the next one only from a
// position strictly inside the range: between the first two it stays on the
// first. The default calibrations give each position its own number.
TEST(CalibImageTest, InverseCalibrationFindsTheNearestPosition) {
  TCalibImage columns(kFormat, {}, 1, false, false);
  TCalibImage rows({1, 100, 10, 1}, {}, 1, false, false);  // a height that is not a power of two
  TCalibImage falling({1, 100, 10, 1}, {}, 1, false, false);
  falling.SetZCal({200.0f, -1.0f, 0.0f, 0.0f});  // row r at 200 - r
  struct Case {
    const char* what;
    std::int32_t got;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {"column at a position", columns.ColumnOfX(37.0), 37},
      {"column past a midpoint", columns.ColumnOfX(37.6), 38},
      {"column at a midpoint", columns.ColumnOfX(37.5), 37},
      {"column past the first midpoint", columns.ColumnOfX(1.6), 1},
      {"column past the second midpoint", columns.ColumnOfX(2.6), 3},
      {"column past the last midpoint", columns.ColumnOfX(1023.6), 1024},
      {"last column", columns.ColumnOfX(1024.0), 1024},
      {"column beyond the range", columns.ColumnOfX(2000.0), 0},
      {"column below the range", columns.ColumnOfX(0.5), 0},
      {"last row", rows.RowOfZ(100.0f), 100},
      {"row before a midpoint", rows.RowOfZ(99.4f), 99},
      {"row past the first midpoint", rows.RowOfZ(1.7f), 1},
      {"row past the second midpoint", rows.RowOfZ(2.7f), 3},
      {"falling row", falling.RowOfZ(150.0f), 50},
      {"falling row past the first midpoint", falling.RowOfZ(198.2f), 1},
      {"falling row past a midpoint", falling.RowOfZ(150.2f), 50},
      {"falling row beyond the range", falling.RowOfZ(50.0f), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(GundleImageTest, FrameTimesFollowGateStepOrKineticCycle) {
  TGundleImage image(kFormat, {}, 3, false, false);
  image.Header.Operation = 5;
  image.Header.GateStep = 2e-9f;
  image.Header.GateDelay = 1e-8f;
  EXPECT_FLOAT_EQ(image.GetFrameTime(3), 1.4e-8f);
  image.Header.GateStep = 0.0f;
  image.Header.KineticCycleTime = 0.5f;
  EXPECT_FLOAT_EQ(image.GetFrameTime(3), 1.0f);
  image.Header.TriggerSource = 6;
  EXPECT_FLOAT_EQ(image.GetFrameTime(2), 0.5f);
  image.Header.TriggerSource = 1;
  EXPECT_FLOAT_EQ(image.GetFrameTime(2), -1.0f);
  image.Header.TriggerSource = 0;
  EXPECT_FLOAT_EQ(image.GetFrameTime(4), -1.0f);
  image.Header.KineticCycleTime = 0.0f;
  EXPECT_FLOAT_EQ(image.GetFrameTime(2), -1.0f);
}

TEST(GundleImageTest, CopiesKeepWhatEachFormSays) {
  const std::vector<SubImage> area = {{1, 256, 1024, 1, 1, 1}};
  TGundleImage source(kFormat, area, 1, false, true);
  source.Header.SpareInt1 = 7;
  source.Header.ExposureTime = 0.25f;
  source.Header.Type = 9;
  source.SetFilename("Acquisition");
  source.SetHeadModel("Test head");
  source.Quillbay.Wave = 650.0f;
  source.UserText = TUserText::FromComment("abc");

  TGundleImage target(kFormat, area, 1, false, false);
  target.Header.SpareInt1 = 3;
  target.CopyHeader(source);
  EXPECT_EQ(target.Header.SpareInt1, 3);
  EXPECT_EQ(target.Filename(), "");
  EXPECT_FLOAT_EQ(target.Header.ExposureTime, 0.25f);
  EXPECT_EQ(target.HeadModel(), "Test head");
  EXPECT_FLOAT_EQ(target.Quillbay.Wave, 650.0f);
  EXPECT_TRUE(target.UserText.Empty());

  const TGundleImage pixels(source, TGundleImage::PixelsOnly{});
  EXPECT_EQ(pixels.Header.Type, 9u);
  EXPECT_FLOAT_EQ(pixels.Header.ExposureTime, 0.0f);
  EXPECT_EQ(pixels.GetFrame(1).size(), 256u * 1024u);

  const TGundleImage copy(source);
  EXPECT_EQ(copy.Header.SpareInt1, 7);
  EXPECT_EQ(copy.UserText.Length(), 4);
  EXPECT_EQ(copy.UserText.Text(), "abc");
}

TEST(GundleImageTest, TextsAreCutToTheirFields) {
  TGundleImage image;
  image.Quillbay.SetGratBlaze(std::string(40, 'b'));
  EXPECT_EQ(image.Quillbay.GratBlaze().size(), 31u);
  image.SetHeadModel(std::string(300, 'h'));
  EXPECT_EQ(image.HeadModel().size(), 255u);
  EXPECT_EQ(TUserText::FromComment("").Length(), 0);
}

TEST(CalibImageTest, LaterDataSetsStartWithTheDefaultPixelSize) {
  const PixelSize before = TCalibImage::DefaultPixelSize();
  EXPECT_FLOAT_EQ(before.Length, 2.7e-05f);
  TCalibImage::SetDefaultPixelSize(16.0f, 24.0f);
  const TCalibImage image(kFormat, {}, 1, false, false);
  TCalibImage::SetDefaultPixelSize(before.Length, before.Height);
  EXPECT_FLOAT_EQ(image.PixelLength, 16.0f);
  EXPECT_FLOAT_EQ(image.PixelHeight, 24.0f);
}

}  // namespace
}  // namespace tarvo
