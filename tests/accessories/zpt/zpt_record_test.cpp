// The camera-bus spectrograph's record: where its fields lie in the EEPROM and
// in spectrograph.ini, the repairs of old EEPROM values, reads that fail, the
// register accessors and the wavelength-to-steps formula; and the record's
// bounds as the spectrograph's queries apply them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "accessories/zpt/eeprom_data.h"
#include "accessories/zpt/zpt_control.h"
#include "platform/ini_file.h"
#include "support/fake_clock.h"

namespace tarvo::accessories {
namespace {

// The banks of the record, each under its own device address; registers are counted from 0 within
// a bank.
constexpr std::int32_t kMain = 0x68, kApertures = 0x69, kSpeeds = 0x6B, kHoming = 0x6C;

// An EEPROM (and nothing else) behind the accessory path.
class FakeEeprom final : public ZptController {
 public:
  TarvoStatus AccessoryI2CWrite(std::int32_t device, std::int32_t reg,
                                std::uint8_t value) override {
    // A failing register stores nothing, as if the device had not acknowledged.
    if (Fails(device, reg)) return ST_I2C_NO_ACK;
    bytes[{device, reg}] = value;
    return ST_SUCCESS;
  }
  TarvoStatus AccessoryI2CRead(std::int32_t device, std::int32_t reg,
                               std::uint8_t& value) override {
    if (Fails(device, reg)) return ST_I2C_NO_ACK;
    // Registers a test did not set read as 0, so a test fills in only the fields it looks at and
    // the rest of the record comes out as zeros and empty texts.
    value = bytes[{device, reg}];
    return ST_SUCCESS;
  }
  TarvoStatus AccessoryI2CBurstWrite(std::int32_t device,
                                     std::span<const std::uint8_t> data) override {
    if (Fails(device, -1)) return ST_I2C_NO_ACK;
    // Bursts are logged but not stored in `bytes`. They can be compared in order, yet they change
    // nothing a later read sees.
    bursts.emplace_back(device, std::vector<std::uint8_t>(data.begin(), data.end()));
    return ST_SUCCESS;
  }
  TarvoStatus AccessoryI2CBurstRead(std::int32_t, std::span<std::uint8_t>) override {
    // Burst reads are always refused, so the record can only be read register by register here.
    return ST_I2C_NO_ACK;
  }
  void ZPTWriteRegisters(std::int32_t, std::int32_t, std::int32_t) override {}
  // Never busy, so a wait for a motor ends at its first look.
  std::int32_t ZPTMotorBusy(std::int32_t) override { return 0; }
  // Moves and timed commands are refused; the tests on this fake reach the record and the queries,
  // not motion.
  TarvoStatus ZPTMove(const StepperMove&, StepperMoveResult&) override { return ST_I2C_NO_ACK; }
  TarvoStatus ZPTTimedMove(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           std::uint8_t, std::uint8_t) override {
    return ST_I2C_NO_ACK;
  }
  TarvoStatus ZPTTimedTransfer(std::int32_t, std::int32_t, std::span<const std::uint8_t>,
                               std::int32_t) override {
    return ST_I2C_NO_ACK;
  }
  void DelayMs(float) override {}
  std::int32_t GetAccessoryMarker() const override { return marker; }
  std::int32_t ControllerProgramVersion() override { return 10; }

  // Stores the value low byte first. The cast to unsigned makes the shift plain for negative
  // values: -77 is 0xFFFFFFB3 and goes in as 0xB3, 0xFF, 0xFF, 0xFF.
  void Int(std::int32_t device, std::int32_t reg, std::int32_t value) {
    for (std::int32_t i = 0; i < 4; ++i) {
      bytes[{device, reg + i}] =
          static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
  }
  // The float's bit pattern is copied, not its value converted, and then stored like an integer.
  void Float(std::int32_t device, std::int32_t reg, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Int(device, reg, static_cast<std::int32_t>(bits));
  }
  // Writes no terminator. A short text ends because the next register still reads 0, which holds
  // only where nothing was stored before.
  void Text(std::int32_t device, std::int32_t reg, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes[{device, reg + static_cast<std::int32_t>(i)}] = static_cast<std::uint8_t>(text[i]);
    }
  }

  std::map<std::pair<std::int32_t, std::int32_t>, std::uint8_t> bytes;
  std::set<std::pair<std::int32_t, std::int32_t>> failing;  // register -1: the burst writes
  std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> bursts;
  // -999 stands for a camera without a marker; a test that wants one sets it before reading.
  std::int32_t marker = -999;

 private:
  bool Fails(std::int32_t device, std::int32_t reg) const {
    return failing.contains({device, reg});
  }
};

// Fields are mostly picked away from the start of their tables, so a wrong stride or base shows as
// well as a wrong address. Labels are five registers apart: aperture 3 starts at 0x4C, so aperture
// 16 starts at 0x4C + 13 x 5 = 0x8D.
TEST(ZptRecordEeprom, ReadSelectsTheBanksAndFindsEachField) {
  FakeEeprom eeprom;
  eeprom.bytes[{kMain, 0x00}] = 0x20;
  eeprom.bytes[{kMain, 0x50}] = 3;
  eeprom.Float(kMain, 0x55, 600.0f);  // Lines of grating 2
  eeprom.Int(kMain, 0x7D, -77);       // offset of grating 4
  eeprom.Int(kMain, 0x92, 123456);    // MaxPos
  eeprom.Float(kMain, 0xE6, 0.25f);   // the last polynomial coefficient
  eeprom.Text(kMain, 0x32, "3.5");
  eeprom.Float(kMain, 0xF6, 900.0f);  // worm period
  eeprom.bytes[{kApertures, 0x01}] = 6;
  eeprom.Int(kApertures, 0x1E, 4321);      // position of aperture 8
  eeprom.Text(kApertures, 0x8D, "wide1");  // label of aperture 16
  eeprom.bytes[{kSpeeds, 0x1B}] = 'c';
  eeprom.Int(kHoming, 0x08, 77000);         // wave HOLE1FINDMAXDUM, after its MINDUM
  // A homing table has 18 values of four bytes, 0x48 in all, and the aperture's table follows the
  // wave's. HOLE2EDGEMINDUM is slot 15, so it lies 15 x 4 = 0x3C into its table.
  eeprom.Int(kHoming, 0x48 + 0x3C, 12345);  // aperture HOLE2EDGEMINDUM, before its MAXDUM
  EEPROMData record(eeprom);

  ASSERT_EQ(record.ReadEEPROM(), 0);
  using Burst = std::pair<std::int32_t, std::vector<std::uint8_t>>;
  // Comparing the whole list fixes the order of the two bursts and also shows that no third one
  // was sent.
  EXPECT_EQ(eeprom.bursts, (std::vector<Burst>{{0x6F, {0xFF, 0x02}}, {0x6F, {0xFF, 0x02, 0x06}}}));
  EXPECT_EQ(record.FromEEPROM, 1);
  EXPECT_EQ(record.I2CAddress, 0x20);
  EXPECT_EQ(record.NumberGratings, 3);
  EXPECT_EQ(record.Lines[1], 600.0f);
  EXPECT_EQ(record.GratingOffset[3], -77);
  EXPECT_EQ(record.MaxPos, 123456);
  EXPECT_EQ(record.Polynomial[19], 0.25f);
  EXPECT_EQ(record.Worm[1], 900.0f);
  EXPECT_EQ(record.NumberApertures, 6);
  EXPECT_EQ(record.AperturePosition[7], 4321);
  EXPECT_EQ(record.ApertureLabel[15], "wide1");
  // The letter 'c' at 0x1B of the speed bank is what sets this flag.
  EXPECT_EQ(record.SensorFix, 1);
  EXPECT_EQ(record.WaveHoming[kHole1FindMaxDum], 77000);
  EXPECT_EQ(record.ApertureHoming[kHole2EdgeMinDum], 12345);
}

// `marker` is what the camera reports; the three values after it are stored in the EEPROM, and the
// expected ones are what the record holds after the read.
struct RepairCase {
  const char* version;
  std::int32_t marker;
  std::int32_t minDummies, minApertureDummies, pulseDelay;
  std::int32_t expectedMin, expectedAperture, expectedPulse;
};

TEST(ZptRecordEeprom, OldRecordsHaveTheirSpeedValuesRepaired) {
  // With a marker of 0, version 3.5 has both start values set to 1 and a pulse delay of 50000 set
  // to 500. At version 4.0 the start values 0 and 100 are kept, but a pulse delay of 0 still
  // becomes 500. The middle row shows that 14 and 450 pass unchanged.
  const RepairCase cases[] = {
      {"3.5", 0, 0, 100, 50000, 1, 1, 500},
      {"3.5", -999, 0, 14, 450, 0, 14, 450},  // no marker: the start value stays
      {"4.0", 0, 0, 100, 0, 0, 100, 500},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.version);
    FakeEeprom eeprom;
    eeprom.marker = c.marker;
    eeprom.Text(kMain, 0x32, c.version);
    eeprom.Int(kSpeeds, 0x00, c.minDummies);
    eeprom.Int(kSpeeds, 0x04, c.minApertureDummies);
    eeprom.Int(kSpeeds, 0x08, c.pulseDelay);
    EEPROMData record(eeprom);
    ASSERT_EQ(record.ReadEEPROM(), 0);
    EXPECT_EQ(record.MinDummies, c.expectedMin);
    EXPECT_EQ(record.MinApertureDummies, c.expectedAperture);
    EXPECT_EQ(record.PulseDelay, c.expectedPulse);
  }
}

TEST(ZptRecordEeprom, SpeedSetsAreStoredFromVersionFiveElseCopiedFromTheFirstHoleSearch) {
  for (const char* version : {"4.9", "5.0"}) {
    SCOPED_TRACE(version);
    FakeEeprom eeprom;
    eeprom.Text(kMain, 0x32, version);
    // Both sources are filled with different numbers, so the result tells which one was used.
    // Offsets 0x04, 0x08 and 0x0C are slots 1 to 3 of the wave table.
    eeprom.Int(kHoming, 0x04, 3000);   // wave HOLE1FINDMINDUM
    eeprom.Int(kHoming, 0x08, 70000);  // wave HOLE1FINDMAXDUM
    eeprom.Int(kHoming, 0x0C, 900);    // wave HOLE1FINDDELTA
    // The stored sets begin after the two homing tables: 2 x 0x48 = 0x90.
    eeprom.Int(kHoming, 0x90, 4100);
    eeprom.Int(kHoming, 0x94, 81000);
    eeprom.Int(kHoming, 0x98, 1100);
    EEPROMData record(eeprom);
    ASSERT_EQ(record.ReadEEPROM(), 0);
    const bool stored = std::string(version) == "5.0";
    EXPECT_EQ(record.WaveSet.min, stored ? 4100 : 3000);
    EXPECT_EQ(record.WaveSet.max, stored ? 81000 : 70000);
    EXPECT_EQ(record.WaveSet.delta, stored ? 1100 : 900);
  }
}

TEST(ZptRecordEeprom, ReadThatFailsAnywhereAnswersOneAndLeavesTheRecordUnread) {
  const std::pair<std::int32_t, std::int32_t> failures[] = {
      {0x6F, -1},          // the bank selection
      {kMain, 0x50},       // a single byte
      {kMain, 0x33},       // inside the version text
      {kHoming, 0x10},     // inside a four-byte homing value
      {kApertures, 0x50},  // inside a label
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(testing::Message() << failure.first << " " << failure.second);
    FakeEeprom eeprom;
    // The texts must be long enough to reach the failing registers. "3.5" has its second character
    // at 0x33, and "slit3" fills 0x4C to 0x50, so no zero ends either text earlier.
    eeprom.Text(kMain, 0x32, "3.5");
    eeprom.Text(kApertures, 0x4C, "slit3");  // the label of aperture 3
    eeprom.failing.insert(failure);
    EEPROMData record(eeprom);
    EXPECT_EQ(record.ReadEEPROM(), 1);
    // Whatever was read before the failure does not count: the record must report that it has no
    // data, or later calls would work with a mixture of values.
    EXPECT_EQ(record.FromEEPROM, 0);
    EXPECT_FALSE(record.HasData());
  }
}

TEST(ZptRecordAccessors, TextsAreBoundedAndPaddedAndFailedTransfersAnswerOne) {
  FakeEeprom eeprom;
  EEPROMData record(eeprom);
  eeprom.Text(kMain, 0x10, "ABCDEFGHIJKL");
  std::string text;
  EXPECT_EQ(record.ReadString(text, 10, kMain, 0x10), 0);
  EXPECT_EQ(text, "ABCDEFGHIJ");

  // Old text fills the field first. Without the zero padding, writing "ab" would leave "abxxx" to
  // be read back.
  eeprom.Text(kMain, 0x40, "xxxxx");
  EXPECT_EQ(record.WriteString("ab", 5, kMain, 0x40), 0);
  const std::vector<std::uint8_t> written{'a', 'b', 0, 0, 0};
  for (std::int32_t reg = 0x40; reg < 0x45; ++reg) {
    EXPECT_EQ(eeprom.bytes[std::make_pair(kMain, reg)], written[std::size_t(reg - 0x40)]);
  }

  // One bad register is met at a different place by each call below: third byte of the integer at
  // 0x60, second of the float at 0x61, last of the write at 0x5F, and first of the string.
  eeprom.failing.insert({kMain, 0x62});
  std::int32_t value = 0;
  float number = 0.0f;
  EXPECT_EQ(record.ReadInt(value, kMain, 0x60), 1);
  EXPECT_EQ(record.ReadFloat(number, kMain, 0x61), 1);
  EXPECT_EQ(record.WriteInt(7, kMain, 0x5F), 1);
  EXPECT_EQ(record.ReadString(text, 5, kMain, 0x62), 1);
}

TEST(ZptRecordSteps, PolynomialOfTheNormalisedWavelengthWithWormCorrection) {
  FakeEeprom eeprom;
  EEPROMData record(eeprom);
  record.Lines[1] = 600.0f;
  record.GratingOffset[1] = 10;
  // Each grating has five coefficients, highest power first, so grating 2 starts at index 5 and
  // its linear term is 5 + 3. A degree is 2000 steps: 30 degrees give 60000, and the grating and
  // detector offsets add 10 + 5.
  record.DetectorOffset = 5;
  // Grating 2: y = 0.002 x; 500 nm at 600 lines/mm is x = 250, y = 0.5, 30 degrees.
  record.Polynomial[5 + 3] = 0.002f;
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 60015);
  // A worm of period 240000 and amplitude 10: sin(2 pi 60000 / 240000) = 1.
  record.Worm = {10.0f, 240000.0f, 0.0f};
  // The worm term is subtracted: 60015 - 10 x 1 = 60005.
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 60005);
  // A period of 0 must skip the term, since the formula divides by it.
  record.Worm = {10.0f, 0.0f, 0.0f};  // no period, no correction
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 60015);

  // y exactly 1 is 90 degrees; above 1 there is no position: 1.
  record.Polynomial[5 + 3] = 0.0f;
  record.Polynomial[5 + 4] = 1.0f;
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 180015);
  EXPECT_TRUE(record.Reaches(500.0f, 2));
  record.Polynomial[5 + 4] = 1.5f;
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 1);
  // A step count of 1 could also be a real position, so Reaches is what tells the two apart.
  EXPECT_FALSE(record.Reaches(500.0f, 2));
  record.Polynomial[5 + 4] = -1.5f;
  EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 1);
  EXPECT_FALSE(record.Reaches(500.0f, 5));  // no such grating

  // Worm values from a spoilt EEPROM give no step count either: a NaN (all
  // bits set) and an amplitude far beyond any 32-bit position.
  record.Polynomial[5 + 4] = 0.5f;
  for (float amplitude : {std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
    SCOPED_TRACE(amplitude);
    record.Worm = {amplitude, 240000.0f, 1.0f};
    EXPECT_EQ(record.WavelengthToSteps(500.0f, 2), 1);
    EXPECT_FALSE(record.Reaches(500.0f, 2));
  }
}

class ZptRecordFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory carries the test's name, so tests of this fixture running side by side do not
    // share a file. It is removed first as well, because a run that was cut short leaves its
    // directory behind.
    dir_ =
        std::filesystem::temp_directory_path() /
        ("tarvo-zpt-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path() const { return (dir_ / "spectrograph.ini").string(); }
  // Returns void because ASSERT_TRUE needs it. A failed write ends this helper but not the test
  // that called it.
  void Put(const char* section, const char* key, const char* value) const {
    ASSERT_TRUE(platform::WriteIniString(section, key, value, Path()));
  }

  std::filesystem::path dir_;
  // A record needs a controller even when it is loaded from a file; as a member it outlives the
  // records the tests create.
  FakeEeprom eeprom_;
};

TEST_F(ZptRecordFile, MissingKeysTakeTheirDefaults) {
  // Only the ID string is in the file, so the other values below are defaults.
  Put("General", "ID String", "bench unit");
  EEPROMData record(eeprom_);
  std::string path = Path();
  ASSERT_EQ(record.LoadFromFile(path), 0);
  EXPECT_EQ(record.FromFile, 1);
  EXPECT_EQ(record.IniPath, Path());
  EXPECT_EQ(record.IdString, "bench unit");
  EXPECT_EQ(record.NumberGratings, 4);
  EXPECT_EQ(record.Lines[3], 1200.0f);
  EXPECT_EQ(record.Blaze[0], 300.0f);
  EXPECT_EQ(record.MaxPos, 150000);
  EXPECT_EQ(record.MinPos, -1000);
  EXPECT_EQ(record.NumberApertures, 8);
  // Labels get their default for all 16 table places, past the default count of 8 apertures.
  EXPECT_EQ(record.ApertureLabel[15], "N/A");
  EXPECT_EQ(record.I2CAddress, 16);
  EXPECT_EQ(record.FocalLength, 1.0f);
  EXPECT_EQ(record.MinDummies, 2);
  EXPECT_EQ(record.MinApertureDummies, 14);
  EXPECT_EQ(record.PulseDelay, 450);
  EXPECT_EQ(record.WaveHoming, kDefaultHoming);
  EXPECT_EQ(record.ApertureSet.max, 80000);
  EXPECT_EQ(record.ApertureSet.min, 4000);
}

TEST_F(ZptRecordFile, WormKeysCountFromStructureVersionThree) {
  // The worm value stays in the file for both passes; only the version changes, to just below and
  // exactly 3.
  Put("Wavelength", "Worm Coefficient2", "250.5");
  for (const char* version : {"2.9", "3.0"}) {
    SCOPED_TRACE(version);
    Put("General", "Structure Version Number", version);
    EEPROMData record(eeprom_);
    std::string path = Path();
    ASSERT_EQ(record.LoadFromFile(path), 0);
    EXPECT_EQ(record.Worm[1], std::string(version) == "3.0" ? 250.5f : 0.0f);
  }
}

TEST_F(ZptRecordFile, DirectoryPathGetsTheFileName) {
  Put("Grating", "No of gratings", "2");
  EEPROMData record(eeprom_);
  // The trailing slash marks the path as a directory. LoadFromFile completes the caller's string
  // in place, so the string has to be a variable and holds the full file name afterwards.
  std::string path = dir_.string() + "/";
  ASSERT_EQ(record.LoadFromFile(path), 0);
  EXPECT_EQ(path, dir_.string() + "/spectrograph.ini");
  EXPECT_EQ(record.NumberGratings, 2);
}

// Counts from the file are the user's; the queries never index past their tables.
TEST_F(ZptRecordFile, CountsAndLabelsFromTheFileStayWithinTheirTables) {
  // The tables hold 4 gratings and 16 apertures. The counts 9 and 40 pass through the file, but
  // number 5 or 17 must still answer 2.
  Put("Grating", "No of gratings", "9");
  Put("Aperture", "No of Apertures", "40");
  Put("Aperture", "Label3", "ABCDEFGHI");
  ZPTControl zpt(eeprom_);
  std::string path = Path();
  ASSERT_EQ(zpt.Initialise(&path), 0);
  float lines = 0.0f;
  float blaze = 0.0f;
  EXPECT_EQ(zpt.GetGratingInfo(4, &lines, &blaze), 0);
  EXPECT_EQ(zpt.GetGratingInfo(5, &lines, &blaze), 2);
  EXPECT_EQ(zpt.SetGrating(5), 2);
  EXPECT_EQ(zpt.SetAperture(17), 2);
  float low = 1.0f;
  float high = 1.0f;
  EXPECT_EQ(zpt.GetWavelengthLimits(5, &low, &high), 2);

  // Five characters and a zero just fit. The '?' filling proves that the terminator was written by
  // the call.
  std::array<char, 6> buffer{'?', '?', '?', '?', '?', '?'};
  EXPECT_EQ(zpt.GetApertureLabel(3, buffer), 0);
  EXPECT_STREQ(buffer.data(), "ABCDE");
  EXPECT_EQ(zpt.GetApertureLabel(17, buffer), 2);
  // Four characters cannot hold a label. After the refused calls the buffer reads as an empty
  // text, not as the earlier "ABCDE".
  EXPECT_EQ(zpt.GetApertureLabel(3, std::span<char>(buffer.data(), 4)), 2);
  EXPECT_STREQ(buffer.data(), "");
}

TEST_F(ZptRecordFile, LimitsOfAGratingThatNeverReachesMaxPosAreZero) {
  // 90 degrees is 90 x 2000 = 180000 steps, the most the formula can give without offsets, so no
  // wavelength leads to 200000.
  Put("Wavelength", "MaxPos", "200000");  // beyond 90 degrees
  Put("Wavelength", "Polynomial Coefficient4", "0.0005");
  ZPTControl zpt(eeprom_);
  std::string path = Path();
  ASSERT_EQ(zpt.Initialise(&path), 0);
  // Starting from 1 shows that the zeros are written by the call, which still answers success.
  float low = 1.0f;
  float high = 1.0f;
  EXPECT_EQ(zpt.GetWavelengthLimits(1, &low, &high), 0);
  EXPECT_EQ(low, 0.0f);
  EXPECT_EQ(high, 0.0f);
}

// The first generation's moves are timed by the controller program; from
// program version 10 on its start values must be at least 2.
TEST(ZptControlInitialise, FirstGenerationSpeedValuesAreFittedToTheControllerProgram) {
  FakeEeprom eeprom;  // controller program version 10
  eeprom.Text(kMain, 0x32, "2.0");
  // Both start values are 1, below the minimum of 2. The wavelength value becomes 2, while the
  // aperture value becomes 14.
  eeprom.Int(kSpeeds, 0x00, 1);
  eeprom.Int(kSpeeds, 0x04, 1);
  ZPTControl zpt(eeprom);
  // Without a path the record comes from the EEPROM. Initialise answers an error here, yet the
  // record stays loaded with its fitted values.
  EXPECT_EQ(zpt.Initialise(nullptr), static_cast<std::int32_t>(ST_SPECTROGRAPH_ERROR));
  EXPECT_EQ(zpt.Record().MinDummies, 2);
  EXPECT_EQ(zpt.Record().MinApertureDummies, 14);
  EXPECT_EQ(zpt.Version(), 2.0f);
}

TEST(ZptControlWithoutRecord, EveryOperationThatNeedsTheRecordAnswersFive) {
  FakeEeprom eeprom;
  ZPTControl zpt(eeprom);
  std::int32_t value = 0;
  float number = 0.0f;
  std::array<char, 8> buffer{};
  // Initialise was never called. The arguments are ones a loaded record could accept, so the
  // answer 5 is about the record and not about them.
  EXPECT_EQ(zpt.SetWavelength(500.0f), 5);
  EXPECT_EQ(zpt.SetAperture(1), 5);
  EXPECT_EQ(zpt.SetGrating(1), 5);
  EXPECT_EQ(zpt.Park(1), 5);
  EXPECT_EQ(zpt.HomeAperture(), 5);
  EXPECT_EQ(zpt.GetGrating(&value), 5);
  EXPECT_EQ(zpt.GetWavelength(&number), 5);
  EXPECT_EQ(zpt.GetApertureLabel(1, buffer), 5);
  // GetOpticalData is the exception and has its own answer, 99.
  EXPECT_EQ(zpt.GetOpticalData(&number, &number, &number), 99);
}

}  // namespace
}  // namespace tarvo::accessories
