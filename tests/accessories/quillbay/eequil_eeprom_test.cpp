// The record to and from a simulated Quillbay's EEPROM: places, version gates,
// order of writes, stepwise transfers and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "accessories/quillbay/eequil_data.h"
#include "record_expectations.h"
#include "sim_quillbay_bus.h"

namespace tarvo::test {
namespace {

using accessories::EEQuilData;
using accessories::kHole1FindDist;
using accessories::kHole1FindMaxDum;
using accessories::kHole1FindMinDum;
using accessories::kHole2EdgeDelta;

std::vector<std::uint8_t> Factory(int major = 1, int minor = 3) {
  return sim::QuillbayFactoryImage(major, minor);
}

void Put(std::vector<std::uint8_t>& image, int bank, int reg,
         std::initializer_list<std::uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + bank * 256 + reg);
}

void PutText(std::vector<std::uint8_t>& image, int bank, int reg, const std::string& text) {
  std::copy(text.begin(), text.end(), image.begin() + bank * 256 + reg);
  image[static_cast<std::size_t>(bank * 256 + reg) + text.size()] = 0;
}

class QuillbayEeprom : public ::testing::Test {
 protected:
  ScopedFakeClock clock_;
};

TEST_F(QuillbayEeprom, ReadTakesEachFieldFromItsPlace) {
  std::vector<std::uint8_t> image = Factory();
  PutText(image, 0, 0x01, "Tarvo X");
  Put(image, 0, 0x4B, {0x00, 0x00, 0xFA, 0x43});  // 500.0f
  Put(image, 1, 0x46, {0x39, 0x30, 0x00, 0x00});  // 12345
  Put(image, 1, 0x56, {0x00, 0x00, 0x00, 0x3F});  // P3 = 0.5f
  Put(image, 1, 0x96, {0x20, 0xA1, 0x07, 0x00});  // hole 1 find distance 500000
  Put(image, 1, 0x9A, {0xA0, 0x0F, 0x00, 0x00});  // its shortest delay 4000 ...
  Put(image, 1, 0x9E, {0x10, 0x27, 0x00, 0x00});  // ... before its start delay 10000
  Put(image, 4, 0x10, {0x64, 0x00, 0x00, 0x00});  // flipper MaxSteps 100
  Put(image, 5, 0x00, {0xFF, 0xFF, 0xFF, 0xFF});  // output slit MinDum -1
  Put(image, 2, 0x85, {0x00, 0x00, 0x16, 0x45});  // turret 2 grating 2: 2400 lines
  Put(image, 2, 0xA9, {0x40, 0x42, 0x0F, 0x00});  // ... starting at 1000000
  Put(image, 3, 0x1F, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'});  // label 2, full width
  Put(image, 3, 0x53, {0x0E});                    // filter 3's sensor code
  Put(image, 4, 0x80, {0xFF});                    // shutter mode -1
  Put(image, 4, 0x86, {0x00, 0x00, 0x48, 0x41});  // closing time 12.5f
  SimQuillbayBus bus(image);
  EEQuilData record(&bus, 0);

  ASSERT_EQ(record.ReadEEPROM(), 0);
  EXPECT_EQ(record.IdString, "Tarvo X");
  EXPECT_EQ(record.SerialNo, "QJ0001");
  EXPECT_EQ(record.CurrentWavelength, 500.0f);
  EXPECT_EQ(record.DetOffset, 12345);
  EXPECT_EQ(record.Poly[3], 0.5f);
  EXPECT_EQ(record.Hole[kHole1FindDist], 500000);
  EXPECT_EQ(record.Hole[kHole1FindMinDum], 4000);
  EXPECT_EQ(record.Hole[kHole1FindMaxDum], 10000);
  EXPECT_EQ(record.MaxSteps[3], 100);
  EXPECT_EQ(record.MinDum[4], -1);
  EXPECT_EQ(record.NoGratings[1], 2);
  EXPECT_EQ(record.GratLines[1][1], 2400.0f);
  EXPECT_EQ(record.GratStart[1][1], 1000000);
  EXPECT_EQ(record.GratBlaze[0][2], "MIRR");
  EXPECT_EQ(record.FilterLabel[1], "ABCDEFGHIJ");
  EXPECT_EQ(record.FilterLabel[2], "ND1");
  EXPECT_EQ(record.FilterSensorBits[2], 14);
  EXPECT_EQ(record.ShutterMode, -1);
  EXPECT_EQ(record.ShutterCloseTime, 12.5f);
  // Calibration points {0, 10, 4000, 2010}: 2 steps per unit of width, 10 at step 0.
  EXPECT_EQ(record.SlitCoef, (std::array<float, 3>{0.0f, 2.0f, -20.0f}));
  EXPECT_EQ(record.FromEEPROM, 1);
  EXPECT_EQ(record.FromFile, 0);
}

// The factory image holds every item; only the version text changes, so what
// a version does not read keeps the record's default.
TEST_F(QuillbayEeprom, VersionGatesDecideWhatIsRead) {
  struct Case {
    std::string version;
    bool from11, from12, from13;
  };
  const Case cases[] = {
      {"1.0", false, false, false}, {"1.1", true, false, false}, {"1.2", true, true, false},
      {"1.3", true, true, true},    {"1.3b", true, true, true},  {"v1.3", false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> image = Factory();
    PutText(image, 0, 0x15, c.version);
    Put(image, 1, 0x92, {0x00, 0x00, 0x80, 0x3F});  // SinAmplitude 1.0f
    Put(image, 1, 0xDA, {0x07, 0x00, 0x00, 0x00});  // HOLE2EDGEDELTA 7
    Put(image, 5, 0x00, {0xD2, 0x04, 0x00, 0x00});  // output slit MinDum 1234
    Put(image, 3, 0x5A, {0x63, 0x00, 0x00, 0x00});  // FilterResetOffset 99
    Put(image, 3, 0x51, {0x20});                    // filter 1's code
    SimQuillbayBus bus(image);
    EEQuilData record(&bus, 0);
    const EEQuilData defaults(nullptr, 0);
    ASSERT_EQ(record.ReadEEPROM(), 0) << c.version;

    EXPECT_EQ(record.SinAmplitude, c.from11 ? 1.0f : defaults.SinAmplitude) << c.version;
    EXPECT_EQ(record.Hole[kHole2EdgeDelta], c.from11 ? 7 : 1000) << c.version;
    EXPECT_EQ(record.ShutterCloseTime, c.from11 ? 25.0f : 20.0f) << c.version;
    EXPECT_EQ(record.NoTurrets, c.from11 ? 3 : 1) << c.version;
    EXPECT_EQ(record.GratLines[0][0], c.from11 ? 1200.0f : 300.0f) << c.version;
    EXPECT_EQ(record.CurrentOutputSlit, c.from12 ? 10.0f : 25.0f) << c.version;
    EXPECT_EQ(record.MinDum[4], c.from12 ? 1234 : 40000) << c.version;
    EXPECT_EQ(record.PolyOutputSlit[0], c.from12 ? 0 : -80) << c.version;
    EXPECT_EQ(record.FilterResetOffset, c.from13 ? 99 : 160) << c.version;
    EXPECT_EQ(record.FilterSensorBits[0], c.from13 ? 0x20 : 8) << c.version;
    // Ungated items are read whatever the version.
    EXPECT_EQ(record.IdString, "Tarvo Quillbay") << c.version;
  }
}

TEST_F(QuillbayEeprom, NewerMajorVersionReadsNothingButTheAddress) {
  std::vector<std::uint8_t> image = Factory(2, 0);
  Put(image, 0, 0x00, {16});
  SimQuillbayBus bus(image);
  EEQuilData record(&bus, 0);
  EXPECT_EQ(record.ReadEEPROM(), 2);
  EXPECT_EQ(record.IdString, "Tarvo Technology");
  EXPECT_EQ(record.FromEEPROM, 0);
}

TEST_F(QuillbayEeprom, CountsOutsideTheirTablesAreBroughtIn) {
  std::vector<std::uint8_t> image = Factory();
  Put(image, 1, 0x14, {4});     // turret
  Put(image, 3, 0x14, {9});     // number of filters
  Put(image, 1, 0x15, {0});     // turret 1's number of gratings
  Put(image, 2, 0x80, {5});     // turret 2's
  Put(image, 2, 0xB1, {0xFF});  // turret 3's
  SimQuillbayBus bus(image);
  EEQuilData record(&bus, 0);
  ASSERT_EQ(record.ReadEEPROM(), 0);
  EXPECT_EQ(record.Turret, 1);
  EXPECT_EQ(record.NoFilters, 6);
  EXPECT_EQ(record.NoGratings, (std::array<std::int32_t, 3>{3, 3, 3}));

  Put(image, 1, 0x14, {0});
  SimQuillbayBus bus0(image);
  EEQuilData record0(&bus0, 0);
  ASSERT_EQ(record0.ReadEEPROM(), 0);
  EXPECT_EQ(record0.Turret, 1);
}

TEST_F(QuillbayEeprom, WholeWriteLaysOutTheImageInOrder) {
  SimQuillbayBus bus({});  // erased
  EEQuilData record(&bus, 0);
  ASSERT_EQ(record.WriteEEPROM(), 0);

  // Write protection first lifted.
  ASSERT_GE(bus.log.size(), 2u);
  EXPECT_EQ(bus.log[0].kind, 'B');
  EXPECT_EQ(bus.log[0].address, 0x6F);
  EXPECT_EQ(bus.log[0].reg, 0xFF);
  EXPECT_EQ(bus.log[0].value, 0x02);
  EXPECT_EQ(bus.log[1].value, 0x06);

  // Bank 0: address, identity with the version after it, each text with its
  // terminator, then optics and positions.
  std::vector<std::uint8_t> bank0 = {0x00};
  const auto run = [](std::vector<std::uint8_t>& to, int first, int count) {
    for (int i = 0; i < count; ++i) to.push_back(static_cast<std::uint8_t>(first + i));
  };
  run(bank0, 0x01, 17);  // "Tarvo Technology"
  run(bank0, 0x15, 4);   // "1.3"
  run(bank0, 0x1F, 6);   // "ZQ001"
  run(bank0, 0x29, 11);  // "01/01/2001"
  run(bank0, 0x34, 11);  // "02/02/2002"
  for (const int reg : {0x3F, 0x43, 0x47, 0x53, 0x57, 0x4B, 0x4F, 0x63}) run(bank0, reg, 4);
  EXPECT_EQ(bus.WrittenRegisters(0), bank0);

  // Bank 4: the flipper's motor block, then the shutter's bytes before its floats.
  std::vector<std::uint8_t> bank4;
  run(bank4, 0x00, 20);
  bank4.insert(bank4.end(), {0x80, 0x81, 0x8E, 0x8F});
  run(bank4, 0x82, 12);
  EXPECT_EQ(bus.WrittenRegisters(4), bank4);

  // Bank 1: the detector offset before the turret number.
  const std::vector<std::uint8_t> bank1 = bus.WrittenRegisters(1);
  const auto detOffset = std::find(bank1.begin(), bank1.end(), 0x46);
  const auto turret = std::find(bank1.begin(), bank1.end(), 0x14);
  EXPECT_LT(detOffset, turret);

  // Bytes worked out by hand.
  const auto bytes = [&](int bank, int reg, int count) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i) out.push_back(bus.Byte(bank, reg + i));
    return out;
  };
  EXPECT_EQ(bytes(0, 0x00, 1), (std::vector<std::uint8_t>{16}));
  EXPECT_EQ(bytes(0, 0x15, 4), (std::vector<std::uint8_t>{'1', '.', '3', 0}));
  EXPECT_EQ(bytes(0, 0x4F, 4), (std::vector<std::uint8_t>{0x00, 0x00, 0xC8, 0x41}));  // 25.0f
  EXPECT_EQ(bytes(1, 0x62, 4), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F}));  // 1.0f
  EXPECT_EQ(bytes(1, 0x46, 4), (std::vector<std::uint8_t>{0xC0, 0x00, 0x00, 0x00}));  // 192
  // Homing: 480000, then the shortest delay 4000 before the start delay 80000.
  EXPECT_EQ(bytes(1, 0x96, 12), (std::vector<std::uint8_t>{0x00, 0x53, 0x07, 0x00, 0xA0, 0x0F, 0x00,
                                                           0x00, 0x80, 0x38, 0x01, 0x00}));
  EXPECT_EQ(bytes(1, 0x15 + 13, 4), (std::vector<std::uint8_t>{'6', '0', '0', 0}));  // blaze
  EXPECT_EQ(bytes(2, 0xB1 + 37 + 8, 4),  // turret 3, grating 3's start 320000
            (std::vector<std::uint8_t>{0x00, 0xE2, 0x04, 0x00}));
  EXPECT_EQ(record.FromEEPROM, 0);  // writing marks nothing
}

TEST_F(QuillbayEeprom, WholeAndStepwiseRoundTrips) {
  EEQuilData changed(nullptr, 0);
  ChangeEveryField(changed);

  SimQuillbayBus whole({});
  changed.I2C = &whole;
  ASSERT_EQ(changed.WriteEEPROM(), 0);
  EEQuilData readWhole(&whole, 0);
  ASSERT_EQ(readWhole.ReadEEPROM(), 0);
  ExpectSameRecord(readWhole, changed);

  SimQuillbayBus stepwise({});
  changed.I2C = &stepwise;
  changed.StepDirection = 1;
  for (int step = 0; step <= 99; ++step) changed.TransferStep(step);
  EXPECT_EQ(changed.StepError, 0);
  EXPECT_EQ(stepwise.quillbay.eeprom(), whole.quillbay.eeprom());

  EEQuilData readSteps(&stepwise, 0);
  CountingNotifier notifier;
  readSteps.Notifier = &notifier;
  for (int step = 0; step <= 98; ++step) readSteps.TransferStep(step);
  EXPECT_EQ(readSteps.FromEEPROM, 0);  // not yet: the last turret is still to come
  readSteps.TransferStep(99);
  EXPECT_EQ(readSteps.StepError, 0);
  EXPECT_EQ(readSteps.FromEEPROM, 1);
  EXPECT_EQ(notifier.calls, 1);
  ExpectSameRecord(readSteps, changed);
}

TEST_F(QuillbayEeprom, ReadThatFailsAnywhereAnswersOneAndMarksNothing) {
  const std::pair<std::uint8_t, std::uint8_t> failing[] = {
      {0x68, 0x00},           // the address
      {0x68, 0x17},           // inside the version text
      {0x68, 0x22},           // inside the serial number
      {0x69, 0x48},           // inside a four-byte value
      {0x6B, 0x20},           // inside a filter label
      {0x6C, 0x8A},           // the shutter, read after the filters
      {0x6A, 0xB1 + 13 + 2},  // the last blaze text
  };
  for (const auto& at : failing) {
    SimQuillbayBus bus(Factory());
    bus.failingReads.insert(at);
    EEQuilData record(&bus, 0);
    CountingNotifier notifier;
    record.Notifier = &notifier;
    record.FromFile = 1;
    record.IniPath = "spectrograph.ini";
    EXPECT_EQ(record.ReadEEPROM(), 1) << int{at.first} << " " << int{at.second};
    EXPECT_EQ(record.FromEEPROM, 0);
    EXPECT_EQ(record.FromFile, 1);
    EXPECT_EQ(record.IniPath, "spectrograph.ini");
    EXPECT_EQ(notifier.calls, 0);
  }
}

TEST_F(QuillbayEeprom, StepwiseReadKeepsItsFirstFailure) {
  SimQuillbayBus bus(Factory());
  bus.failingReads.insert({0x6C, 0x81});  // shutter type, step 70
  EEQuilData record(&bus, 0);
  CountingNotifier notifier;
  record.Notifier = &notifier;
  for (int step = 0; step <= 99; ++step) record.TransferStep(step);
  EXPECT_EQ(record.StepError, 1);
  EXPECT_EQ(record.FromEEPROM, 0);
  EXPECT_EQ(notifier.calls, 0);
  EXPECT_EQ(record.GratLines[2][0], 150.0f);  // later steps still ran

  // Step 0 starts afresh.
  bus.failingReads.clear();
  for (int step = 0; step <= 99; ++step) record.TransferStep(step);
  EXPECT_EQ(record.StepError, 0);
  EXPECT_EQ(record.FromEEPROM, 1);
}

TEST_F(QuillbayEeprom, StepsAfterARefusedVersionTransferNothing) {
  SimQuillbayBus bus(Factory(2, 0));
  EEQuilData record(&bus, 0);
  record.TransferStep(0);
  record.TransferStep(11);
  EXPECT_EQ(record.StepError, 2);
  bus.log.clear();
  EXPECT_EQ(record.ReadEEPROMStep(15), 1);
  EXPECT_TRUE(bus.log.empty());
  EXPECT_EQ(record.MinDum[0], 5000);
}

TEST_F(QuillbayEeprom, WriteThatDoesNotVerifyAnswersOne) {
  // A spoiled register in each kind of verified write: byte, text, integer, float.
  const std::pair<int, std::uint8_t> spoiled[] = {{0, 0x00}, {0, 0x05}, {1, 0x47}, {4, 0x8B}};
  for (const auto& [bank, reg] : spoiled) {
    SimQuillbayBus bus({});
    bus.quillbay.SpoilEepromByte(bank, reg, true);
    EEQuilData record(&bus, 0);
    EXPECT_EQ(record.WriteEEPROM(), 1) << bank << " " << int{reg};
    record.StepDirection = 1;
    for (int step = 0; step <= 99; ++step) record.TransferStep(step);
    EXPECT_EQ(record.StepError, 1);
  }
}

TEST_F(QuillbayEeprom, TextTooLongForItsFieldFailsWithoutSpillingOver) {
  SimQuillbayBus bus({});
  EEQuilData record(&bus, 0);
  record.IdString = "Tarvo Technology Bench Seven";  // 28 characters in a 20-register field
  EXPECT_EQ(record.WriteEEPROM(), 1);
  EXPECT_EQ(bus.Byte(0, 0x15), 0xFF);  // the version text after it is untouched
  EXPECT_EQ(bus.WrittenRegisters(0).back(), 0x14);
}

TEST_F(QuillbayEeprom, WithoutAnInterfaceNothingCountsAsRead) {
  EEQuilData record(nullptr, 0);
  EXPECT_EQ(record.ReadEEPROM(), 1);
  EXPECT_EQ(record.FromEEPROM, 0);
  EXPECT_EQ(record.WriteEEPROM(), 1);
  std::uint8_t value = 0x5A;
  EXPECT_EQ(record.I2CRead(0x68, 0, value), ST_I2C_NO_ACK);
  EXPECT_EQ(value, 0x5A);
}

}  // namespace
}  // namespace tarvo::test
