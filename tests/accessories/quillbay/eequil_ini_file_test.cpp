// The record to and from "spectrograph.ini".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "accessories/quillbay/eequil_data.h"
#include "platform/ini_file.h"
#include "record_expectations.h"

namespace tarvo::test {
namespace {

using accessories::EEQuilData;
using accessories::kHole2EdgeDelta;

// Each test works in a directory named after itself, so tests running side by side do not share a
// file. path_ names a file that does not exist until the test saves or writes one.
class QuillbayIniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tarvo_quillbay_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that broke off before TearDown may have left a file here, and its old keys could turn
    // up where a test expects "missing".
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "spectrograph.ini").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The stream is a temporary, so the file is closed, with its text written out, before the next
  // statement loads it. Opening it this way also drops the former content, which lets one test
  // write several files in turn.
  void WriteFile(const std::string& text) const { std::ofstream(path_) << text; }
  std::string FileText() const {
    std::stringstream text;
    text << std::ifstream(path_).rdbuf();
    return text.str();
  }
  std::string Value(const char* section, const char* key) const {
    return platform::ReadIniString(section, key, "missing", 100, path_);
  }
  // Loads through a copy of the path, because LoadFromFile may complete the string it is given.
  // The check is an EXPECT since an ASSERT cannot be used in a function that returns a value;
  // after a failed load the record is still handed back.
  EEQuilData Loaded() const {
    EEQuilData record(nullptr, 0);
    std::string path = path_;
    EXPECT_EQ(record.LoadFromFile(path), 0);
    return record;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(QuillbayIniFile, SavedRecordLoadsBackWhole) {
  EEQuilData saved(nullptr, 0);
  // A field still at its default would compare equal below even if it were never saved or loaded.
  ChangeEveryField(saved);
  std::string path = path_;
  ASSERT_EQ(saved.SaveToFile(path), 0);
  EXPECT_EQ(saved.FromFile, 0);  // saving marks nothing
  EXPECT_TRUE(saved.IniPath.empty());

  CountingNotifier notifier;
  EEQuilData loaded(nullptr, 0);
  loaded.Notifier = &notifier;
  // Set beforehand so that the 0 expected after the load shows the flag being cleared, not merely
  // its starting value.
  loaded.FromEEPROM = 1;
  path = path_;
  ASSERT_EQ(loaded.LoadFromFile(path), 0);
  ExpectSameRecord(loaded, saved);
  EXPECT_EQ(loaded.FromFile, 1);
  EXPECT_EQ(loaded.FromEEPROM, 0);
  EXPECT_EQ(loaded.IniPath, path_);
  // One call for the whole load, not one for each field.
  EXPECT_EQ(notifier.calls, 1);
}

TEST_F(QuillbayIniFile, SaveWritesEachKeyInItsForm) {
  EEQuilData record(nullptr, 0);
  record.CommAddress = 40;
  record.ShutterMode = -1;
  // Above 127 on purpose: written as a signed byte, it would appear in the file as -56.
  record.FilterSensorBits[0] = 200;
  record.NoFilters = 2;
  record.NoGratings = {1, 2, 1};
  // Indices count from 0 and key numbers from 1, so this is GRATBLAZE22. It is written because the
  // second turret's count above is 2.
  record.GratBlaze[1][1] = "MIRR";
  std::string path = path_;
  ASSERT_EQ(record.SaveToFile(path), 0);

  // The record holds 40, yet the file gets 16: the saved key does not follow CommAddress.
  EXPECT_EQ(Value("General", "COMMADD"), "16");
  EXPECT_EQ(Value("General", "SVERNO"), "1.3");
  EXPECT_EQ(Value("General", "IVERNO"), "ZQ001");
  EXPECT_EQ(Value("General", "CURRWAVE"), "703.241");
  EXPECT_EQ(Value("General", "FOCLEN"), "0.25736");
  EXPECT_EQ(Value("wave", "Linear"), "0,1");
  EXPECT_EQ(Value("wave", "Quadratic2"), "0,0,0");
  EXPECT_EQ(Value("wave", "SINFREQUENCY"), "2000");
  EXPECT_EQ(Value("wave", "HOLE2EDGEMINDUM"), "400000");
  EXPECT_EQ(Value("wave", "GRATBLAZE22"), "MIRR");
  EXPECT_EQ(Value("wave", "GRATSTART22"), "160000");
  EXPECT_EQ(Value("wave", "GRATLINES12"), "missing");  // turret 1 has one grating
  EXPECT_EQ(Value("slit", "POLYSLIT22"), "800,2200");
  EXPECT_EQ(Value("slit", "MAXSTEPS2"), "4800");
  EXPECT_EQ(Value("flipper", "MINDUM"), "100000");
  EXPECT_EQ(Value("filter", "FILTER1SENSORBITS"), "200");
  EXPECT_EQ(Value("filter", "LABEL3"), "missing");  // two filters
  EXPECT_EQ(Value("shutter", "SHUTTERMODE"), "-1");
  EXPECT_EQ(Value("shutter", "SHUTTEROPENTIME"), "20");

  // A new file takes the sections, and each section's keys, in the order written.
  const std::string text = FileText();
  std::size_t at = 0;
  for (const char* line : {"[General]",
                           "COMMADD=16",
                           "IDSTRING=",
                           "SVERNO=",
                           "CURRSLIT2=",
                           "[wave]",
                           "MINDUM=5000",
                           "MAXSTEPS=",
                           "TURRET=1",
                           "DETOFFSET=192",
                           "POLY1=",
                           "Linear=",
                           "Quadratic3=",
                           "SINPHASE=",
                           "HOLE1FINDDIST=",
                           "HOLE2EDGEDELTA=",
                           "NOTURRETS=",
                           "NOGRATS=",
                           "GRATLINES1=",
                           "GRATBLAZE1=",
                           "GRATOFFSET1=",
                           "GRATSTART1=",
                           "NOGRATS2=",
                           "GRATSTART31=",
                           "[slit]",
                           "MAXSTEPS=",
                           "MINDUM2=",
                           "POLYSLIT1=",
                           "POLYSLIT22=",
                           "[filter]",
                           "NOFILTS=2",
                           "LABEL1=",
                           "LABEL2=",
                           "FILTERRESETOFFSET=",
                           "FILTER1SENSORBITS=",
                           "FILTER1DELTA=",
                           "FILTER2SENSORBITS=",
                           "[flipper]",
                           "[shutter]",
                           "SHUTTERMODE=",
                           "SHUTTERTYPE=",
                           "SHUTTERCUSTOMBGMODE=",
                           "SHUTTERCUSTOMAQMODE=",
                           "SHUTTEROPENTIME=",
                           "SHUTTERCLOSETIME=",
                           "SHUTTERFREQLIMIT="}) {
    // Each search starts just after the previous match, so a name used in two sections must be
    // found again in the later one: the second "MAXSTEPS=" cannot be satisfied by the one under
    // [wave]. Keys between two listed lines are passed over.
    const std::size_t found = text.find(line, at);
    // Has to stop the test: npos + 1 wraps to 0, and the next search would start again from the
    // top of the file.
    ASSERT_NE(found, std::string::npos) << line;
    at = found + 1;
  }
}

TEST_F(QuillbayIniFile, LoadBringsCountsAndBlazeIntoRange) {
  WriteFile(
      "[General]\nSVERNO=1.3\n[wave]\nTURRET=0\nNOGRATS=5\nNOGRATS2=0\nGRATBLAZE1=12345\n"
      "[filter]\nNOFILTS=9\nLABEL6=Last\nFILTER6SENSORBITS=300\n");
  const EEQuilData record = Loaded();
  EXPECT_EQ(record.Turret, 1);
  // Too large and too small both end at 3: the 5 is cut to it, and the 0 becomes 3 rather than 1.
  // The third count has no key in this file.
  EXPECT_EQ(record.NoGratings, (std::array<std::int32_t, 3>{3, 3, 3}));
  // A blaze text keeps four characters, so the 5 of 12345 is dropped.
  EXPECT_EQ(record.GratBlaze[0][0], "1234");
  EXPECT_EQ(record.GratBlaze[0][1], "300");  // the reader's default
  EXPECT_EQ(record.NoFilters, 6);
  EXPECT_EQ(record.FilterLabel[5], "Last");
  // Only the low byte is kept: 300 = 256 + 44, so the field holds 44.
  EXPECT_EQ(record.FilterSensorBits[5], 300 % 256);
  EXPECT_EQ(record.GratStart[0][2], 0);  // the reader's default, not the record's
  EXPECT_EQ(record.MaxSteps[1], 1000);
}

TEST_F(QuillbayIniFile, VersionGatesDecideWhatIsRead) {
  struct Case {
    const char* sverno;  // null: no SVERNO key
    bool from11, from12, from13;
  };
  // Gates add up: a version reads whatever the earlier ones read and its own keys besides. A file
  // without SVERNO is treated like 1.0.
  const Case cases[] = {{nullptr, false, false, false},
                        {"1.0", false, false, false},
                        {"1.1", true, false, false},
                        {"1.2", true, true, false},
                        {"1.3", true, true, true}};
  for (const Case& c : cases) {
    std::string text = "[General]\n";
    if (c.sverno != nullptr) text += std::string("SVERNO=") + c.sverno + "\n";
    // The same keys stand in every file, whatever its version, so only SVERNO can make the
    // difference. Their values differ from the ones expected when a key is skipped, which tells a
    // key that was read from one that was ignored.
    text += "CURRSLIT2=5.5\n[wave]\nSINPHASE=1.5\nHOLE2EDGEDELTA=7\nNOTURRETS=2\n";
    text += "[slit]\nPOLYSLIT12=1,2\nMINDUM2=1234\n[shutter]\nSHUTTERTYPE=4\n";
    text += "[filter]\nFILTERRESETOFFSET=99\nFILTER1DELTA=5\n";
    WriteFile(text);
    const EEQuilData record = Loaded();
    const char* name = c.sverno != nullptr ? c.sverno : "missing";
    EXPECT_EQ(record.SinPhase, c.from11 ? 1.5f : 0.812f) << name;
    EXPECT_EQ(record.Hole[kHole2EdgeDelta], c.from11 ? 7 : 1000) << name;
    EXPECT_EQ(record.NoTurrets, c.from11 ? 2 : 1) << name;
    EXPECT_EQ(record.ShutterType, c.from11 ? 4 : 1) << name;
    EXPECT_EQ(record.CurrentOutputSlit, c.from12 ? 5.5f : 25.0f) << name;
    EXPECT_EQ(record.PolyOutputSlit[1], c.from12 ? 2 : 10) << name;
    EXPECT_EQ(record.FilterResetOffset, c.from13 ? 99 : 160) << name;
    EXPECT_EQ(record.FilterDelta[0], c.from13 ? 5 : 0) << name;
    EXPECT_EQ(record.MinDum[4], 1234) << name;  // the output slit's keys have no gate
  }
}

TEST_F(QuillbayIniFile, MalformedListsLeaveTheirFields) {
  // Linear has one number of two and Quadratic1 two of three. Neither list is taken in part:
  // Linear[0] stays 0 and does not become 5. Quadratic2 is complete and is read, so a short list
  // does not stop those after it.
  WriteFile(
      "[wave]\nLinear=5\nQuadratic1=1,2\nQuadratic2=4,5,6\n"
      "[slit]\nPOLYSLIT1=7\nPOLYSLIT2=900,10\n");
  const EEQuilData record = Loaded();
  EXPECT_EQ(record.Linear, (std::array<float, 2>{0.0f, 1.0f}));
  EXPECT_EQ(record.Quadratic[0], (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(record.Quadratic[1], (std::array<float, 3>{4.0f, 5.0f, 6.0f}));
  // The first point keeps {-80, 10}; the second has the same width.
  EXPECT_EQ(record.PolySlit, (std::array<std::int32_t, 4>{-80, 10, 900, 10}));
  // A new record has nonzero coefficients from its default points, so the zeros show that loading
  // derives them again. The divisor is the difference of the two widths, here 10 - 10 = 0, and
  // that case gives zeros instead of a division.
  EXPECT_EQ(record.SlitCoef, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST_F(QuillbayIniFile, PathIsCompletedInPlace) {
  EEQuilData record(nullptr, 0);
  // Joining with an empty name leaves a trailing separator, which marks the path as a folder; the
  // save then appends the file name to the caller's string.
  std::string path = (dir_ / "").string();
  ASSERT_EQ(record.SaveToFile(path), 0);
  EXPECT_EQ(path, path_);
  std::string bare = (dir_ / "bench").string();
  // No bench.ini exists in the new directory, yet the load answers 0: an absent file is not
  // reported as a failure.
  ASSERT_EQ(record.LoadFromFile(bare), 0);
  EXPECT_EQ(bare, (dir_ / "bench.ini").string());
  EXPECT_EQ(record.IniPath, bare);
}

TEST_F(QuillbayIniFile, SaveThatCannotWriteAnswersOne) {
  EEQuilData record(nullptr, 0);
  // The folder is never created, and the save answers 1 instead of creating it.
  std::string path = (dir_ / "no such folder" / "spectrograph.ini").string();
  EXPECT_EQ(record.SaveToFile(path), 1);
}

}  // namespace
}  // namespace tarvo::test
