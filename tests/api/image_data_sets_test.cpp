// The data set that the save exports write: its size for each kind of
// acquisition, the header taken from the settings, and the acquired integers
// laid out as the data set keeps them.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "api/image_data_sets.h"
#include "api/save_common.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

using namespace std::string_literals;

// The numbers are first column, top row, last column, bottom row, then the vertical and horizontal
// bins. Rows 11 to 20 in a bin of 10 make one row of 1024 values.
constexpr ReadoutArea kTrack1{1, 20, 1024, 11, 10, 1};
constexpr ReadoutArea kTrack2{1, 60, 1024, 51, 10, 1};
constexpr ReadoutArea kTrack3{1, 100, 1024, 91, 10, 1};

// The three possible frame counts are kept apart: 5 from the kinetic series, 4 from fast kinetics,
// and the 3 that the layout test passes as an argument. A wrong source therefore shows in the
// result.
AcqData Settings(int acqMode, int readMode, std::vector<ReadoutArea> areas) {
  AcqData s;
  s.AcqMode = static_cast<std::uint8_t>(acqMode);
  s.ReadMode = static_cast<std::uint8_t>(readMode);
  // Counted before the vector is moved from on the next line; afterwards its size could not be
  // relied on.
  s.NumberReadoutAreas = static_cast<std::int32_t>(areas.size());
  s.ReadoutAreas = std::move(areas);
  s.NumberKinetics = 5;
  s.FKNumberSeries = 4;
  return s;
}

TEST(ImageDataSetLayoutTest, FramesAndSubImagesFollowTheAcquisition) {
  struct Case {
    const char* what;
    AcqData settings;
    std::int32_t type;
    std::int32_t frames;
    std::size_t subImages;
  };
  // Acquisition mode 6 serves both a series and an accumulation. Clearing FTKinetic selects the
  // accumulation, so one frame is expected where the series case, which leaves the field at its
  // default, expects five.
  AcqData frameTransferAccumulation = Settings(6, 1, {kTrack1, kTrack2, kTrack3});
  frameTransferAccumulation.FTKinetic = 0;
  const Case cases[] = {
      {"single scan of three tracks", Settings(1, 1, {kTrack1, kTrack2, kTrack3}), 0, 1, 3},
      {"kinetic series of data", Settings(3, 1, {kTrack1, kTrack2}), 0, 5, 2},
      {"kinetic series as the background", Settings(3, 1, {kTrack1, kTrack2}), 1, 1, 2},
      {"frame transfer from a series", Settings(6, 1, {kTrack1}), 0, 5, 1},
      {"frame transfer from an accumulation", frameTransferAccumulation, 0, 1, 3},
      // Read as the three frames the caller asked for, not the four taken.
      {"series dropping its first frame", Settings(9, 4, {kTrack1}), 0, 3, 1},
      {"fast kinetics", Settings(4, 1, {{1, 20, 1024, 1, 1, 1}}), 0, 4, 1},
      {"image", Settings(3, 4, {{1, 256, 1024, 1, 2, 2}}), 0, 5, 1},
  };
  for (const Case& c : cases) {
    // The last argument decides the frame count only for the series that drops its first frame;
    // the other cases must ignore the 3.
    const DataSetLayout layout = ImageDataSetLayout(c.settings, c.type, 3);
    EXPECT_EQ(layout.frames, c.frames) << c.what;
    EXPECT_EQ(layout.subImages.size(), c.subImages) << c.what;
  }
}

// The format is in unbinned sensor coordinates. For fast kinetics its top is the area's row 20,
// not the height of the sensor.
TEST(ImageDataSetLayoutTest, FormatIsTheSensorOrTheFastKineticsArea) {
  AcqData image = Settings(1, 4, {{1, 256, 1024, 1, 1, 1}});
  EXPECT_EQ(ImageDataSetLayout(image, 0, 1).format, (ImageFormat{1, 256, 1024, 1}));
  AcqData fastKinetics = Settings(4, 4, {{1, 20, 1024, 1, 1, 1}});
  EXPECT_EQ(ImageDataSetLayout(fastKinetics, 0, 1).format, (ImageFormat{1, 20, 1024, 1}));
}

// Settled and stabilized readings give the set point of -60; the other statuses give -999, which
// marks the temperature as not known.
TEST(FillInstrumentHeaderTest, TemperatureIsTheSetPointOnlyForAGoodReading) {
  AcqData s = Settings(1, 0, {{1, 256, 1024, 1, 256, 1}});
  s.Temperature = -60;
  const std::pair<TarvoStatus, float> cases[] = {
      {ST_SUCCESS, -60.0f},   {ST_TEMP_STABILIZED, -60.0f}, {ST_TEMP_NOT_REACHED, -999.0f},
      {ST_TEMP_OFF, -999.0f}, {ST_HARDWARE_ERROR, -999.0f},
  };
  // Each status gets a fresh data set, so a temperature left by the previous pass cannot satisfy
  // the check.
  for (auto [status, expected] : cases) {
    std::unique_ptr<TGundleImage> dataSet = CreateImageDataSet(s, 0, 1);
    FillInstrumentHeader(s, {.temperatureStatus = status}, *dataSet);
    EXPECT_FLOAT_EQ(dataSet->Header.Temperature, expected) << "status " << status;
  }
}

TEST(FillInstrumentHeaderTest, DataAxisFollowsTheAcquisitionType) {
  AcqData s = Settings(1, 0, {{1, 256, 1024, 1, 256, 1}});
  s.DataType = 17;  // counts per second
  // A background (1) is labelled as counts and a reference (2) as background corrected, whatever
  // data type is set; types 0 and 3 keep the setting, 17.
  const std::pair<std::int32_t, std::uint8_t> cases[] = {{0, 17}, {1, 1}, {2, 2}, {3, 17}};
  for (auto [type, yType] : cases) {
    std::unique_ptr<TGundleImage> dataSet = CreateImageDataSet(s, type, 1);
    FillInstrumentHeader(s, {}, *dataSet);
    EXPECT_EQ(dataSet->YType, yType) << "acquisition type " << type;
    // The type is handed to CreateImageDataSet alone, yet the settings hold it afterwards. Writing
    // a data set thus changes the caller's AcqData, and each pass must replace the type of the one
    // before.
    EXPECT_EQ(s.AcquisitionType, type);
  }
}

// ReadMode is 1 and FKReadMode is 4, so a header filled from the ordinary read mode would show 1.
// The fast kinetics exposure also stands in for the kinetic cycle time.
TEST(FillInstrumentHeaderTest, FastKineticsTakesItsOwnExposureAndReadMode) {
  AcqData s = Settings(4, 1, {{1, 20, 1024, 1, 1, 1}});
  s.FKExposureTime = 0.25f;
  s.FKReadMode = 4;
  std::unique_ptr<TGundleImage> dataSet = CreateImageDataSet(s, 0, 1);
  FillInstrumentHeader(s, {}, *dataSet);
  EXPECT_FLOAT_EQ(dataSet->Header.ExposureTime, 0.25f);
  EXPECT_FLOAT_EQ(dataSet->Header.KineticCycleTime, 0.25f);
  EXPECT_EQ(dataSet->Header.ReadPattern, 4);
  EXPECT_EQ(dataSet->Header.Mode, 4);
}

TEST(FillInstrumentHeaderTest, CommentIsStoredWithItsZeroByte) {
  AcqData s = Settings(1, 0, {{1, 256, 1024, 1, 256, 1}});
  std::unique_ptr<TGundleImage> dataSet = CreateImageDataSet(s, 0, 1);
  FillInstrumentHeader(s, {.userComment = "abc"}, *dataSet);
  // The s suffix keeps the embedded zero, making four bytes; a plain literal would be cut at the
  // zero when turned into a string.
  EXPECT_EQ(dataSet->UserText.Bytes(), "abc\0"s);
  std::unique_ptr<TGundleImage> uncommented = CreateImageDataSet(s, 0, 1);
  FillInstrumentHeader(s, {}, *uncommented);
  // With no comment, nothing is stored, not even a lone zero byte.
  EXPECT_TRUE(uncommented->UserText.Empty());
  EXPECT_EQ(uncommented->Filename(), "Acquisition");
}

TEST(KeepWholeBinsTest, PartialBinOfEachFrameIsLeftOut) {
  // Four columns of ten rows in bins of four rows: the camera reads 40 / 4 =
  // 10 values, two whole binned rows and half a row of the partial bin.
  const std::vector<SubImage> areas = {{1, 10, 4, 1, 4, 1}};
  // Two frames of 10 values each, so the data set expects 20 acquired values although it keeps
  // only 2 x 8 = 16.
  const TTarvoImage dataSet({1, 10, 4, 1}, areas, 2, false, false);
  std::vector<std::int32_t> acquired(20);
  // Each value equals its own index, so the expected list reads as the positions that survive: 8,
  // 9, 18 and 19 are the half rows that go.
  std::iota(acquired.begin(), acquired.end(), 0);
  const std::vector<std::int32_t> expected = {0,  1,  2,  3,  4,  5,  6,  7,
                                              10, 11, 12, 13, 14, 15, 16, 17};
  std::vector<std::int32_t> tooShort(acquired.begin(), acquired.end() - 1);
  // One value short of two full frames is refused, so the length is checked against what the
  // camera reads, not against the 16 values kept.
  EXPECT_FALSE(KeepWholeBins(dataSet, tooShort));
  ASSERT_TRUE(KeepWholeBins(dataSet, acquired));
  // The kept values are packed at the front of the same buffer, the second frame moving down from
  // index 10 to 8. What lies beyond the first 16 is cut off here and not compared.
  acquired.resize(expected.size());
  EXPECT_EQ(acquired, expected);
}

}  // namespace
}  // namespace tarvo
