// Applying a head record to the settings: channels and their speeds, the
// pattern files, the vertical speeds, the image area, and what the
// controller is given.
#include <gtest/gtest.h>

#include "head/record_fixture.h"
#include "imagefile/calib_image.h"

namespace tarvo::test {
namespace {

// Starts each test with a record that Apply accepts: the tag is the expected one, and type and
// number join to the model "QM310". Tests then change single fields and apply the record to
// settings_, often several times, so what one Apply wrote is the starting point of the next.
class HeadRecordApply : public RecordTest {
 protected:
  // Pattern and master files are looked for in the directory of this path, which is why the
  // expected names begin with C:\cfg\one.
  static constexpr const char* kIni = "C:\\cfg\\one\\detector.ini";

  HeadRecordApply() : head_(EepromForm::kEightDevices) {
    settings_.SetIniPath(kIni);
    record_.MakerTag = "Tarvo";
    record_.ModelType = "QM3";
    record_.ModelNumber = "10";
  }

  // Stops at the channel's count, so values left behind it from an earlier state do not enter the
  // comparison.
  std::vector<float> Speeds(const ADChannel& channel) const {
    return {channel.HSSpeeds[0].begin(), channel.HSSpeeds[0].begin() + channel.NumberHSSpeeds[0]};
  }

  FakeHead head_;
  AcqData settings_;
  // Built from head_ and settings_, so it has to be declared after them: members are initialised
  // in the order of declaration.
  EEVexaData record_{head_, settings_};
};

// A default record uses its second channel slot with the letter A. The type keeps the slot's
// number, 2A, while the settings pack the channels in use from index 0; so the file is logged with
// "0:". Its name joins prefix, model number and type: PAT, 10, _2A.
TEST_F(HeadRecordApply, TheDefaultRecordGivesOneChannel2AWithItsPatternFile) {
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  ASSERT_EQ(settings_.NumberADChannels, 1);
  const ADChannel& channel = settings_.ADChannels[0];
  EXPECT_EQ(channel.ADType, "2A");
  EXPECT_EQ(channel.BitDepth, 14);
  EXPECT_EQ(Speeds(channel), (std::vector<float>{5.0f}));
  EXPECT_EQ(channel.PatternFile, "C:\\cfg\\one\\PAT10_2A.txt");
  EXPECT_EQ(settings_.MasterFile, "C:\\cfg\\one\\master.txt");
  EXPECT_EQ(head_.patternFilesRead, (std::vector<std::string>{"0:C:\\cfg\\one\\PAT10_2A.txt",
                                                              "master:C:\\cfg\\one\\master.txt"}));
  EXPECT_EQ(settings_.NumberHSSpeeds, 1);
  EXPECT_EQ(settings_.HeadModel, "QM310");
}

// The digit of a type is the slot plus one, and slot and letter together pick bits and speeds: A
// means 14 bits in slot 0, while B means 18 in slot 3. Lower-case letters work like capitals but
// stay lower-case in ADType.
TEST_F(HeadRecordApply, EachChannelTypeHasItsBitsAndSpeeds) {
  struct Case {
    std::size_t channel;
    char letter;
    std::int32_t bits;
    std::vector<float> speeds;
  };
  // An unknown letter such as Z leaves the speeds alone but still sets a bit depth, so the loop
  // first stores 7 and 8 to make kept values visible.
  const std::vector<float> unchanged = {7.0f, 8.0f};
  const Case cases[] = {
      {0, 'A', 14, {5}},
      {0, 'b', 16, {5}},
      {1, 'K', 14, {54, 35, 27, 13}},
      {1, 'd', 14, {5, 3, 1}},
      {1, 'E', 14, {10, 5, 3, 1}},
      {1, 'Z', 14, unchanged},
      {2, 'G', 16, {0.05f}},
      {2, 'Z', 16, unchanged},
      {3, 'B', 18, {0.2f, 0.1f, 0.05f, 0.025f}},
      {3, 'C', 16, {0.1f, 0.05f, 0.033f}},
      // Counts four and keeps the values; merging then drops the repeated 0.
      {3, 'Z', 16, {7, 8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channel + 1 << c.letter);
    AcqData settings;
    settings.ADChannels[0].NumberHSSpeeds.fill(2);
    settings.ADChannels[0].HSSpeeds[0][0] = 7.0f;
    settings.ADChannels[0].HSSpeeds[0][1] = 8.0f;
    EEVexaData record(head_, settings);
    // Copies the record's fields through the base class; the new record keeps the local settings
    // that it was built with.
    static_cast<HeadRecordFields&>(record) = record_;
    // Clears the default letter too; a slot whose letter is 0 gives no channel, so exactly one
    // remains.
    record.ADLetter = {};
    record.ADLetter[c.channel] = c.letter;
    ASSERT_EQ(record.Apply(settings), kHeadRecordOk);
    ASSERT_EQ(settings.NumberADChannels, 1);
    // Slot 2 with the letter G gives '1' + 2 = '3', hence "3G".
    const std::string type{static_cast<char>('1' + c.channel), c.letter};
    EXPECT_EQ(settings.ADChannels[0].ADType, type);
    EXPECT_EQ(settings.ADChannels[0].BitDepth, c.bits);
    EXPECT_EQ(Speeds(settings.ADChannels[0]), c.speeds);
  }
}

// Both slots are in use, so record slot and settings index agree here. In the calibration arrays
// the middle index is the slot: ChMax[2][1][3] of the record becomes ChMax[2][3] of the second
// channel.
TEST_F(HeadRecordApply, ChannelsTakeTheirCalibrationFilterAndPipeline) {
  record_.ADLetter = {'A', 'K', '\0', '\0'};
  record_.ADPipeLine = {5, 6, 0, 0};
  // Eight fields of two bits each; the highest field becomes Pipeline[0] and the lowest
  // Pipeline[7].
  record_.ADFilter[1] = 0b11'10'01'00'00'00'00'01;  // fields 7..0: 3, 2, 1, 0, 0, 0, 0, 1
  record_.ChMax[2][1][3] = 4321;
  record_.ChHROffset[1][1][2] = -7;
  record_.ChHRRange[1][1][2] = 9;
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  ASSERT_EQ(settings_.NumberADChannels, 2);
  EXPECT_EQ(settings_.ADChannels[0].ADType, "1A");
  const ADChannel& k = settings_.ADChannels[1];
  EXPECT_EQ(k.ADType, "2K");
  EXPECT_EQ(Speeds(k), (std::vector<float>{54, 35, 27, 13}));
  EXPECT_EQ(k.PipeLineLength, 6);
  EXPECT_EQ(std::vector<int>(k.Pipeline.begin(), k.Pipeline.begin() + 8),
            (std::vector<int>{3, 2, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(k.ChMax[2][3], 4321);
  // The record's offsets are the channel's ranges and the other way round.
  EXPECT_EQ(k.ChHRRange[1][2], -7);
  EXPECT_EQ(k.ChHROffset[1][2], 9);
  // The common list holds the speeds of both channels: 5 from 1A, then 54, 35, 27 and 13 from 2K.
  EXPECT_EQ(settings_.NumberHSSpeeds, 5);
}

// In these cases the class goes with the second letter: M gives 4, R gives 2, X and T give 5. A
// bare "Q" falls back to 4; it follows a case with 5, so a value left over from before would show.
TEST_F(HeadRecordApply, TheModelGivesTheHeadClass) {
  const std::pair<const char*, std::int32_t> cases[] = {{"QM3", 4}, {"QR2", 2}, {"QX7", 5},
                                                        {"QT5", 5}, {"Q", 4},   {"QMx", 4}};
  for (const auto& [type, operation] : cases) {
    record_.ModelType = type;
    ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
    EXPECT_EQ(settings_.Operation, operation) << type;
  }
}

// R = 8 clock words per row at 25 ns: divisor v gives 0.2 (v + 1) us.
TEST_F(HeadRecordApply, VerticalSpeedsAreTheDivisorsWithinTheHeadsLimits) {
  head_.rowClocks = 8;
  // Outside the new list on purpose: the index is expected to move to the last entry, 4, and the
  // shift times follow it.
  settings_.VSSpeedIndex = 9;
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  EXPECT_EQ(settings_.NumberFastVSSpeeds, 3);
  ASSERT_EQ(settings_.NumberVSSpeeds, 5);
  const std::vector<float> speeds(settings_.VSSpeeds.begin(), settings_.VSSpeeds.begin() + 5);
  // Eight words of 25 ns take 0.2 us, so these are the divisors 4, 8, 16, 32 and 64; for example
  // 0.2 * (16 + 1) = 3.4.
  EXPECT_EQ(speeds, (std::vector<float>{1.0f, 1.8f, 3.4f, 6.6f, 13.0f}));
  EXPECT_EQ(settings_.VSSpeedIndex, 4);
  EXPECT_FLOAT_EQ(settings_.VSTime, 13.0e-6f);
  EXPECT_FLOAT_EQ(settings_.FKVSTime, 13.0e-6f);
  EXPECT_EQ(settings_.NumberFKVSSpeeds, 5);
  // Despite its name this field holds a speed in microseconds, here that of the third entry, not
  // an index.
  EXPECT_EQ(settings_.FastestRecommendedVSIndex, 3.4f);

  // A row now takes 25 us per step, so even divisor 4 gives 125 us. The list is empty and the
  // shift time is 0, so callers must check the count before they index.
  head_.rowClocks = 1000;  // every divisor too slow
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  EXPECT_EQ(settings_.NumberVSSpeeds, 0);
  EXPECT_EQ(settings_.VSTime, 0.0f);
}

TEST_F(HeadRecordApply, TheImageAreaIsClampedToWholeBinsOfTheNewSensor) {
  struct Case {
    std::int32_t start, end, bin, expectedStart, expectedEnd, expectedBin;
  };
  // From row 2 to 256 there are 255 rows, which hold 63 bins of 4, so the end is 2 + 252 - 1 =
  // 253. Rows 5 to 6 are less than one bin and grow to 5 to 8. A start of 0 or beyond the sensor
  // becomes 1, as does a bin of 0 or one larger than the sensor.
  const Case cases[] = {
      {1, 300, 4, 1, 256, 4}, {2, 300, 4, 2, 253, 4}, {5, 6, 4, 5, 8, 4},
      {0, 100, 0, 1, 100, 1}, {300, 10, 1, 1, 10, 1}, {1, 100, 300, 1, 100, 1},
  };
  record_.FormatWidth = 512;
  record_.FormatHeight = 256;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << "/" << c.bin);
    // Marks the area as set by the caller; otherwise Apply would replace it with the whole sensor.
    // Apply writes the clamped values back, so start, end and bin are set anew for each case.
    settings_.ImageAreaDefault = 0;
    settings_.ImageVStart = c.start;
    settings_.ImageVEnd = c.end;
    settings_.ImageVBin = c.bin;
    ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
    EXPECT_EQ(settings_.ImageVStart, c.expectedStart);
    EXPECT_EQ(settings_.ImageVEnd, c.expectedEnd);
    EXPECT_EQ(settings_.ImageVBin, c.expectedBin);
  }
  // Until the caller sets an area, the area is the whole sensor.
  settings_.ImageAreaDefault = 1;
  settings_.ImageHBin = 1;
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  EXPECT_EQ(settings_.ImageHEnd, 512);
  EXPECT_EQ(settings_.ImageVStart, 1);
  EXPECT_EQ(settings_.ImageVEnd, 256);
}

// A second multiplier equal to the first leaves one gain, whatever the version. Where they differ,
// version 5 gives three gains and version 4 one, or two with USB camera type 4.
TEST_F(HeadRecordApply, DifferentMultipliersGiveMorePreAmpGains) {
  struct Case {
    float second;
    std::int32_t version;
    std::int32_t usbType;
    std::int32_t gains;
  };
  const Case cases[] = {{2, 5, 0, 3}, {2, 4, 0, 1}, {2, 4, 4, 2}, {1, 9, 0, 1}};
  for (const Case& c : cases) {
    record_.PreAmpMult = {1.0f, c.second, 1.0f, 1.0f};
    record_.EPROMVersion = c.version;
    head_.usbCameraType = c.usbType;
    ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
    EXPECT_EQ(settings_.NumberPreAmpGains, c.gains) << c.version << "," << c.usbType;
  }
}

// Parts of the file names come from the record, so a separator, a drive or a step upwards in one
// of them could lead out of the directory. Such a name is replaced by "ERROR" and never reaches
// the reader.
TEST_F(HeadRecordApply, FileNamesFromTheRecordStayInTheConfigurationDirectory) {
  struct Case {
    const char* prefix;
    const char* modelNumber;
    const char* master;
    bool channelSafe;
    bool masterSafe;
  };
  const Case cases[] = {
      {"../", "10", "master.txt", false, true}, {"PAT", "1\\0", "master.txt", false, true},
      {"C:", "10", "master.txt", false, true},  {"PAT", "10", "..\\m.txt", true, false},
      {"PAT", "10", "/etc/m", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.prefix << c.modelNumber << " " << c.master);
    // Slot 1 is the one that the default record uses, as channel 2A.
    record_.PatternPrefix[1] = c.prefix;
    record_.ModelNumber = c.modelNumber;
    record_.MasterFileName = c.master;
    // An unsafe file counts as one that cannot be read.
    EXPECT_EQ(record_.Apply(settings_), kHeadRecordPatternMissing);
    EXPECT_EQ(settings_.ADChannels[0].PatternFile != "ERROR", c.channelSafe);
    EXPECT_EQ(settings_.MasterFile != "ERROR", c.masterSafe);
    // The master file is missing from both lists: either its own name was refused, or the last
    // channel failed and the master was not tried, though its path was still set.
    const std::vector<std::string> expected =
        c.channelSafe ? std::vector<std::string>{"0:" + settings_.ADChannels[0].PatternFile}
                      : std::vector<std::string>{};
    EXPECT_EQ(head_.patternFilesRead, expected);
  }
}

// The code of the last channel's file counts, and the master file is read
// only after a last channel that was read.
TEST_F(HeadRecordApply, MissingPatternFilesCountAsTheirReaderAnswers) {
  record_.ADLetter = {'A', 'B', '\0', '\0'};
  const std::string first = "C:\\cfg\\one\\PAT10_1A.txt";
  const std::string last = "C:\\cfg\\one\\PAT10_2B.txt";
  const std::string master = "C:\\cfg\\one\\master.txt";

  // The code 3 of the first file is overwritten by the 0 of the second, so the result is success
  // and the master file is read.
  head_.unreadableFiles = {{first, 3}};
  EXPECT_EQ(record_.Apply(settings_), kHeadRecordOk);
  EXPECT_EQ(head_.patternFilesRead.back(), "master:" + master);

  // Assigning replaces the whole map, so the first file is readable again and the last one alone
  // fails.
  head_.unreadableFiles = {{last, 3}};
  EXPECT_EQ(record_.Apply(settings_), kHeadRecordPatternMissing);
  EXPECT_EQ(head_.patternFilesRead.back(), "1:" + last);

  head_.unreadableFiles = {{master, 3}};
  EXPECT_EQ(record_.Apply(settings_), kHeadRecordPatternMissing);
  // Nothing stops the steps after the patterns.
  EXPECT_GT(settings_.NumberVSSpeeds, 0);
}

// Follows single values to where they end up. Of the two temperature offsets, the first goes to
// the settings and the second to the controller; the serial number 42 is taken from the digits
// within "IV0042AB".
TEST_F(HeadRecordApply, TheControllerAndSettingsTakeTheHeadsValues) {
  record_.InstrumentVersionInfo = "IV0042AB";
  record_.EngineVersion = 3;
  record_.EngineRevision = 7;
  record_.TemperatureOffset = {-3, 2};
  record_.GalethRegisterBits = 0x0C;
  record_.GalethReferenceOffset = {1, 2, 3};
  record_.EPROMVersion = 9;
  record_.szCameraFriendlyName = "Bench camera";
  record_.PixelWidth = 13.0f;
  record_.PixelHeight = 14.0f;
  record_.amp_rst_v = -50;
  head_.emGainDac = 0;
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  EXPECT_EQ(head_.serialNumber, 42);
  EXPECT_EQ(head_.engineVersion, 3);
  EXPECT_EQ(head_.engineRevision, 7);
  EXPECT_EQ(head_.temperatureOffset, 2);
  EXPECT_EQ(head_.preAmpBits, 0x0C);
  EXPECT_EQ(head_.preAmpOffsets, (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(settings_.TemperatureOffsets[0], -3);
  EXPECT_EQ(settings_.Company, "Bench camera");
  EXPECT_EQ(settings_.HeadVoltage1, -50);
  EXPECT_EQ(settings_.DummyPixels, (std::array<std::uint32_t, 4>{12, 12, 8, 8}));
  EXPECT_EQ(settings_.DetectorWidth, 512);
  EXPECT_EQ(settings_.EMGainAvailable, 1);
  // The pixel size is also stored in a static default outside the settings, so it outlasts this
  // test's objects.
  EXPECT_EQ(TCalibImage::DefaultPixelSize().Length, 13.0f);

  // EM gain needs both a record version of at least 9 and a code that is not negative: 0 is a
  // valid code, -1 means none. The last step goes back to 0 with version 8 to show that the
  // version alone rules it out.
  head_.emGainDac = -1;  // no calibration gives a code
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  EXPECT_EQ(settings_.EMGainAvailable, 0);
  record_.EPROMVersion = 8;
  head_.emGainDac = 0;
  ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
  EXPECT_EQ(settings_.EMGainAvailable, 0);
}

// Type is 1 without USB and 0 with it, with two exceptions: a USB Galeth camera with a KT226 has
// 1, and model number 4240 has 0 even without USB.
TEST_F(HeadRecordApply, TheHeadTypeFollowsTheCameraAndModel) {
  struct Case {
    bool usb;
    bool galeth;
    const char* suffix;
    const char* number;
    std::int32_t type;
  };
  const Case cases[] = {
      {false, false, "", "10", 1},    {true, false, "", "10", 0},    {true, true, "KT226", "10", 1},
      {true, true, "KT230", "10", 0}, {false, false, "", "4240", 0},
  };
  for (const Case& c : cases) {
    settings_.IsUSB = c.usb ? 1 : 0;
    head_.galeth = c.galeth;
    record_.ModelSuffix = c.suffix;
    record_.ModelNumber = c.number;
    ASSERT_EQ(record_.Apply(settings_), kHeadRecordOk);
    EXPECT_EQ(settings_.Type, c.type) << c.usb << c.galeth << c.suffix << c.number;
  }
  // The last case has no suffix and leaves HeadText alone, so this is still the text of the KT230
  // case before it.
  EXPECT_EQ(settings_.HeadText, "QM310_KT230");
}

// The tag is compared exactly; one trailing blank is enough to refuse the record. The check comes
// before any other step, so neither the sensor size nor the controller's serial number, still at
// its initial -1, is touched.
TEST_F(HeadRecordApply, AWrongTagChangesNothing) {
  record_.MakerTag = "Tarvo ";
  record_.FormatWidth = 64;
  EXPECT_EQ(record_.Apply(settings_), kHeadRecordRejected);
  EXPECT_EQ(settings_.DetectorWidth, AcqData().DetectorWidth);
  EXPECT_EQ(head_.serialNumber, -1);
  EXPECT_TRUE(head_.patternFilesRead.empty());
}

}  // namespace
}  // namespace tarvo::test
