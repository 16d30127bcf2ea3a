// The head record's exports on a head with the I2C sequencer: saving the
// head's record as an INI file, loading an edited one into the head's EEPROM,
// and the head's start-up from that file when its EEPROM holds no record.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/sequencer_head_fixture.h"
#include "platform/ini_file.h"

namespace tarvo::test {
namespace {

// Exercises the head-record exports through a simulated camera that is already running when each
// test body begins. The helpers cover the three places a record can be seen: INI files in the
// test's configuration folder, the raw EEPROM bytes, and an acquired image that comes out right
// only if the head was set up properly. Tests that swap the simulated head shut the camera down
// first and call Initialize again, so that start-up reads the new contents. Files saved before
// such a swap serve as the reference for what is read afterwards.
class EepromExports : public SequencerHeadCamera {
 protected:
  std::string Path(const char* name) const { return ConfigFile(name).string(); }
  static std::string HeadModel() {
    std::vector<char> model(261);
    EXPECT_EQ(GetHeadModel(model.data()), ST_SUCCESS);
    return model.data();
  }
  // The buffer is cut to the count the simulator returns, so comparing two snapshots compares only
  // bytes it delivered.
  static std::vector<std::uint8_t> Eeprom() {
    std::vector<std::uint8_t> bytes(2048);
    bytes.resize(tarvo_sim_head_eeprom(0, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return bytes;
  }
  // A missing key reads as "absent". Two missing keys therefore compare equal, so a test comparing
  // two files should also check that the key exists in one of them.
  static std::string Key(const std::string& file, const std::string& section, const char* key) {
    return platform::ReadIniString(section, key, "absent", 64, file);
  }
  // A failed assertion here ends only this helper; the calling test carries on.
  void Write(const std::string& file, const std::string& section, const char* key,
             const char* value) {
    ASSERT_TRUE(platform::WriteIniString(section, key, value, file));
  }
  // Waits for idle before fetching, because GetAcquiredData refuses while the camera is acquiring.
  void ExpectRampImage() {
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    UseImage(kImage);
    ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
    std::vector<std::int32_t> data(static_cast<std::size_t>(kImage.Pixels()));
    ASSERT_EQ(GetAcquiredData(data.data(), static_cast<std::uint32_t>(data.size())), ST_SUCCESS);
    ExpectRampFrames(data, {kImage}, 1, [](std::int32_t) { return std::pair{1, 1}; });
  }

  const RampArea kImage{1, 64, 1, 32, 2, 2};
};

TEST_F(EepromExports, AnEditedFileGoesIntoTheEepromAndComesBackOutWithItsTexts) {
  const std::string model = HeadModel();
  ASSERT_EQ(SaveEEPROMToFile(Path("head.ini").c_str()), ST_SUCCESS);
  EXPECT_EQ(Key(Path("head.ini"), model, "Vexa"), "1");
  // Raw bytes, so that the refused load below is shown to have written nothing at all.
  const std::vector<std::uint8_t> before = Eeprom();

  Write(Path("head.ini"), "System", "Grade", "B");
  Write(Path("head.ini"), "System", "SpecialFeatures", "DualAmp");
  // Behind the diagnostic gate only.
  EXPECT_EQ(LoadEEPROM(Path("head.ini").c_str()), ST_ERROR);
  EXPECT_EQ(Eeprom(), before);

  // Opens the gate without restarting the camera; the next load already passes.
  SetConfigKey("System", "Debug", "1");
  ASSERT_EQ(LoadEEPROM(Path("head.ini").c_str()), ST_SUCCESS);
  EXPECT_NE(Eeprom(), before);
  EXPECT_EQ(HeadState().registers[0xFB], 0);  // write-protected again
  // Saved under a second name because head.ini holds the edits already; only a fresh file shows
  // what the EEPROM returns.
  ASSERT_EQ(SaveEEPROMToFile(Path("again.ini").c_str()), ST_SUCCESS);
  EXPECT_EQ(Key(Path("again.ini"), "System", "Grade"), "B");
  EXPECT_EQ(Key(Path("again.ini"), "System", "SpecialFeatures"), "DualAmp");
  EXPECT_NE(Key(Path("head.ini"), "System", "CCDSerialNumber"), "absent");
  EXPECT_EQ(Key(Path("again.ini"), "System", "CCDSerialNumber"),
            Key(Path("head.ini"), "System", "CCDSerialNumber"));

  // The head is programmed again for the record it now holds.
  ExpectRampImage();
}

TEST_F(EepromExports, FailuresOfTheHeadAndOfFilesAreAnswered) {
  // With the gate open, the failures below come from the file or the head, not from ST_ERROR.
  SetConfigKey("System", "Debug", "1");
  EXPECT_EQ(LoadEEPROM(Path("missing.ini").c_str()), ST_LOAD_FAILED);
  EXPECT_EQ(SaveEEPROMToFile((ConfigDir() + "/no/such/dir/head.ini").c_str()), ST_ARG1_INVALID);
  // Made while the head still answers, so the later load has a good file and can fail only on the
  // head.
  ASSERT_EQ(SaveEEPROMToFile(Path("head.ini").c_str()), ST_SUCCESS);

  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 1), 1);
  EXPECT_EQ(SaveEEPROMToFile(Path("other.ini").c_str()), ST_NOT_INITIALIZED);
  EXPECT_EQ(LoadEEPROM(Path("head.ini").c_str()), ST_LOAD_FAILED);
  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 0), 1);
  EXPECT_EQ(HeadState().registers[0xFB], 0);
}

// The record is saved first, since the replaced EEPROM can no longer supply it; detector.ini is
// then its only source at start-up.
TEST_F(EepromExports, AHeadWithoutARecordStartsFromItsIniForm) {
  ASSERT_EQ(SaveEEPROMToFile(Path("head.ini").c_str()), ST_SUCCESS);
  ShutDown();
  std::filesystem::copy_file(Path("head.ini"), Path("detector.ini"),
                             std::filesystem::copy_options::overwrite_existing);
  for (std::int32_t contents : {TARVO_SIM_EEPROM_ERASED, TARVO_SIM_EEPROM_GARBAGE}) {
    SCOPED_TRACE(contents);
    TarvoSimHeadOptions options{};
    tarvo_sim_default_head_options(&options);
    options.eeprom_contents = contents;
    ASSERT_EQ(tarvo_sim_set_head(0, &options), 1);
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    int32_t width = 0, height = 0;
    ASSERT_EQ(GetDetector(&width, &height), ST_SUCCESS);
    EXPECT_EQ(width, kEmWidth);
    ExpectRampImage();
    ShutDown();
  }
}

TEST_F(EepromExports, EveryEepromFormAndRecordVersionStartsTheHead) {
  ASSERT_EQ(SaveEEPROMToFile(Path("eight.ini").c_str()), ST_SUCCESS);
  // Pins the reference to a real value, so the Format comparisons in the loop cannot pass on two
  // missing keys.
  ASSERT_EQ(Key(Path("eight.ini"), HeadModel(), "Format"), "512,512");
  struct Case {
    std::int32_t form, version;
  };
  for (const Case c :
       {Case{TARVO_SIM_EEPROM_TWO_BYTE_ADDRESS, 12}, Case{TARVO_SIM_EEPROM_EIGHT_BLOCKS, 5},
        Case{TARVO_SIM_EEPROM_TWO_BYTE_ADDRESS, 5}}) {
    SCOPED_TRACE(std::to_string(c.form) + " version " + std::to_string(c.version));
    // Ends the fixture's camera in the first round and the previous case's camera in later ones.
    ShutDown();
    TarvoSimHeadOptions options{};
    tarvo_sim_default_head_options(&options);
    options.eeprom_form = c.form;
    options.record_version = c.version;
    ASSERT_EQ(tarvo_sim_set_head(0, &options), 1);
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    ExpectRampImage();
    ASSERT_EQ(SaveEEPROMToFile(Path("other.ini").c_str()), ST_SUCCESS);
    // The same record, whatever form holds it.
    EXPECT_EQ(Key(Path("other.ini"), "System", "CCDSerialNumber"),
              Key(Path("eight.ini"), "System", "CCDSerialNumber"));
    EXPECT_EQ(Key(Path("other.ini"), HeadModel(), "Format"),
              Key(Path("eight.ini"), HeadModel(), "Format"));
  }
}

// A silent head fails Initialize, whereas one that answers with an unusable record can start from
// its INI form.
TEST_F(EepromExports, AHeadThatDoesNotAnswerIsNotStarted) {
  ShutDown();
  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 1), 1);
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_LOAD_FAILED);
  ASSERT_EQ(tarvo_sim_set_head_no_acknowledge(0, 0), 1);
}

}  // namespace
}  // namespace tarvo::test
