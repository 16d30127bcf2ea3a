// Programming the head's registers from the settings: the writes of each
// head type and option, worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "controller/head_fixture.h"
#include "settings/acq_data.h"

namespace tarvo::test {
namespace {

// Checks the register writes ApplyHeadSettings makes, against lists worked out by hand. SetUp
// opens a head with the sequencer and fills s_ with one plain set of settings; a test then changes
// a few fields, applies s_ and compares the writes that the fixture logged. The speed tables hold
// running numbers, so a byte seen on the bus tells its table and position: table 1 starts at 1 *
// 43 + 0 + 1 = 44. TableWrites and Wrote pick the writes to device 0x70 out of the log, and Table
// builds the run expected there.
class HeadSettings : public HeadFixture {
 protected:
  void SetUp() override {
    OpenSequencerHead();
    s_.Vexa = 1;
    s_.ADChannels[0].ADType = "2A";
    s_.NumberHSSpeeds = 1;
    s_.HSSpeeds[0] = 5.0f;
    s_.HSSpeedChannel[0] = 0;
    s_.Shutter.SetType(0);
    s_.Shutter.SetMode(3);
    s_.VSTime = 3.4e-6f;
    s_.EdgeChange = 130;
    s_.VSAmplitude = 2;
    s_.EPROMVersion = 0;
    // The cast keeps the low byte. The numbers stay distinct up to table 4, which ends at 215, and
    // wrap to 0 inside table 5 (5 * 43 + 40 + 1 = 256), so expected tables are best taken from the
    // low ones.
    for (std::size_t t = 0; t < s_.SpeedRegisterTables.size(); ++t) {
      for (std::size_t i = 0; i < 43; ++i)
        s_.SpeedRegisterTables[t][i] = static_cast<std::uint8_t>(t * 43 + i + 1);
    }
  }

  // The writes to the per-speed table registers 0x40 to 0x6A.
  std::vector<BusWrite> TableWrites() const {
    std::vector<BusWrite> out;
    for (const BusWrite& w : WritesTo(0x70)) {
      // 0x40 to 0x6A is 43 registers, one for each byte of a full table. Bursts are left out, so a
      // table sent as a burst would count as missing.
      if (!w.burst && w.bytes[0] >= 0x40 && w.bytes[0] <= 0x6A) out.push_back(w);
    }
    return out;
  }
  // Consecutive registers from 0x40 get consecutive values from firstByte, which mirrors the fill
  // in SetUp: Table(14, 15) is bytes 14 to 27 of table 0.
  static std::vector<BusWrite> Table(std::size_t length, std::size_t firstByte) {
    std::vector<BusWrite> out;
    for (std::size_t i = 0; i < length; ++i)
      out.push_back(
          Reg(0x40 + static_cast<std::int32_t>(i), static_cast<std::uint8_t>(firstByte + i)));
    return out;
  }
  // Unlike TableWrites this also counts bursts, which matters for 0x2F, a register written as a
  // burst.
  bool Wrote(std::int32_t reg) const {
    for (const BusWrite& w : WritesTo(0x70)) {
      if (w.bytes[0] == reg) return true;
    }
    return false;
  }

  // Fresh for each test, but the case loops apply the same object again and again, so a case has
  // to set every field that an earlier one changed.
  AcqData s_;
};

// The whole log is compared, across all devices, so an extra write or a changed order fails here
// as well as a wrong value.
TEST_F(HeadSettings, AConventionalHeadGetsShutterTriggerEdgeAmplitudeTableAndGain) {
  ASSERT_EQ(micro_->ApplyHeadSettings(s_), ST_SUCCESS);
  std::vector<BusWrite> expected = {Reg(0x36, 2), Reg(0x3C, 0), Reg(0x3D, 1), RegBurst(0x2F, 1),
                                    Burst(0x0C, {0x02, 0x27, 0xF0})};
  for (const BusWrite& w : Table(43, 1)) expected.push_back(w);
  expected.push_back(Reg(0x2E, 0));
  // The EM converters: the clock voltage of an early record, the gain output off.
  expected.push_back(Burst(0x0D, {0x02, 0x20, 0x0F}));
  expected.push_back(Burst(0x0C, {0x0C, 0x20, 0x00}));
  EXPECT_EQ(Writes(), expected);
  EXPECT_EQ(s_.DeviceDescription, micro_->identity.Description);
}

TEST_F(HeadSettings, TheSpeedRecordAndItsLengthFollowTheHeadType) {
  struct Case {
    const char* type;
    std::int32_t speeds, index, amplifier, gainIndex, eprom, highSpeed;
    std::vector<BusWrite> table;
  };
  // With two speeds, index 0 on output 0 is record 2 - 1 - 0 = 1, whose first byte is 44; index 1
  // on output 1 is record 0 + 2 = 2, starting at 87. Six speeds with index 0 on output 1 give 5 +
  // 6 = 11, past the last record. The 14-byte tables start at gain * 14 + 1, so gain 2 gives 29. A
  // lower-case type letter counts like a capital.
  const Case cases[] = {
      // Records count from the end of the speed list; the second output's follow.
      {"2A", 2, 0, 0, 0, 0, 0, Table(43, 44)},
      {"2A", 2, 1, 1, 0, 0, 0, Table(43, 87)},
      // F, and J/K from record version 10, hold one 14-byte table per gain.
      {"2f", 1, 0, 0, 1, 0, 0, Table(14, 15)},
      {"2K", 1, 0, 0, 2, 10, 0, Table(14, 29)},
      {"2K", 1, 0, 0, 2, 9, 0, Table(43, 1)},
      // The high-speed controller takes register 0x58 from the first record.
      {"2A", 2, 0, 0, 0, 0, 1,
       [] {
         auto t = Table(43, 44);
         // Entry 24 is register 0x40 + 24 = 0x58. Its value 39 is the byte at position 38 of
         // record 0, not the one at position 24, while the other 42 registers still come from
         // record 1.
         t[24] = Reg(0x58, 39);
         return t;
       }()},
      // A record beyond the ten the settings hold is not sent.
      {"2A", 6, 0, 1, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " speeds " + std::to_string(c.speeds));
    s_.ADChannels[0].ADType = c.type;
    s_.NumberHSSpeeds = c.speeds;
    for (int i = 0; i < c.speeds; ++i) s_.HSSpeeds[static_cast<std::size_t>(i)] = 10.0f - i;
    s_.HSSpeedIndex = c.index;
    s_.OutputAmplifier = c.amplifier;
    s_.NoSensorOutputs = 2;
    s_.PreAmpGainIndex = c.gainIndex;
    s_.EPROMVersion = c.eprom;
    micro_->identity.HighSpeedController = c.highSpeed;
    // Without this the writes of the earlier cases would be compared again.
    log_.commands.clear();
    micro_->ApplyHeadSettings(s_);
    EXPECT_EQ(TableWrites(), c.table);
  }
}

TEST_F(HeadSettings, JAndKHeadsTakeTheirTriggerPortAmplitudeAndVoltages) {
  s_.ADChannels[0].ADType = "2K";
  s_.HSSpeeds[0] = 54.0f;
  s_.VSAmplitude = 1;
  s_.TriggerMode = 7;
  s_.EPROMVersion = 10;
  s_.ExtCdsCap = 0x01;  // record 0
  s_.HeadVoltage1 = 0x123;
  s_.HeadVoltage2 = 0x0AB;
  ASSERT_EQ(micro_->ApplyHeadSettings(s_), ST_SUCCESS);

  const std::vector<BusWrite> w = Writes();
  // Guards the iterator ranges below, which reach up to the eleventh write; a shorter log must
  // stop the test here.
  ASSERT_GE(w.size(), 14u);
  EXPECT_EQ(std::vector<BusWrite>(w.begin(), w.begin() + 5),
            (std::vector<BusWrite>{Reg(0x36, 2), Reg(0x3D, 0), Reg(0x3C, 0), Reg(0xF9, 1),
                                   RegBurst(0x2F, 1)}));
  EXPECT_EQ(CommandsWithCode(12).at(0).command, (HostWords{12, 8, 5, 0}));
  // The four entries spelled out go to device 0x2C, one byte each to its registers 0xA0 to 0xA3.
  // They are unrelated to register 0x2C of the head at device 0x70.
  EXPECT_EQ(std::vector<BusWrite>(w.begin() + 5, w.begin() + 11),
            (std::vector<BusWrite>{Reg(0xFE, 5),
                                   {0x2C, {0xA0, 100}, false},
                                   {0x2C, {0xA1, 100}, false},
                                   {0x2C, {0xA2, 100}, false},
                                   {0x2C, {0xA3, 100}, false},
                                   Reg(0xF8, 1)}));
  const std::vector<BusWrite> voltages = WritesTo(0x0D);
  ASSERT_GE(voltages.size(), 2u);
  // The last two bytes carry the low eight bits of the voltage, shifted up by four under a leading
  // 2: 0x123 leaves 0x23 and gives 0x22, 0x30; 0x0AB gives 0x2A, 0xB0.
  EXPECT_EQ(voltages[0], Burst(0x0D, {0x04, 0x22, 0x30}));
  EXPECT_EQ(voltages[1], Burst(0x0D, {0x08, 0x2A, 0xB0}));
}

TEST_F(HeadSettings, GainBitsComeFromTheChannelsFilterOrItsTypeOnOldRecords) {
  struct Case {
    const char* type;
    float speed;
    std::int32_t eprom;
    std::int32_t amplifier;
    std::vector<BusWrite> bits;  // 0x2B, 0x2C
  };
  // Register 0x2B takes bit 0 of the filter entry and 0x2C takes bit 1, so 3 gives 1 and 1, and 2
  // gives 0 and 1. The rows with record version 0 or 1 expect bits that no filter entry supplies.
  const Case cases[] = {
      {"2E", 3.0f, 2, 0, {Reg(0x2B, 1), Reg(0x2C, 1)}},  // filter entry 2: 3
      {"2E", 3.0f, 2, 1, {Reg(0x2B, 0), Reg(0x2C, 1)}},  // entry 2 + 4: 2
      {"2D", 3.0f, 1, 0, {Reg(0x2B, 0), Reg(0x2C, 1)}},
      {"2c", 1.0f, 0, 0, {Reg(0x2B, 1), Reg(0x2C, 1)}},
      {"2C", 5.0f, 0, 0, {Reg(0x2B, 0), Reg(0x2C, 0)}},
      {"2A", 5.0f, 1, 0, {}},
  };
  s_.ADChannels[0].Pipeline = {0, 0, 3, 0, 0, 0, 2, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    s_.ADChannels[0].ADType = c.type;
    s_.HSSpeeds[0] = c.speed;
    s_.EPROMVersion = c.eprom;
    s_.OutputAmplifier = c.amplifier;
    log_.commands.clear();
    micro_->ApplyHeadSettings(s_);
    std::vector<BusWrite> bits;
    for (const BusWrite& w : WritesTo(0x70)) {
      if (w.bytes[0] == 0x2B || w.bytes[0] == 0x2C) bits.push_back(w);
    }
    EXPECT_EQ(bits, c.bits);
  }
}

TEST_F(HeadSettings, KolmModeSendsNoTableGainOrAmplifierRegisters) {
  s_.KolmMode = 1;
  s_.EPROMVersion = 2;
  s_.PreAmpMult = {1.0f, 2.0f, 4.0f, 1.0f};
  micro_->ApplyHeadSettings(s_);
  EXPECT_TRUE(TableWrites().empty());
  for (std::int32_t reg : {0x2B, 0x2C, 0x2E, 0x37, 0x3A}) EXPECT_FALSE(Wrote(reg)) << reg;
  // Shows that the settings were still applied up to the edge write; the absences above would also
  // hold for an empty log.
  EXPECT_TRUE(Wrote(0x2F));
  EXPECT_EQ(store_.Settings.NameSuffix1, "");
}

TEST_F(HeadSettings, AFailedEdgeWriteLeavesTheSpeedRegistersAlone) {
  // The edge burst goes out before the speed table and the amplifier register, so its failure has
  // to stop both.
  FailWhen([](const BusWrite& w) { return w.burst && w.bytes[0] == 0x2F; });
  micro_->ApplyHeadSettings(s_);
  EXPECT_TRUE(TableWrites().empty());
  EXPECT_FALSE(Wrote(0x2E));
}

TEST_F(HeadSettings, TheShutterRegisterAndTheCompilersTimesFollowTypeAndMode) {
  s_.Shutter.SetExternal(1);
  s_.Shutter.SetType(1);
  s_.Shutter.SetMode(0);
  s_.Shutter.SetOpeningTime(0.02f);
  s_.Shutter.SetClosingTime(0.03f);
  micro_->ApplyHeadSettings(s_);
  EXPECT_EQ(Writes().at(0), Reg(0x36, 0));
  EXPECT_FLOAT_EQ(store_.Settings.ShutterOpenTime, 0.02f);
  EXPECT_FLOAT_EQ(store_.Settings.ShutterCloseTime, 0.03f);
  EXPECT_EQ(store_.Settings.NameSuffix1, "2A5");

  // The opening time of 0.02 is still in s_, yet the stored time must drop to 0: type and mode
  // decide whether the times are passed on.
  s_.Shutter.SetType(0);
  s_.Shutter.SetMode(3);
  log_.commands.clear();
  micro_->ApplyHeadSettings(s_);
  EXPECT_EQ(Writes().at(0), Reg(0x36, 2));
  EXPECT_FLOAT_EQ(store_.Settings.ShutterOpenTime, 0.0f);
}

// With the head-model text in use, the output amplifier register follows the
// model (KT410 and KT411 read through output 0, others through 1) unless the
// sensor has two outputs; a KT230 also gets its high-capacity gain.
TEST_F(HeadSettings, TheHeadModelTextChoosesTheAmplifierAndTheHighCapacityGain) {
  struct Case {
    const char* text;
    std::uint8_t textFlag;
    std::int32_t outputs;
    std::int32_t highCapacity;
    std::uint8_t amplifier;                  // register 0x2E
    std::vector<BusWrite> highCapacityGain;  // to device 0x2E
  };
  // The model name is found anywhere in the text, and KT41 alone is no match. HighCapacity picks
  // between the two gains, which differ so that the write shows which one was taken.
  const std::vector<Case> cases = {
      {"DU_KT410_B", 1, 1, 0, 0, {}},
      {"KT411", 1, 1, 0, 0, {}},
      {"KT41", 1, 1, 0, 1, {}},
      {"iXon_KT230", 1, 1, 0, 1, {Burst(0x2E, {0x03, 0x11})}},
      {"iXon_KT230", 1, 1, 1, 1, {Burst(0x2E, {0x03, 0x22})}},
      // Two outputs: the amplifier as selected (0).
      {"iXon_KT230", 1, 2, 0, 0, {Burst(0x2E, {0x03, 0x11})}},
      // The text not in use: neither rule applies.
      {"iXon_KT230", 0, 1, 1, 0, {}},
  };
  s_.GalethHCGLow = 0x11;
  s_.GalethHCGHigh = 0x22;
  for (const Case& c : cases) {
    s_.HeadText = c.text;
    s_.HeadTextFlag = c.textFlag;
    s_.NoSensorOutputs = c.outputs;
    s_.HighCapacity = c.highCapacity;
    log_.commands.clear();
    micro_->ApplyHeadSettings(s_);
    std::vector<BusWrite> amplifier;
    for (const BusWrite& w : WritesTo(0x70)) {
      if (!w.burst && w.bytes[0] == 0x2E) amplifier.push_back(w);
    }
    EXPECT_EQ(amplifier, (std::vector<BusWrite>{Reg(0x2E, c.amplifier)})) << c.text;
    // This 0x2E is a device address; the amplifier's 0x2E above is a register of device 0x70.
    EXPECT_EQ(WritesTo(0x2E), c.highCapacityGain) << c.text;
  }
}

TEST_F(HeadSettings, AHeadWithoutTheSequencerIsNotTouched) {
  micro_->identity.I2CSequencerFlag = 0;
  EXPECT_EQ(micro_->ApplyHeadSettings(s_), ST_SUCCESS);
  // The log must hold no host command at all, although the call reports success.
  EXPECT_TRUE(log_.commands.empty());
}

}  // namespace
}  // namespace tarvo::test
