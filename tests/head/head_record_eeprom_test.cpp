// The head record between the head's EEPROM and the settings: the hand-made
// bench record read from each form, the fields each layout version holds,
// heads that hold no record, failed transfers, and writing back.
#include <gtest/gtest.h>

#include <random>

#include "head/record_fixture.h"

namespace tarvo::test {
namespace {

// Fills the memory of a FakeHead, lets an EEVexaData read or write it, and compares the record's
// fields, the returned code and the AcqData settings with known bytes. Reading goes from EEPROM to
// record fields to settings. Writing takes the fields from the record but the speed tables from
// the settings, so both must be prepared before WriteToCamera. The fake also counts transfers and
// logs writes, which lets the tests check what happened on the bus as well as the result.
class HeadRecordEeprom : public RecordTest {};

TEST_F(HeadRecordEeprom, ReadsEveryFieldOfAHandMadeRecord) {
  FakeHead head(EepromForm::kEightDevices);
  Load(head, PciBlocks(12));
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);

  // An assertion rather than an expectation, because the comparisons below mean nothing once the
  // read has failed.
  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);

  EXPECT_EQ(record.EPROMVersion, 12);
  EXPECT_EQ(record.InstrumentVersionInfo, "IV0042AB");
  EXPECT_EQ(record.Operator, "MK");
  EXPECT_EQ(record.DateManufacture, "03/04/2019");
  EXPECT_EQ(record.LastModified, "05/06/2021");
  EXPECT_EQ(record.HeadModelText(), "QM310_AB");
  EXPECT_EQ(record.Cooling, 1);
  EXPECT_EQ(record.Grade, "B+");
  EXPECT_EQ(record.SpecialFeatures, "EXTRA");
  EXPECT_EQ(record.CCDSerialNumber, "CCD-7788-01");
  EXPECT_EQ(record.HeadType, 9);
  EXPECT_EQ(record.Headboard, "HB2");
  EXPECT_EQ(record.RMA, "RMA123");
  EXPECT_EQ(record.CrystalSpeed, 25.5f);
  EXPECT_EQ(record.TemperatureOffset[0], -3);
  EXPECT_EQ(record.TemperatureOffset[1], 2);
  EXPECT_EQ(record.r2hv_dr_v, -120);
  EXPECT_EQ(record.SpeedPar[2][3], 4.25f);
  EXPECT_EQ(record.szCameraFriendlyName, "Bench camera");
  EXPECT_EQ(record.nSerialNumber, 9001);

  EXPECT_EQ(record.PixelHeight, 13.5f);
  EXPECT_EQ(record.NoDarkColumnsRight, 11);
  EXPECT_EQ(record.FTStorageRows, 496);
  // Exact comparison works because the EEPROM holds the binary float. The INI form prints the same
  // value as 12.3457 and loses the remaining digits.
  EXPECT_EQ(record.VSSpeedMax, 12.3456789f);
  EXPECT_EQ(record.MaxHRSpeed, 3.5f);
  // Arrays count channels from 0, so index 1 is channel 2. Together with the letter E it gives the
  // channel type 2E.
  EXPECT_EQ(record.ADLetter[1], 'E');
  EXPECT_EQ(record.ADPipeLine[2], 2);
  EXPECT_EQ(record.Baseline16, 1100);
  EXPECT_EQ(record.amp_rst_v, -50);
  EXPECT_EQ(record.MaxGain, 300);
  EXPECT_EQ(record.GainDAC, 9);
  EXPECT_EQ(record.ext_cds_cap, 1);
  EXPECT_EQ(record.ChLSSensitivity[3], 17.0f);
  EXPECT_EQ(record.PreAmpMult[2], 4.0f);
  EXPECT_EQ(record.CompensationFallWidth, 219);
  EXPECT_EQ(record.ADFilter[1], 0xE4E4u);
  EXPECT_EQ(record.Baseline, 980);
  EXPECT_EQ(record.PatternPrefix[2], "FAST");
  EXPECT_EQ(record.MasterFileName, "master_em.txt");
  EXPECT_EQ(record.OffsetRangeAdjust, 5);

  // Calibration of every gain set; the ranges of gain set 2 lie in the next
  // channel's group.
  EXPECT_EQ(record.ChNormal[0][0][0], CalValue(0, 0, 0, 0));
  // The first argument of CalValue picks the kind of value: 0 normal, 1 minimum, 2 maximum, 3
  // range. The other three are the indexes of the array: gain set, channel and position.
  EXPECT_EQ(record.ChMax[1][2][3], CalValue(2, 1, 2, 3));
  EXPECT_EQ(record.ChRange[2][3][3], CalValue(3, 2, 3, 3));
  EXPECT_EQ(record.ChHROffset[2][1][0], HROffset(2, 1, 0));
  EXPECT_EQ(record.ChHRRange[2][3][3], HRRange(2, 3, 3));

  // The speed tables, with their names: two outputs of four speeds.
  EXPECT_EQ(settings.NumberHSSpeeds, 4);
  EXPECT_EQ(settings.SpeedRegisterNames[0], "3A1");
  EXPECT_EQ(settings.SpeedRegisterNames[3], "2E10");
  // Tables lie output by output, at output * NumberHSSpeeds + speed. Entry 2 is output 0, speed 2,
  // and entry 5 below is 1 * 4 + 1, output 1, speed 1. Byte 42 is the last of a table's 43.
  EXPECT_EQ(settings.SpeedRegisterTables[2][42], TableByte(0, 2, 42));
  EXPECT_EQ(settings.SpeedRegisterTables[5][0], TableByte(1, 1, 0));
}

TEST_F(HeadRecordEeprom, LaterFieldsExistOnlyFromTheirLayoutVersion) {
  struct Case {
    std::int32_t version;
    const char* modelNumber;
    // 25 is what a record too old for the field gets. The page itself holds 25.5 in every row, so
    // a result of 25 proves that the stored bytes were ignored.
    float crystal;
    std::int8_t temperatureOffset;
    std::int32_t baseline16;
    std::int16_t maxGain;
    std::uint8_t cdsCap;
    const char* prefix3;  // channel 3's prefix
    const char* master;
    std::uint8_t offsetRange;
  };
  // Neighbouring rows lie on either side of a layout change, so each field flips between two of
  // them. The two version 3 rows differ in model number alone, which shows that a record without a
  // master file field derives the name from the model: 4240 gives master4240.txt, 10 gives
  // master.txt.
  const Case cases[] = {
      {3, "10", 25.0f, 0, 980, 255, 0, "OLD", "master.txt", 0},
      {3, "4240", 25.0f, 0, 980, 255, 0, "OLD", "master4240.txt", 0},
      {5, "4240", 25.0f, 0, 980, 255, 0, "FAST", "master_em.txt", 5},
      {7, "10", 25.5f, 0, 980, 255, 0, "FAST", "master_em.txt", 5},
      {9, "10", 25.5f, 0, 980, 300, 0, "FAST", "master_em.txt", 5},
      {11, "10", 25.5f, -3, 980, 300, 1, "FAST", "master_em.txt", 5},
      {12, "10", 25.5f, -3, 1100, 300, 1, "FAST", "master_em.txt", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", model " << c.modelNumber);
    // Every field is on the page; the version byte decides which count.
    auto blocks = PciBlocks(12);
    // The version byte follows the ten-byte maker tag, hence offset 10 of block 0.
    blocks[0][10] = static_cast<std::uint8_t>(c.version);
    // The number is padded to five bytes with NULs, so \"10\" becomes two digits and three NULs
    // and nothing of a longer number remains behind it.
    PutText(blocks[0], 50,
            std::string(c.modelNumber) + std::string(5 - std::strlen(c.modelNumber), '\0'));
    // Version 3 takes this one text as the prefix of channel 1 and channel 3 alike. The later
    // versions read PAT and FAST from other places and must not pick it up.
    PutText(blocks[1], 173, "OLD");
    FakeHead head(EepromForm::kEightDevices);
    Load(head, blocks);
    AcqData settings = FreshSettings();
    EEVexaData record(head, settings);
    ASSERT_EQ(record.ReadImage(), kHeadRecordOk);
    EXPECT_EQ(record.CrystalSpeed, c.crystal);
    EXPECT_EQ(record.TemperatureOffset[0], c.temperatureOffset);
    // Before version 12 the expected value equals the record's plain Baseline, 980. The stored
    // 1100 counts from version 12 on.
    EXPECT_EQ(record.Baseline16, c.baseline16);
    EXPECT_EQ(record.MaxGain, c.maxGain);
    EXPECT_EQ(record.ext_cds_cap, c.cdsCap);
    EXPECT_EQ(record.PatternPrefix[2], c.prefix3);
    EXPECT_EQ(record.PatternPrefix[0], c.version < 4 ? "OLD" : "PAT");
    EXPECT_EQ(record.MasterFileName, c.master);
    EXPECT_EQ(record.OffsetRangeAdjust, c.offsetRange);
  }
}

TEST_F(HeadRecordEeprom, TheMakerTagMustBeExactlyTarvo) {
  // TarvoX catches a comparison that stops after five characters, tarvo one that ignores case.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"Tarvo", kHeadRecordOk}, {"TarvoX", kHeadRecordRejected}, {"tarvo", kHeadRecordRejected}};
  for (const auto& [tag, expected] : cases) {
    FakeHead head(EepromForm::kEightDevices);
    AcqData settings = FreshSettings();
    EEVexaData record(head, settings);
    Block page = IdentityBlock(12);
    // Clears the whole ten-byte tag field first, so that no byte of the fixture's own tag can
    // follow the text under test.
    std::fill_n(page.begin(), 10, std::uint8_t{0});
    PutText(page, 0, tag);
    EXPECT_EQ(record.UnpackIdentityPage(page), expected) << tag;
  }
}

// On a USB head each block's last byte is the next one's first, so the
// offset-range byte reads as the first calibration byte.
TEST_F(HeadRecordEeprom, ReadsAUsbHeadsImageWithItsIntensifierPage) {
  FakeHead head(EepromForm::kUsb);
  head.usbCameraType = 10;
  // The second argument adds the intensifier page, which goes with the camera type 10 set above.
  head.UsbImage() = UsbImage(12, true);
  AcqData settings = FreshSettings(true);
  EEVexaData record(head, settings);

  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);
  EXPECT_EQ(record.EepromAddress, 0x51);
  EXPECT_EQ(record.HeadModelText(), "QM310_AB");
  EXPECT_EQ(record.FormatWidth, 640);
  // The shared byte belongs to the calibration value, which was laid down over it. CalValue(0, 0,
  // 0, 0) is 7, so the field reads 7 here and not the 5 a PCI head gives.
  EXPECT_EQ(record.OffsetRangeAdjust, CalValue(0, 0, 0, 0) & 0xFF);
  EXPECT_EQ(record.ChMin[1][0][2], CalValue(1, 1, 0, 2));
  EXPECT_EQ(record.ChHRRange[1][2][0], HRRange(1, 2, 0));
  EXPECT_EQ(record.IntensifierTypeNo, "GEN3-HQB");
  EXPECT_EQ(record.IntensifierGains.Gains[9], 95);
  EXPECT_EQ(record.IntensifierGains.PhotoElectrons[4], 6.0f);
  EXPECT_EQ(record.MCPRawHigh, 240);
  EXPECT_EQ(record.MCPVoltageHigh, 900);
  EXPECT_EQ(record.HighByteTempOffset, 40);
  for (int s = 0; s < 4; ++s) {
    // Entries 0 to 3 are the four speeds of output 0 and entries 4 to 7 those of output 1. Record
    // s lands in entry s.
    EXPECT_EQ(settings.SpeedRegisterTables[s][7], TableByte(0, s, 7));
    EXPECT_EQ(settings.SpeedRegisterTables[4 + s][42], TableByte(1, s, 42));
  }
  // Reading an intensified head also sends one burst to the head. Its middle byte, 40, is the
  // HighByteTempOffset that has just been read.
  ASSERT_EQ(head.bursts0x0D.size(), 1u);
  EXPECT_EQ(head.bursts0x0D[0], (std::vector<std::uint8_t>{8, 40, 0x21}));
  EXPECT_EQ(settings.MCPVoltageLow, 450);
}

TEST_F(HeadRecordEeprom, AnErasedOrGarbageEepromEndsInACodeOrTheIniForm) {
  // A fixed seed makes the garbage the same in every run, since the standard defines the output of
  // mt19937.
  std::mt19937 random(7);
  Block garbage{};
  for (auto& byte : garbage) byte = static_cast<std::uint8_t>(random());
  struct Case {
    EepromForm form;
    bool erased;
    bool iniExists;
    std::int32_t expected;
  };
  // With an erased EEPROM, the INI file rescues the eight-device form but not the two-byte form,
  // which is rejected although the file exists.
  const Case cases[] = {
      {EepromForm::kEightDevices, true, false, kHeadRecordRejected},
      {EepromForm::kEightDevices, false, false, kHeadRecordRejected},
      {EepromForm::kEightDevices, true, true, kHeadRecordOk},
      {EepromForm::kTwoByteAddress, true, true, kHeadRecordRejected},
      {EepromForm::kUsb, false, false, kHeadRecordRejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.form) << c.erased << c.iniExists);
    // The file of an earlier row would otherwise still be there and turn a row without one into a
    // success.
    std::filesystem::remove(IniPath());
    if (c.iniExists) {
      WriteFile(IniPath(), "[System]\nHead=QM2512\n[QM2512]\nFormat=256,128\nADChannels=2B,2B\n");
    }
    FakeHead head(c.form);
    // Nine blocks at a stride of 255 bytes make 2295. The size must be set before the garbage is
    // copied in below.
    head.UsbImage().assign(9 * 255, 0);
    for (std::size_t k = 0; k < 8; ++k) head.Block(k) = c.erased ? Block{} : garbage;
    // Comes after the block loop because it overwrites the zero blocks stored there with 0xFF.
    if (c.erased) head.FillAll(0xFF);
    if (!c.erased) std::copy(garbage.begin(), garbage.end(), head.UsbImage().begin());
    AcqData settings = FreshSettings(c.form == EepromForm::kUsb);
    EEVexaData record(head, settings);

    EXPECT_EQ(record.ReadFromCamera(), c.expected);
    if (c.expected == kHeadRecordOk) {
      EXPECT_EQ(settings.DetectorWidth, 256);
      EXPECT_EQ(settings.ADChannels[0].ADType, "2B");
    } else {
      // A rejected record must leave the settings at their defaults, so they are compared with a
      // newly made AcqData.
      EXPECT_EQ(settings.DetectorWidth, AcqData().DetectorWidth);
      EXPECT_EQ(settings.NumberADChannels, AcqData().NumberADChannels);
    }
    // The two-byte form gives up after block 0: one address and one read.
    if (c.form == EepromForm::kTwoByteAddress) {
      EXPECT_EQ(head.eepromTransfers, 3);
    }
  }
}

// Whatever the other bytes hold, a tagged record is applied within its own
// sensor or refused.
TEST_F(HeadRecordEeprom, ATaggedRecordOfGarbageIsAppliedWithinItsSensorOrRefused) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    FakeHead head(EepromForm::kEightDevices);
    for (std::size_t k = 0; k < 8; ++k) {
      for (auto& byte : head.Block(k)) byte = static_cast<std::uint8_t>(random());
    }
    // The explicit length of 10 keeps the NULs, which a string built from the literal alone would
    // drop. With a valid tag the garbage gets past the tag check and reaches the code that
    // interprets the fields.
    PutText(head.Block(0), 0, std::string("Tarvo\0\0\0\0\0", 10));
    AcqData settings = FreshSettings();
    settings.ImageAreaDefault = 0;
    EEVexaData record(head, settings);
    const std::int32_t result = record.ReadFromCamera();
    ASSERT_TRUE(result == kHeadRecordOk || result == kHeadRecordPatternMissing ||
                result == kHeadRecordNoSensor)
        << result;
    // No limits to check here: a record without a sensor is refused before it is applied. A
    // missing pattern file is not such a case, so the limits below must hold for it too.
    if (result == kHeadRecordNoSensor) continue;
    EXPECT_GE(settings.ImageVStart, 1);
    EXPECT_LE(settings.ImageVEnd, settings.DetectorHeight);
    EXPECT_LE(settings.ImageHEnd, settings.DetectorWidth);
    EXPECT_LE(settings.NumberVSSpeeds, AcqData::kMaxVSSpeeds);
  }
}

TEST_F(HeadRecordEeprom, AFailedTransferAnswers2) {
  struct Case {
    const char* what;
    EepromForm form;
    // Asked about a transfer with its kind and device address, and answers true to make it fail.
    // An empty function fails nothing, as in the row without an EEPROM.
    std::function<bool(Transfer, std::int32_t)> fail;
    bool applied;  // the record itself came through
  };
  // Block k of the eight devices answers at address 0x50 + k, so 0x55 is block 5 and 0x53 is the
  // second block of speed records.
  const Case cases[] = {
      {"no EEPROM", EepromForm::kNone, nullptr, false},
      {"burst of block 5", EepromForm::kEightDevices,
       [](Transfer t, std::int32_t d) { return t == Transfer::kBurstRead && d == 0x55; }, false},
      {"first register of block 1", EepromForm::kEightDevices,
       [n = 0](Transfer t, std::int32_t d) mutable {
         // The counter comes last, so it advances only on matching reads. Just the first read from
         // block 1 fails and later ones would succeed, so the reader must not lose the early
         // error. Assigning the function to the head copies it together with its counter, still at
         // 0.
         return t == Transfer::kRead && d == 0x51 && ++n == 1;
       },
       false},
      {"speed table", EepromForm::kEightDevices,
       [](Transfer t, std::int32_t d) { return t == Transfer::kBurstRead && d == 0x53; }, true},
      {"two-byte address", EepromForm::kTwoByteAddress,
       [](Transfer t, std::int32_t) { return t == Transfer::kBurstWrite; }, false},
      {"two-byte speed record", EepromForm::kTwoByteAddress,
       [n = 0](Transfer t, std::int32_t) mutable { return t == Transfer::kBurstRead && ++n == 9; },
       true},
      {"USB image", EepromForm::kUsb,
       [](Transfer t, std::int32_t) { return t == Transfer::kBurstRead; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHead head(c.form);
    Load(head, PciBlocks(12));
    // Both kinds of memory are filled for every row, and the form of the head decides which one is
    // read.
    head.UsbImage() = UsbImage(12, false);
    head.failWhen = c.fail;
    AcqData settings = FreshSettings(c.form == EepromForm::kUsb);
    EEVexaData record(head, settings);
    EXPECT_EQ(record.ReadFromCamera(), kHeadRecordTransferFailed);
    // If the speed tables fail after the record has arrived, the caller gets the failure code but
    // the sensor size of 640 is in the settings already.
    EXPECT_EQ(settings.DetectorWidth, c.applied ? 640 : AcqData().DetectorWidth);
  }
}

// The record of head A written to the blank head B of the same form leaves
// B holding A's blocks, with the speed records in the order of the settings.
TEST_F(HeadRecordEeprom, WritesTheRecordItReadsOnEveryForm) {
  for (EepromForm form : {EepromForm::kEightDevices, EepromForm::kTwoByteAddress}) {
    SCOPED_TRACE(static_cast<int>(form));
    FakeHead a(form);
    Load(a, PciBlocks(12));
    AcqData settings = FreshSettings();
    EEVexaData record(a, settings);
    ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);

    FakeHead b(form);
    EEVexaData writer(b, settings);
    // Copies just the record fields through the base class. The writer stays tied to head b.
    static_cast<HeadRecordFields&>(writer) = record;
    const std::uint64_t start = clock_->NowMs();
    ASSERT_EQ(writer.WriteToCamera(), kHeadRecordOk);
    // Blocks 2 and 3 hold the speed records, whose tables change places, so they are compared
    // separately below.
    for (std::size_t k : {0, 1, 4, 5, 6, 7}) EXPECT_EQ(b.Block(k), a.Block(k)) << "block " << k;
    // Record s takes table N - 1 - s, which reading had put into entry N - 1 - s.
    for (std::size_t k : {2, 3}) {
      for (std::size_t s = 0; s < 4; ++s) {
        // A speed record is 50 bytes: 7 for the name, then 43 for the table. Four of them fill the
        // first 200 bytes of a block.
        const auto name = b.Block(k).begin() + 50 * s;
        EXPECT_TRUE(std::equal(name, name + 7, a.Block(k).begin() + 50 * s)) << k << "," << s;
        const auto table = name + 7;
        // The name stays with its record while the table moves. Record 0 of b carries the table of
        // a's record 3, record 1 that of record 2.
        EXPECT_TRUE(std::equal(table, table + 43, a.Block(k).begin() + 50 * (3 - s) + 7))
            << k << "," << s;
      }
    }

    // The EEPROM was writable only while it was written; every write had
    // time to settle before the next and before the end.
    EXPECT_FALSE(b.writeEnabled());
    // Two changes mean enabled once and disabled once for the whole record, not once per block.
    EXPECT_EQ(b.writeEnableChanges, 2);
    ASSERT_FALSE(b.eepromWriteTimes.empty());
    std::uint64_t previous = start;
    for (std::size_t i = 1; i < b.eepromWriteTimes.size(); ++i) {
      EXPECT_GE(b.eepromWriteTimes[i], b.eepromWriteTimes[i - 1] + 10) << "write " << i;
      previous = b.eepromWriteTimes[i];
    }
    // The last write has no successor in the loop, so its 10 ms are measured against the time at
    // which WriteToCamera returned.
    EXPECT_GE(clock_->NowMs(), previous + 10);
  }
}

TEST_F(HeadRecordEeprom, TheUsbImageIsWrittenWholeWhileTheHeadIsOn) {
  FakeHead a(EepromForm::kUsb);
  a.galeth = true;
  a.usbCameraType = 5;
  a.UsbImage() = UsbImage(12, false);
  AcqData settings = FreshSettings(true);
  EEVexaData record(a, settings);
  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);

  FakeHead b(EepromForm::kUsb);
  b.galeth = true;
  b.usbCameraType = 5;
  b.UsbImage().assign(9 * 255, 0);
  // The writer shares the settings filled by the first head, because the speed tables are written
  // from there.
  EEVexaData writer(b, settings);
  static_cast<HeadRecordFields&>(writer) = record;
  ASSERT_EQ(writer.WriteToCamera(), kHeadRecordOk);
  // Unlike the PCI forms, a USB head takes its tables back in place, so the entire image can be
  // compared.
  EXPECT_EQ(b.UsbImage(), a.UsbImage());
  // The head is switched on once before and off once after, around a single write that carries the
  // image.
  EXPECT_EQ(b.headSwitches, (std::vector<bool>{true, false}));
  EXPECT_EQ(b.eepromWriteTimes.size(), 1u);
}

TEST_F(HeadRecordEeprom, AFailedWriteAnswers2AndLeavesTheEepromWriteProtected) {
  FakeHead head(EepromForm::kEightDevices);
  Load(head, PciBlocks(12));
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);
  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);
  // Fails the burst to block 4, after writing has been enabled, so the error path has to protect
  // the EEPROM again.
  head.failWhen = [](Transfer t, std::int32_t d) {
    return t == Transfer::kBurstWrite && d == 0x54;
  };
  // A marker: had the failed write gone on to apply the record, the width would be 640 again.
  settings.DetectorWidth = 1;

  EXPECT_EQ(record.WriteToCamera(), kHeadRecordTransferFailed);
  EXPECT_FALSE(head.writeEnabled());
  EXPECT_EQ(settings.DetectorWidth, 1);  // not applied

  // The second round fails a single-register write to block 3 instead of a burst, so the other
  // kind of write is covered as well.
  head.failWhen = [](Transfer t, std::int32_t d) { return t == Transfer::kWrite && d == 0x53; };
  EXPECT_EQ(record.WriteToCamera(), kHeadRecordTransferFailed);
  EXPECT_FALSE(head.writeEnabled());
}

TEST_F(HeadRecordEeprom, ARecordWithoutSensorOrTagIsNotWritten) {
  FakeHead head(EepromForm::kEightDevices);
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);
  record.MakerTag = "Tarvo";
  // The tag is valid here, so the height of 0 alone causes the refusal. Further down the height is
  // restored and the tag removed, to test the other check by itself.
  record.FormatHeight = 0;
  EXPECT_EQ(record.WriteToCamera(), kHeadRecordNoSensor);
  EXPECT_EQ(record.Apply(settings), kHeadRecordNoSensor);
  record.FormatHeight = 512;
  record.MakerTag.clear();
  EXPECT_EQ(record.WriteToCamera(), kHeadRecordRejected);
  // Both checks come before the bus is touched: no transfer, and the write protection was not
  // lifted even briefly.
  EXPECT_EQ(head.eepromTransfers, 0);
  EXPECT_EQ(head.writeEnableChanges, 0);
  EXPECT_EQ(settings.DetectorWidth, AcqData().DetectorWidth);
}

// Record s takes table N - 1 - s; reading puts record s into entry s.
TEST_F(HeadRecordEeprom, APciHeadGivesBackItsSpeedTablesInReverseOrder) {
  FakeHead head(EepromForm::kEightDevices);
  Load(head, PciBlocks(12));
  AcqData settings = FreshSettings();
  EEVexaData record(head, settings);
  ASSERT_EQ(record.ReadFromCamera(), kHeadRecordOk);
  ASSERT_EQ(settings.NumberHSSpeeds, 4);
  // Each table is filled with its own index, so one byte is enough to tell later where it came
  // from.
  for (std::size_t t = 0; t < 8; ++t)
    settings.SpeedRegisterTables[t].fill(static_cast<std::uint8_t>(t));

  ASSERT_EQ(record.WriteToCamera(), kHeadRecordOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.Block(2).data())), "3A1");
  AcqData again = FreshSettings();
  EEVexaData reader(head, again);
  ASSERT_EQ(reader.ReadFromCamera(), kHeadRecordOk);
  for (std::size_t o = 0; o < 2; ++o) {
    for (std::size_t t = 0; t < 4; ++t) {
      // The order is reversed within each output, not across both. For output 1, entry 0 now holds
      // 4 + 3 - 0 = 7, and for output 0 it holds 3.
      EXPECT_EQ(again.SpeedRegisterTables[4 * o + t][0], 4 * o + 3 - t) << o << "," << t;
    }
  }
}

}  // namespace
}  // namespace tarvo::test
