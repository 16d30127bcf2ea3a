// The head record's INI form: the record through the file and back onto a
// head of every EEPROM form, the keys as written, hand-written and cut files,
// the speed sections, and loading over what the head holds.
#include <gtest/gtest.h>

#include "head/record_fixture.h"
#include "platform/ini_file.h"

namespace tarvo::test {
namespace {

// Takes the record through its INI form: out of a FakeHead or hand-set fields into a file, and
// from a file back into a record, the settings or another head. Files are checked key by key,
// records field by field and heads byte by byte. The order of calls matters for the speed tables,
// since they travel through the settings and a PCI head reverses them both when saving and when
// writing to the EEPROM. What the file has no key for comes from defaults, or from the head itself
// when a file is loaded over it.
class HeadRecordIni : public RecordTest {
 protected:
  // The fallback text makes an absent key distinguishable from one that is present but empty.
  std::string Key(const std::string& section, const std::string& key, const std::string& path) {
    return platform::ReadIniString(section, key, "<none>", 255, path);
  }
};

// One kind of head. The camera type and the Galeth flag matter for USB heads only; a type of 10
// adds the intensifier page to the image.
struct Form {
  const char* name;
  EepromForm form;
  std::int32_t version;
  std::int32_t usbType;
  bool galeth;
};

// A blank head still gets the camera type and Galeth flag of the full one, because it has to be
// the same kind of head for the images to be comparable.
void PrepareHead(FakeHead& head, const Form& f, bool blank) {
  head.usbCameraType = f.usbType;
  head.galeth = f.galeth;
  if (f.form == EepromForm::kUsb) {
    head.UsbImage() = UsbImage(f.version, f.usbType == 10);
    // The image is built first and zeroed afterwards, which leaves it at its full size.
    if (blank) std::fill(head.UsbImage().begin(), head.UsbImage().end(), std::uint8_t{0});
    return;
  }
  if (!blank) {
    const auto blocks = PciBlocks(f.version);
    for (std::size_t k = 0; k < 8; ++k) head.Block(k) = blocks[k];
  }
}

// EEPROM -> record -> INI file -> record -> EEPROM of a blank head. The
// second head holds what the first did, except what the INI form holds only
// to its printed precision or not at all.
TEST_F(HeadRecordIni, TheRecordGoesThroughItsIniFormOntoEveryEepromForm) {
  const Form forms[] = {
      {"eight devices, new layout", EepromForm::kEightDevices, 12, 0, false},
      {"eight devices, old layout", EepromForm::kEightDevices, 3, 0, false},
      {"two-byte addresses", EepromForm::kTwoByteAddress, 12, 0, false},
      {"USB Galeth head", EepromForm::kUsb, 12, 5, true},
      {"USB intensified head", EepromForm::kUsb, 12, 10, false},
      {"USB head, layout 11", EepromForm::kUsb, 11, 10, false},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const bool usb = f.form == EepromForm::kUsb;
    FakeHead a(f.form);
    PrepareHead(a, f, false);
    AcqData settingsA = FreshSettings(usb);
    EEVexaData recordA(a, settingsA);
    ASSERT_EQ(recordA.ReadFromCamera(), kHeadRecordOk);
    // The row's index, taken from its address, gives each form a file of its own, so no keys are
    // left over from the row before.
    const std::string path = PathOf(std::string("saved-") + std::to_string(&f - forms) + ".ini");
    ASSERT_EQ(recordA.SaveToIni(path), kHeadRecordOk);

    FakeHead b(f.form);
    PrepareHead(b, f, true);
    AcqData settingsB = FreshSettings(usb);
    EEVexaData recordB(b, settingsB);
    // Head b is not read first. Fields without a key in the file therefore hold defaults and not
    // values of b.
    ASSERT_EQ(recordB.LoadFromIni(path), kHeadRecordOk);
    ASSERT_EQ(recordB.WriteToCamera(), kHeadRecordOk);

    if (!usb) {
      auto expected = PciBlocks(f.version);
      PutFloat(expected[1], 56, 12.3457f);  // "%g" keeps six digits
      // The speed blocks match too, because two reversals cancel out. With four speeds, a's record
      // 0 is read into entry 0, saved under speed 3, loaded into entry 3 and written to record 0
      // again.
      for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(b.Block(k), expected[k]) << "block " << k;
      continue;
    }
    std::vector<std::uint8_t> expected = UsbImage(f.version, f.usbType == 10);
    // A scratch block, so that PutFloat can lay out the bytes. The four bytes are then copied to
    // block 1 of the image, which starts at 255: 255 + 56 = 311.
    Block settingsBlock{};
    PutFloat(settingsBlock, 56, 12.3457f);
    std::copy_n(settingsBlock.begin() + 56, 4, expected.begin() + 255 + 56);
    if (f.usbType == 10) {
      // The MCP points and values have no keys: the new head has the defaults.
      Block page{};
      page[78] = 255;
      PutU32(page, 83, 1);
      // Bytes 77 to 86 of page 7 hold the MCP points and values. The copy stops just short of byte
      // 87, which the next step handles.
      std::copy_n(page.begin() + 77, 10, expected.begin() + 255 * 7 + 77);
      // Layout 11 has no such field, so the writer leaves the 0 of the blank image there, while
      // layout 12 writes the value.
      if (f.version <= 11) expected[255 * 7 + 87] = 0;  // not in that layout
    }
    EXPECT_EQ(b.UsbImage(), expected);
  }
}

TEST_F(HeadRecordIni, WritesTheKeysThatConfigurationReadersExpect) {
  FakeHead head(EepromForm::kEightDevices);
  Load(head, PciBlocks(12));
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);
  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);
  const std::string path = PathOf("saved.ini");
  ASSERT_EQ(record.SaveToIni(path), kHeadRecordOk);

  struct Expected {
    const char* section;
    const char* key;
    const char* value;
  };
  // The digits in the calibration keys count from 1, in the order gain set, channel, position:
  // ChHROffset343 is ChHROffset[2][3][2], and Speed3Par4 is SpeedPar[2][3]. TemperatureOffset0
  // counts from 0. The filter is printed in decimal, so 0xE4E4 becomes 58596. In a speed section,
  // key 64 is table byte 0 and key 106 is 64 + 42, the last byte.
  const Expected keys[] = {
      {"System", "Head", "QM310_AB"},
      {"System", "Controller", "KMX-20"},
      {"System", "Operation", "4"},
      {"System", "SpecialFeatures", "EXTRA"},
      {"System", "InstrumentVersionInfo", "IV0042AB"},
      {"Cooling", "Vacuum", "20,-100,28,-100"},
      {"KMX-20", "Type", "PCI-vexa"},
      {"QM310_AB", "Format", "640,480"},
      {"QM310_AB", "Pixel", "16,13.5"},
      {"QM310_AB", "DummyPixels", "11,10,6,7"},
      {"QM310_AB", "DataVSSpeed", "12.3457,1,12.3457"},
      {"QM310_AB", "FKVSSpeed", "12.3457,1,12.3457"},
      {"QM310_AB", "Vexa", "1"},
      {"QM310_AB", "CodeFile", "vexa.cof"},
      {"QM310_AB", "KOLMMaster", "master_em.txt"},
      {"QM310_AB", "ADChannels", "2E,2E,3A"},
      {"QM310_AB", "AD2EPipeLine", "4,3,0"},
      {"QM310_AB", "KolmAD3A", "FAST10_3A.txt"},
      {"QM310_AB", "AD2EFilter", "58596"},
      {"QM310_AB", "AD2EBits", "14"},
      {"QM310_AB", "AD2EDataHSSpeed", "10,10,5,3,1"},
      {"QM310_AB", "AD3ABits", "16"},
      {"QM310_AB", "AD3ABinHSSpeed", "1,1"},
      {"QM310_AB", "Cooling", "Three"},
      {"QM310_AB", "MaxGain", "300"},
      {"QM310_AB", "ChNormal111", "7"},
      {"QM310_AB", "ChHROffset343", "-146"},
      {"QM310_AB", "ChHRSensitivity4", "5.5"},
      {"QM310_AB", "Speed3Par4", "4.25"},
      {"QM310_AB", "PreAmpMult", "1,2,4"},
      {"QM310_AB", "CrystalSpeed", "25.5"},
      {"QM310_AB", "TemperatureOffset0", "-3"},
      {"QM310_AB", "GalethReferenceOffset2", "3"},
      {"USBPryzm", "HighByteTempOffset", "32"},
      // Entry s of a PCI head holds the table of speed N - 1 - s.
      {"3A1", "64", "0"},
      {"2E10-HR", "106", "202"},
  };
  for (const Expected& e : keys) EXPECT_EQ(Key(e.section, e.key, path), e.value) << e.key;
}

TEST_F(HeadRecordIni, WritesTheOtherChannelAndCoolingTexts) {
  FakeHead head(EepromForm::kUsb);
  AcqData settings = FreshSettings(true);
  EEVexaData record(head, settings);
  // The fields are set by hand without reading a head. WriteIni refuses a record without this tag.
  record.MakerTag = "Tarvo";
  record.ModelType = "QM3";
  record.ModelNumber = "10";
  // Channels 1 and 3 have no letter and are left out of the list. ADChannels starts with the
  // default channel and then names the existing ones, which gives 2K,2K,4Q.
  record.ADLetter = {'\0', 'K', '\0', 'Q'};
  // A value without a text of its own, which must come out as Unknown; the bench record's 1 is
  // written as Three.
  record.Cooling = 5;
  record.IntensifierGains.PhotoElectrons[3] = 1.5f;
  // Gain set 0, channel 4, position 2, which becomes the digits 42 in the key.
  record.ChNormal[0][3][1] = 1234;
  const std::string path = PathOf("other.ini");
  ASSERT_EQ(record.WriteIni(path), kHeadRecordOk);

  EXPECT_EQ(Key("System", "Controller", path), "USB");
  // The KMX-20 section describes the PCI controller, so a USB head's file has no such section.
  EXPECT_EQ(Key("KMX-20", "Type", path), "<none>");
  EXPECT_EQ(Key("QM310", "AD2KBits", path), "14");
  EXPECT_EQ(Key("QM310", "AD2KDumpHSSpeed", path), "54,54,35,27,13");
  EXPECT_EQ(Key("QM310", "AD4QBits", path), "16");
  EXPECT_EQ(Key("QM310", "ADChannels", path), "2K,2K,4Q");
  EXPECT_EQ(Key("QM310", "Cooling", path), "Unknown");
  // Equal multipliers: gain set 0 only, with two-digit keys.
  EXPECT_EQ(Key("QM310", "ChNormal42", path), "1234");
  EXPECT_EQ(Key("QM310", "ChNormal142", path), "<none>");
  EXPECT_EQ(Key("USBPryzm", "PhotoElectrons3", path), "1.50");

  record.MakerTag = "Other";
  EXPECT_EQ(record.WriteIni(PathOf("refused.ini")), kHeadRecordRejected);
  // The tag is checked before the file is opened, so a refused record does not leave an empty file
  // behind.
  EXPECT_FALSE(std::filesystem::exists(PathOf("refused.ini")));
}

TEST_F(HeadRecordIni, ReadsTheCasesOfHandWrittenFiles) {
  FakeHead head(EepromForm::kEightDevices);
  struct Case {
    const char* what;
    const char* text;
    // Gets the record as read from the text and checks just the fields that the case is about.
    std::function<void(const EEVexaData&)> check;
  };
  const Case cases[] = {
      {"a one-character suffix is not part of the section",
       "[System]\nHead=QM310_A\n[QM310]\nFormat=100,50\n[QM310_A]\nFormat=7,7\n",
       [](const EEVexaData& r) {
         EXPECT_EQ(r.ModelNumber, "10");
         EXPECT_EQ(r.ModelSuffix, "A");
         // The width of 7 in the section with the suffix must be ignored. With two characters, as
         // in the next case, the suffix is part of the section name.
         EXPECT_EQ(r.FormatWidth, 100);
       }},
      {"a longer suffix is",
       "[System]\nHead=QM310_AB\n[QM310]\nFormat=100,50\n[QM310_AB]\nFormat=7,9\n",
       [](const EEVexaData& r) { EXPECT_EQ(r.FormatHeight, 9); }},
      {"no master file named", "[System]\nHead=QM310\n[QM310]\nFormat=100,50\n",
       [](const EEVexaData& r) {
         // The text ERROR stands for a master file that is not named, and the mode is 0. It is a
         // value of the field; the read itself still succeeds.
         EXPECT_EQ(r.MasterFileName, "ERROR");
         EXPECT_EQ(r.KolmMode, 0);
       }},
      {"pattern files without channels",
       "[System]\nHead=QM310\n[QM310]\nKolmLoop1=loop.txt\nKolmFunction=KLM10_x.txt\n"
       "ADChannels=3B,3B\nEPROMVersion=5\n",
       [](const EEVexaData& r) {
         EXPECT_EQ(r.KolmMode, 1);
         // Without a KOLMMaster key the master file comes from KolmLoop1.
         EXPECT_EQ(r.MasterFileName, "loop.txt");
         EXPECT_EQ(r.ADLetter[1], 'A');  // the letters stay
         EXPECT_EQ(r.ADLetter[2], '\0');
         // The prefix is the part of the file name in front of \"10_\", so KLM10_x.txt gives KLM.
         EXPECT_EQ(r.PatternPrefix[1], "KLM");
       }},
      {"the channel list after the default channel",
       "[System]\nHead=QM310\n[QM310]\nADChannels=2A, 1B,2A,7C\nAD1BPipeLine=5,3,0\n"
       "AD1BFilter=12\nKolmAD1B=XY10_1B.txt\nEPROMVersion=6\n",
       [](const EEVexaData& r) {
         // The first entry, 2A, names the default channel. The rest set letters: 1B puts B at
         // index 0, 2A puts A at index 1, and 7C is dropped because there are four channels. The
         // length of 4 keeps the NULs of the empty channels in the comparison.
         EXPECT_EQ(std::string(r.ADLetter.begin(), r.ADLetter.end()), std::string("BA\0\0", 4));
         EXPECT_EQ(r.ADPipeLine[0], 5);
         EXPECT_EQ(r.ADPipeLine[1], 4);
         EXPECT_EQ(r.ADPipeLine[2], 3);
         EXPECT_EQ(r.ADFilter[0], 12u);
         EXPECT_EQ(r.PatternPrefix[0], "XY");
         EXPECT_EQ(r.PatternPrefix[1], "PAT");  // its default file name has no "10_"
       }},
      {"one prefix in old layouts, from the default channel",
       "[System]\nHead=QM310\n[QM310]\nADChannels=2A,2A\nKolmAD2A=OLD10_2A.txt\nEPROMVersion=3\n",
       [](const EEVexaData& r) {
         // Layout 3 has a single prefix, so the one found in the default channel's file name is
         // given to all four channels.
         for (const std::string& prefix : r.PatternPrefix) EXPECT_EQ(prefix, "OLD");
       }},
      {"equal multipliers read the two-digit keys",
       "[System]\nHead=QM310\n[QM310]\nPreAmpMult=1,1,1\nChNormal11=5\nChNormal111=9\n",
       [](const EEVexaData& r) {
         // With equal multipliers the key ChNormal11 counts and ChNormal111 is passed over, so the
         // result is 5 and not 9. Gain set 1 has no keys in this form and gets 1000.
         EXPECT_EQ(r.ChNormal[0][0][0], 5u);
         EXPECT_EQ(r.ChNormal[1][0][0], 1000u);
         EXPECT_EQ(r.ChHRRange[0][3][3], -1);
       }},
      {"different multipliers read three gain sets",
       "[System]\nHead=QM310\n[QM310]\nPreAmpMult=1,2,2\nChNormal11=5\nChNormal111=9\n",
       [](const EEVexaData& r) {
         EXPECT_EQ(r.ChNormal[0][0][0], 9u);
         // A missing key gives -1, which reads as 0xFFFFFFFF in an unsigned 32-bit field.
         EXPECT_EQ(r.ChNormal[1][0][0], 0xFFFFFFFFu);
         EXPECT_EQ(r.PreAmpMult[1], 2.0f);
       }},
      {"the intensifier's high byte from layout 12 on",
       "[System]\nHead=QM310\n[QM310]\nEPROMVersion=11\n[USBPryzm]\nHighByteTempOffset=7\n"
       "LowByteTempOffset=9\nIntensifierTypeNo=GEN3-HQB\n",
       [](const EEVexaData& r) {
         // The 7 in the file is ignored below layout 12 and the default of 32 stays, while the low
         // byte has no such limit and is read.
         EXPECT_EQ(r.HighByteTempOffset, 32);
         EXPECT_EQ(r.LowByteTempOffset, 9);
         EXPECT_EQ(r.IntensifierTypeNo, "GEN3-HQB");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = PathOf("hand.ini");
    WriteFile(path, c.text);
    AcqData settings = FreshSettings();
    EEVexaData record(head, settings);
    ASSERT_EQ(record.ReadIni(path), kHeadRecordOk);
    // None of the texts contains a tag. ReadIni sets it, which is what allows the record to be
    // written to a head later.
    EXPECT_EQ(record.MakerTag, "Tarvo");
    c.check(record);
  }
}

// A file cut short reads as far as it goes; the rest takes the defaults.
TEST_F(HeadRecordIni, AFileCutShortReadsTheRestAsDefaults) {
  FakeHead head(EepromForm::kEightDevices);
  Load(head, PciBlocks(12));
  AcqData saved = FreshSettings();
  EEVexaData record(head, saved);
  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);
  // A value other than the default 0, so that the check at the end can tell a lost key from one
  // that was read.
  record.DeltaY = 5;
  const std::string whole = PathOf("whole.ini");
  ASSERT_EQ(record.SaveToIni(whole), kHeadRecordOk);
  // Binary mode keeps the line ends as they are in the file, so the text can be cut and written
  // back unchanged.
  std::ifstream in(whole, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Cut {
    const char* after;  // the file ends right after this text
    std::int32_t width;
    float crystal;
  };
  // Format=640,4 still yields the full width of 640, since just the height is cut. Where the head
  // section is missing, the width falls back to 512.
  const Cut cuts[] = {
      {"Head=QM3", 512, 25.0f},           // in the System section: no head section
      {"Format=640,4", 640, 25.0f},       // in the middle of a value
      {"CrystalSpeed=25.5", 640, 25.5f},  // just before the end of the head section
      {"", 512, 25.0f},                   // nothing left
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.after);
    // An empty search text is found at position 0, so the last row writes an empty file. Such a
    // file loads with defaults, whereas a file that does not exist is rejected.
    const std::size_t at = text.find(c.after);
    ASSERT_NE(at, std::string::npos);
    const std::string path = PathOf("cut.ini");
    WriteFile(path, text.substr(0, at + std::strlen(c.after)));
    AcqData settings = FreshSettings();
    EEVexaData loaded(head, settings);
    ASSERT_EQ(loaded.LoadFromIni(path), kHeadRecordOk);
    EXPECT_EQ(settings.DetectorWidth, c.width);
    EXPECT_EQ(loaded.CrystalSpeed, c.crystal);
    EXPECT_EQ(loaded.DeltaY, 0);
  }
}

TEST_F(HeadRecordIni, AMissingOrSensorlessFileIsNotApplied) {
  FakeHead head(EepromForm::kEightDevices);
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);
  // A marker in the record: rejecting a missing file must happen before the fields are reset to
  // defaults.
  record.Grade = "keep";
  EXPECT_EQ(record.LoadFromIni(PathOf("none.ini")), kHeadRecordRejected);
  EXPECT_EQ(record.Grade, "keep");

  // This file can be read but has a width of 0, so the load ends when the record is to be applied
  // and the settings keep their default width.
  WriteFile(PathOf("flat.ini"), "[System]\nHead=QM310\n[QM310]\nFormat=0,512\n");
  EXPECT_EQ(record.LoadFromIni(PathOf("flat.ini")), kHeadRecordNoSensor);
  EXPECT_EQ(settings.DetectorWidth, AcqData().DetectorWidth);
}

// A PCI camera with HSSpeeds {1, 10} of channel 2A and one output: entry s is
// saved under speed N - 1 - s and loaded from speed s. A USB camera saves
// entry s under speed s, so its tables come back in place.
TEST_F(HeadRecordIni, SpeedSectionsFollowTheOrderOfTheHead) {
  for (bool usb : {false, true}) {
    SCOPED_TRACE(usb ? "USB" : "PCI");
    FakeHead head(usb ? EepromForm::kUsb : EepromForm::kEightDevices);
    AcqData settings = FreshSettings(usb);
    settings.NumberHSSpeeds = 2;
    settings.HSSpeeds[0] = 1.0f;
    settings.HSSpeeds[1] = 10.0f;
    // Both speeds belong to channel index 0, whose type 2A therefore starts both section names:
    // 2A1 and 2A10.
    settings.HSSpeedChannel = {};
    settings.ADChannels[0].ADType = "2A";
    settings.NoSensorOutputs = 1;
    settings.SpeedRegisterTables[0].fill(11);
    settings.SpeedRegisterTables[1].fill(22);
    EEVexaData record(head, settings);
    const std::string path = PathOf(usb ? "usb.ini" : "pci.ini");
    ASSERT_EQ(record.WriteSpeedTablesIni(path), kHeadRecordOk);
    // The PCI head saves entry 0, filled with 11, under speed 2 - 1 - 0 = 1, which is 10 and gives
    // 2A10. Loading takes entry 0 from speed 0, section 2A1, so it comes back as 22.
    EXPECT_EQ(Key("2A10", "64", path), usb ? "22" : "11");
    EXPECT_EQ(Key("2A1", "106", path), usb ? "11" : "22");

    // Cleared, so that the values checked below can only come from the file.
    settings.SpeedRegisterTables[0].fill(0);
    settings.SpeedRegisterTables[1].fill(0);
    ASSERT_EQ(record.ReadSpeedTablesIni(path), kHeadRecordOk);
    EXPECT_EQ(settings.SpeedRegisterTables[0][5], usb ? 11 : 22);
    EXPECT_EQ(settings.SpeedRegisterTables[1][42], usb ? 22 : 11);
    // One output with two speeds uses entries 0 and 1. Entry 2 keeps the 8 it had in the fresh
    // settings.
    EXPECT_EQ(settings.SpeedRegisterTables[2][0], 8);  // untouched
  }
}

// Loading a file over a head keeps what the file cannot hold: here the MCP
// points and values and the fourth multiplier.
TEST_F(HeadRecordIni, LoadingOverAHeadKeepsWhatTheFileHasNoKeysFor) {
  FakeHead head(EepromForm::kUsb);
  head.usbCameraType = 10;
  head.UsbImage() = UsbImage(12, true);
  Block multiplier{};
  // The fourth multiplier lies at offset 169 of block 1. It gets a value of its own so that a
  // fallback to a default would show up in the image.
  PutFloat(multiplier, 0, 3.0f);
  std::copy_n(multiplier.begin(), 4, head.UsbImage().begin() + 255 + 169);
  const std::vector<std::uint8_t> before = head.UsbImage();
  AcqData settings = FreshSettings(true);
  EEVexaData record(head, settings);
  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);
  const std::string path = PathOf("edit.ini");
  ASSERT_EQ(record.SaveToIni(path), kHeadRecordOk);
  // The one deliberate edit. The image may differ from the old one in this field and in the float
  // that the file rounds.
  ASSERT_TRUE(platform::WriteIniString("System", "Grade", "C", path));

  AcqData later = FreshSettings(true);
  EEVexaData loader(head, later);
  ASSERT_EQ(loader.LoadIniIntoHead(path), kHeadRecordOk);
  std::vector<std::uint8_t> expected = before;
  // The grade was \"B+\", so the shorter \"C\" needs a NUL over the plus sign.
  expected[61] = 'C';
  expected[62] = 0;
  Block printed{};
  PutFloat(printed, 56, 12.3457f);
  std::copy_n(printed.begin() + 56, 4, expected.begin() + 255 + 56);
  EXPECT_EQ(head.UsbImage(), expected);
  // Without a file there is nothing to load over the head, and the call answers with a code.
  EXPECT_EQ(loader.LoadIniIntoHead(PathOf("none.ini")), kHeadRecordRejected);
}

TEST_F(HeadRecordIni, AFileThatCannotBeWrittenIsReported) {
  FakeHead head(EepromForm::kEightDevices);
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);
  record.MakerTag = "Tarvo";
  // The directory does not exist, so the file cannot be created. The tag is set above to get past
  // the check that would otherwise reject the record first.
  EXPECT_EQ(record.SaveToIni(PathOf("no-such-dir/saved.ini")), kHeadRecordFileWriteFailed);
}

TEST_F(HeadRecordIni, MeMeMeTakesTheRecordFromTheConfigurationFile) {
  WriteFile(IniPath(), "[System]\nMeMeMe=1\nHead=QM310\n[QM310]\nFormat=320,200\n");
  FakeHead head(EepromForm::kEightDevices);
  Load(head, PciBlocks(12));
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);
  EXPECT_EQ(record.ReadFromCamera(), kHeadRecordOk);
  // The head holds a valid record 640 wide, yet the 320 of the file wins. The file is not a
  // fallback here: the EEPROM is not even touched, as the next check shows.
  EXPECT_EQ(settings.DetectorWidth, 320);
  EXPECT_EQ(head.eepromTransfers, 0);
}

}  // namespace
}  // namespace tarvo::test
