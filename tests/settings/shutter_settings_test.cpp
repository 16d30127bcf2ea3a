#include "settings/shutter_settings.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(ShutterSettingsTest, ExternalShutterKeepsEveryMode) {
  ShutterSettings shutter;
  shutter.SetMode(4);
  EXPECT_EQ(shutter.Mode(), 4);
  shutter.SetExternal(1);  // already external: nothing moves
  EXPECT_EQ(shutter.Mode(), 4);
}

TEST(ShutterSettingsTest, InternalShutterParksModesItCannotRun) {
  ShutterSettings shutter;
  shutter.SetMode(4);
  shutter.SetExternal(0);
  EXPECT_EQ(shutter.Mode(), 2);  // 4 needs external drive
  EXPECT_EQ(shutter.SavedMode(), 4);
  shutter.SetMode(5);
  EXPECT_EQ(shutter.Mode(), 2);
  EXPECT_EQ(shutter.SavedMode(), 5);
  shutter.SetMode(3);
  EXPECT_EQ(shutter.Mode(), 3);
  shutter.SetExternal(1);
  EXPECT_EQ(shutter.Mode(), 5);
  EXPECT_EQ(shutter.External(), 1);
}

TEST(ShutterSettingsTest, InternalModeSurvivesSwitchingOff) {
  ShutterSettings shutter;
  shutter.SetMode(1);
  shutter.SetExternal(0);
  EXPECT_EQ(shutter.Mode(), 1);
}

TEST(ShutterSettingsTest, CopyTakesEverythingButTheSavedMode) {
  ShutterSettings source;
  source.SetType(1);
  source.SetMode(7);
  source.SetCustomBgMode(3);
  source.SetCustomMode(4);
  source.SetClosingTime(0.5f);
  source.SetOpeningTime(0.25f);
  source.SetExtraTime(9);
  source.SetCycleFlag(1);
  source.SetExternal(0);  // parks 7
  ShutterSettings copy;
  copy.CopyFrom(source);
  EXPECT_EQ(copy.Type(), 1);
  EXPECT_EQ(copy.Mode(), 2);
  EXPECT_EQ(copy.CustomBgMode(), 3);
  EXPECT_EQ(copy.CustomMode(), 4);
  EXPECT_FLOAT_EQ(copy.ClosingTime(), 0.5f);
  EXPECT_FLOAT_EQ(copy.OpeningTime(), 0.25f);
  EXPECT_EQ(copy.ExtraTime(), 9);
  EXPECT_EQ(copy.CycleFlag(), 1);
  EXPECT_EQ(copy.External(), 0);
  EXPECT_EQ(copy.SavedMode(), 0);
}

}  // namespace
}  // namespace tarvo
