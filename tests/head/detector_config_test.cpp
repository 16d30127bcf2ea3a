// The detector.ini reader on small files written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "head/detector_config.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

// A complete file for a head without the I2C sequencer; `changes` replaces or adds
// lines "key=value" of the head section ("-" as value drops the key).
std::string MakeIni(const std::map<std::string, std::string>& changes = {},
                    const std::string& readOutSpeeds = "1,2,16,32") {
  // The tests expect these numbers back or change single keys of them, so a new default here also
  // changes what several tests must expect.
  std::map<std::string, std::string> head = {{"Pixel", "26 x 26"},
                                             {"Format", "1024x256"},
                                             {"DummyPixels", "8,8,0,0"},
                                             {"DataHShiftSpeed", "16,1,2,16,32"},
                                             {"DataVShiftSpeed", "20,20,40,80,160"},
                                             {"DummyVShiftSpeed", "10,0,0,0,0"},
                                             {"DummyHShiftSpeed", "16,0,0,0,0"},
                                             {"CodeFile", "prog.cof"},
                                             {"Cooling", "Vacuum"}};
  // Assigning also adds a key that the defaults lack, such as TemperatureShutdown; dropping a key
  // that is not there does nothing.
  for (const auto& [key, value] : changes) {
    if (value == "-") {
      head.erase(key);
    } else {
      head[key] = value;
    }
  }
  // Head and Controller name the sections that follow, so renaming "TestHead" or "Card" means
  // changing both the value and the section header.
  std::string text = "[System]\nOperation=4\nHead=TestHead\nController=Card\n\n[TestHead]\n";
  for (const auto& [key, value] : head) text += key + "=" + value + "\n";
  // Cooling=Vacuum in the head section picks the key Vacuum here; its four numbers come back as
  // Highest, Lowest, ControllerHighest and ControllerLowest.
  text += "\n[Card]\nReadOutSpeeds=" + readOutSpeeds + "\n\n[Cooling]\nVacuum=20,-90,25,-95\n";
  return text;
}

// Gives each test its own directory plus fresh settings and tables. Within one test, acq and
// tables live on from one Read to the next, so a value may stem from an earlier file; tests that
// depend on a starting value set it again first.
class DetectorConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests of this fixture that run at the same time in
    // separate processes do not overwrite each other's detector.ini.
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvo-head-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  DetectorConfigResult Read(const std::string& text, bool isUsb = false) {
    std::string path = (dir_ / "detector.ini").string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the reader opens the file. Opening it also truncates what an earlier Read wrote.
    std::ofstream(path) << text;
    return ReadDetectorConfig(path, isUsb, acq, tables);
  }

  std::filesystem::path dir_;
  AcqData acq;
  CameraConfigTables tables;
};

TEST_F(DetectorConfig, ReadsACompleteFile) {
  DetectorConfigResult result = Read(MakeIni());
  EXPECT_EQ(result.Incomplete, 0);
  EXPECT_EQ(acq.HeadModel, "TestHead");
  EXPECT_EQ(acq.Operation, 4);
  EXPECT_EQ(acq.DetectorWidth, 1024);
  EXPECT_EQ(acq.DetectorHeight, 256);
  EXPECT_EQ(acq.ImageHEnd, 1024);
  EXPECT_EQ(acq.ImageVEnd, 256);
  EXPECT_FLOAT_EQ(acq.PixelWidth, 26.0f);
  // The first number of DataVShiftSpeed is the shift time, 20 us stored as 20e-6 s; the other four
  // form the speed list, so VSSpeeds[3] is 160.
  EXPECT_FLOAT_EQ(acq.VSTime, 20e-6f);
  EXPECT_FLOAT_EQ(tables.VerticalSpeedTable[0], 20.0f);
  EXPECT_EQ(acq.NumberVSSpeeds, 4);
  EXPECT_FLOAT_EQ(acq.VSSpeeds[3], 160.0f);
  EXPECT_FLOAT_EQ(acq.DummyVSTime, 10e-6f);
  EXPECT_EQ(acq.NumberADChannels, 1);
  EXPECT_EQ(acq.ADChannels[0].NumberHSSpeeds[0], 4);
  EXPECT_EQ(tables.ControllerProgramPath, (dir_ / "prog.cof").string());
  EXPECT_EQ(tables.Cooler.Highest, 20);
  EXPECT_EQ(tables.Cooler.Lowest, -90);
  EXPECT_EQ(tables.Cooler.ControllerHighest, 25);
  EXPECT_EQ(tables.Cooler.ControllerLowest, -95);
  // MakeIni writes neither temperature key, so -20 and 10 are the reader's defaults for this kind
  // of head.
  EXPECT_EQ(acq.TemperatureShutdown, -20);
  EXPECT_EQ(acq.TemperatureRate, 10);
}

// With a blank alone between the numbers, the 512 is not taken: the height is 256, a number that
// the text does not contain. With an "x" the second number counts.
TEST_F(DetectorConfig, FormatNeedsASeparatorOtherThanBlanks) {
  Read(MakeIni({{"Format", "1024 512"}}));
  EXPECT_EQ(acq.DetectorWidth, 1024);
  EXPECT_EQ(acq.DetectorHeight, 256);
  Read(MakeIni({{"Format", "1024x512"}}));
  EXPECT_EQ(acq.DetectorHeight, 512);
}

// The first number, 16, is the shift time (1.6e-5 s) and the rest is the list 1, 2, 16, 32. The
// index 7 lies outside the list and moves to 2, where the list holds 16.
TEST_F(DetectorConfig, HorizontalSpeedsAndTheSelectedIndex) {
  acq.HSSpeedIndex = 7;
  Read(MakeIni());
  EXPECT_FLOAT_EQ(acq.HSTime, 1.6e-5f);
  EXPECT_EQ(acq.NumberHSSpeeds, 4);
  EXPECT_FLOAT_EQ(acq.HSSpeeds[3], 32.0f);
  EXPECT_EQ(acq.HSSpeedIndex, 2);
  EXPECT_FLOAT_EQ(acq.DummyHSTime, acq.HSTime);

  // The first Read moved the index, so it is set again. The 0 now ends the list after the speed 1;
  // 16 is no longer among the counted speeds, and the index stays as it was.
  acq.HSSpeedIndex = 7;
  Read(MakeIni({{"DataHShiftSpeed", "16,1,0,16,32"}}));
  EXPECT_EQ(acq.NumberHSSpeeds, 1);
  EXPECT_EQ(acq.HSSpeedIndex, 7);
}

// Zeros do not count as read-out speeds: "5,3,0,0" has two, fewer than the four of
// DataHShiftSpeed, and they become the list.
TEST_F(DetectorConfig, FewerReadOutSpeedsReplaceTheSpeedList) {
  Read(MakeIni({}, "5,3,0,0"));
  EXPECT_EQ(acq.NumberHSSpeeds, 2);
  EXPECT_FLOAT_EQ(acq.HSSpeeds[0], 5.0f);
  EXPECT_FLOAT_EQ(acq.HSSpeeds[1], 3.0f);
  // No PipeLine key and fewer than four read-out speeds: all stages 0.
  EXPECT_EQ(acq.ControllerPipeLine[0], 0);

  // Four read-out speeds are not fewer than four, so the list comes from DataHShiftSpeed again and
  // starts with 1, not 5. The stages then become 3 instead of 0.
  Read(MakeIni({}, "5,3,2,1"));
  EXPECT_EQ(acq.NumberHSSpeeds, 4);
  EXPECT_FLOAT_EQ(acq.HSSpeeds[0], 1.0f);
  EXPECT_EQ(acq.ControllerPipeLine[0], 3);
}

// Incomplete is worked out anew by each Read: the 0 below follows three files that gave 1.
TEST_F(DetectorConfig, MissingMandatoryValuesMarkTheFileIncomplete) {
  EXPECT_EQ(Read(MakeIni({{"Pixel", "-"}})).Incomplete, 1);
  // The word inside a longer text counts as missing.
  EXPECT_EQ(Read(MakeIni({{"DataVShiftSpeed", "20,NOERRORS"}})).Incomplete, 1);
  EXPECT_EQ(Read(MakeIni({{"DummyHShiftSpeed", "-"}})).Incomplete, 1);
  // CodeFile is mandatory for USB cameras only.
  EXPECT_EQ(Read(MakeIni({{"CodeFile", "ERROR"}})).Incomplete, 0);
  EXPECT_EQ(Read(MakeIni({{"CodeFile", "ERROR"}}), true).Incomplete, 1);
}

// Both keys are out of range on one side: a shutdown of 20 comes down to 10, and a rate of 0 goes
// up to 1.
TEST_F(DetectorConfig, TemperatureLimitsAreClamped) {
  Read(MakeIni({{"TemperatureShutdown", "20"}, {"TemperatureRate", "0"}}));
  EXPECT_EQ(acq.TemperatureShutdown, 10);
  EXPECT_EQ(acq.TemperatureRate, 1);
}

// With Vexa=1 the file counts as complete although DataVShiftSpeed and DummyHShiftSpeed, mandatory
// for the other heads, are absent. The temperature defaults are 3 and 10 here, against 10 and -20
// for TestHead.
TEST_F(DetectorConfig, SequencerHeadWithXr4ModelGetsItsRampDefaults) {
  std::string text =
      "[System]\nOperation=4\nHead=XR4-head\n[XR4-head]\nPixel=13.5x13.5\n"
      "Format=2048x512\nDummyPixels=8,8,0,0\nVexa=1\n";
  EXPECT_EQ(Read(text).Incomplete, 0);
  EXPECT_EQ(acq.Vexa, 1);
  EXPECT_EQ(acq.TemperatureRate, 3);
  EXPECT_EQ(acq.TemperatureShutdown, 10);
  EXPECT_EQ(acq.DetectorWidth, 2048);
}

// Calls the reader directly, because Read would create the file. The settings are still filled in,
// so a caller has to look at Incomplete to learn that nothing was read.
TEST_F(DetectorConfig, AMissingFileDescribesASequencerHead) {
  std::string path = (dir_ / "absent.ini").string();
  DetectorConfigResult result = ReadDetectorConfig(path, false, acq, tables);
  EXPECT_EQ(result.Incomplete, 1);
  EXPECT_EQ(acq.Vexa, 1);
  EXPECT_EQ(acq.PhotonCountingCCD, 1);
  EXPECT_EQ(acq.Type, 1);
  EXPECT_EQ(acq.Temperature, -999);
  EXPECT_EQ(acq.DetectorWidth, 1024);
}

}  // namespace
}  // namespace tarvo
