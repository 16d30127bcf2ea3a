/*
 * Checks the acquisition settings record: the values a new one starts with, and the methods that
 * restore, cut or derive fields. The tests set public fields directly, call one method and read
 * the fields or the text that it leaves. Expected geometry rests on the default sensor of 1024 x
 * 256 pixels.
 */
#include "settings/acq_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"

namespace tarvo {
namespace {

TEST(AcqDataTest, NewRecordHasTheCameraDefaults) {
  const AcqData settings;
  EXPECT_EQ(settings.DataStem, "data");
  EXPECT_EQ(settings.TitleText, "Untitled");
  // The separator is a backslash on every platform; NativePath is what turns it into a slash where
  // needed.
  EXPECT_EQ(settings.DataDirectory, platform::CurrentDirectory() + "\\data");
  EXPECT_FLOAT_EQ(settings.Shutter.OpeningTime(), 0.01f);
  EXPECT_FLOAT_EQ(settings.Shutter.ClosingTime(), 0.01f);
  EXPECT_EQ(settings.Shutter.CustomBgMode(), 3);
  EXPECT_EQ(settings.Shutter.External(), 1);
  // Geometry that follows from the 1024 x 256 default sensor.
  EXPECT_EQ(settings.SingleTrackCentre, 128);
  EXPECT_EQ(settings.ImageHEnd, 1024);
  EXPECT_EQ(settings.ImageVEnd, 256);
  EXPECT_EQ(settings.SavedSettings[AcqData::kSavedAreaRight], 1024);
  EXPECT_EQ(settings.SavedSettings[AcqData::kSavedAreaHBin], 1);
  EXPECT_FLOAT_EQ(settings.DummyHSTime, 1.6e-5f);
  EXPECT_FLOAT_EQ(settings.FKVSTimeCopy, 1.6e-5f);
  EXPECT_EQ(settings.ADChannels[3].PatternFile, "ERROR");
  EXPECT_EQ(settings.ADChannels[3].ChHROffset[2][3], 1000);
  EXPECT_EQ(settings.SpeedRegisterTables[9][42], 8);
  EXPECT_FLOAT_EQ(settings.SpeedCalibration[15][3], -1.0f);
}

TEST(AcqDataTest, IniPathIsCutToItsFieldCapacity) {
  AcqData settings;
  // A path that is too long is cut to 259 characters without an error.
  settings.SetIniPath(std::string(300, 'p'));
  EXPECT_EQ(settings.IniPath, std::string(259, 'p'));
}

TEST(AcqDataTest, RestoreBringsBackTheSavedExposureAndImageArea) {
  AcqData settings;
  settings.ExposureTime = 0.25f;
  settings.ImageHStart = 5;
  settings.ImageHEnd = 100;
  settings.ImageVStart = 7;
  settings.ImageVEnd = 90;
  settings.ImageHBin = 4;
  settings.ImageVBin = 2;
  // Nothing was saved in this test, so what comes back is the saved set that a new record starts
  // with: exposure 0, the full sensor and bins of 1.
  settings.RestoreExposureAndArea();
  EXPECT_FLOAT_EQ(settings.ExposureTime, 0.0f);
  EXPECT_EQ(settings.ImageHStart, 1);
  EXPECT_EQ(settings.ImageHEnd, 1024);
  EXPECT_EQ(settings.ImageVStart, 1);
  EXPECT_EQ(settings.ImageVEnd, 256);
  EXPECT_EQ(settings.ImageHBin, 1);
  EXPECT_EQ(settings.ImageVBin, 1);
}

TEST(AcqDataTest, RandomTrackAreasSpanTheBinnedWidthAndOneBinPerTrack) {
  AcqData settings;
  settings.CustomTrackHBin = 3;
  // The list holds pairs of first and last row. 1024 columns hold 341 bins of 3, so the right
  // column is 1023; rows 20 to 25 make one bin of 25 - 20 + 1 = 6.
  settings.BuildRandomTrackAreas({1, 10, 20, 25});
  ASSERT_EQ(settings.NumberRandomTracks, 2);
  EXPECT_EQ(settings.RandomTracks[0], (ReadoutArea{1, 10, 1023, 1, 10, 3}));
  EXPECT_EQ(settings.RandomTracks[1], (ReadoutArea{1, 25, 1023, 20, 6, 3}));
}

TEST(AcqDataTest, TitleJoinsTheChosenElementsAfterSeparators) {
  AcqData settings;
  settings.UserText = "sample";
  settings.HeadModel = "TH512";
  settings.TitleNumber = 7;
  settings.TitleDigits = 3;
  settings.TitleSeparator = '-';
  // Six flags are set and six elements follow the title text, each after a separator.
  settings.TitleFlags = {1, 1, 1, 1, 1, 1, 0};
  std::tm moment{};
  moment.tm_year = 2021 - 1900;
  // tm_mon counts from 0, so 2 is March and prints as 03.
  moment.tm_mon = 2;
  moment.tm_mday = 4;
  moment.tm_hour = 9;
  moment.tm_min = 5;
  moment.tm_sec = 30;
  EXPECT_EQ(settings.ComposeTitle(moment, std::string("lab-pc")),
            "Untitled-sample-lab-pc-TH512-2021-03-04-09.05.30-007");
  settings.TitleFlags = {0, 1, 0, 1, 1, 0, 0};
  // A chosen element with no value is not left out: words that say it is unknown take its place.
  EXPECT_EQ(settings.ComposeTitle(std::nullopt, std::nullopt),
            "Untitled-Unknown computer-Unknown date-Unknown time");
}

}  // namespace
}  // namespace tarvo
