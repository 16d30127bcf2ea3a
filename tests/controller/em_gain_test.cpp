// The EM gain: the calibration's DAC code, and its writing by head family,
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "controller/head_fixture.h"
#include "settings/acq_data.h"

namespace tarvo::test {
namespace {

// Starts each test with a sequencer head whose only speed, on channel 0, has a place in the
// calibration. The tests then change s_ and micro_->identity to reach the other head families.
class EmGain : public HeadFixture {
 protected:
  void SetUp() override {
    OpenSequencerHead();
    s_.Vexa = 1;
    s_.ADChannels[0].ADType = "2E";
    s_.NumberHSSpeeds = 1;
    s_.HSSpeeds[0] = 5.0f;  // entry 1 of the 2E speeds
    s_.HSSpeedChannel[0] = 0;
    // -999 stands for no set temperature. The calibration then reckons with 20 degrees, which
    // gives the 20 + 50 in the first case below.
    s_.Temperature = -999;
    s_.EMClockCompensation = 0;
  }

  AcqData s_;
};

// The result is rounded, so 23.81 gives 24 and 23.11 gives 23. Gain 1 is the lowest with a code,
// 0. The negative answers differ by cause: -1 for a speed outside the calibration, -2 for a gain
// below 1, -3 for unusable calibration values.
TEST_F(EmGain, TheCalibrationGivesTheDacCodeOrWhyNot) {
  struct Case {
    std::array<float, 4> c;
    std::int32_t speedIndex, gain, temperature, code;
  };
  const Case cases[] = {
      // 100 / ln(ln(100) / 0.1) - 3 + (20 + 50) x 0.01 = 23.81
      {{0.1f, 100.0f, 3.0f, 0.01f}, 0, 100, -999, 24},
      {{0.1f, 100.0f, 3.0f, 0.0f}, 0, 100, -999, 23},
      // At -30 degrees the temperature term is 20 x 0.05 = 1: 23.11 + 1
      {{0.1f, 100.0f, 3.0f, 0.05f}, 0, 100, -30, 24},
      {{0.1f, 100.0f, 3.0f, 0.01f}, 0, 1, -999, 0},
      {{0.1f, 100.0f, 3.0f, 0.01f}, 0, 0, -999, -2},
      {{0.1f, 100.0f, 3.0f, 0.01f}, 5, 100, -999, -1},
      {{0.0f, 100.0f, 3.0f, 0.01f}, 0, 100, -999, -3},
      // A calibration that gives no usable code counts as missing.
      {{0.1f, 1e30f, 0.0f, 0.0f}, 0, 100, -999, -3},
      {{0.1f, NAN, 0.0f, 0.0f}, 0, 100, -999, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    // Speed index 5 has no calibration entry, so the values are stored at index 4 at most while
    // HSSpeedIndex keeps the invalid 5.
    s_.SpeedCalibration[static_cast<std::size_t>(std::min(c.speedIndex, 4))] = c.c;
    s_.HSSpeedIndex = c.speedIndex;
    s_.Temperature = c.temperature;
    EXPECT_EQ(micro_->EMGainToDac(s_, c.gain), c.code);
  }
}

// The inverse rounds as well, 57.97 to 58 and 107.8 to 108. A lower code means a higher gain. The
// unusable calibration and the invalid speed answer with the same -3 and -1 as the forward
// direction.
TEST_F(EmGain, ACodeGivesBackItsGain) {
  s_.SpeedCalibration[0] = {0.1f, 100.0f, 3.0f, 0.01f};
  s_.HSSpeedIndex = 0;
  // exp(0.1 exp(100 / (24 - 0 + 3))) = 57.97; for 23: 107.8
  EXPECT_EQ(micro_->EMDacToGain(s_, 24), 58);
  EXPECT_EQ(micro_->EMDacToGain(s_, 23), 108);
  s_.SpeedCalibration[0][0] = 0.0f;
  EXPECT_EQ(micro_->EMDacToGain(s_, 24), -3);
  s_.HSSpeedIndex = 5;
  EXPECT_EQ(micro_->EMDacToGain(s_, 24), -1);
}

TEST_F(EmGain, TheOutputIsSwitchedOnOnceAndOffForGainZero) {
  micro_->identity.Description = "Dexbox";
  // With 12 bits the code is 4095 minus the gain: 4095 gives 0, and 95 gives 4000 = 0xFA0. The low
  // half of the second byte carries the code's top four bits and the third byte the rest.
  s_.GainDAC = 12;
  s_.Gain = 4095;
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  s_.Gain = 95;
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  s_.Gain = 0;
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  // Switching on is remembered and sent once, but switching off is sent for every gain of 0, hence
  // the repeated last burst.
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  EXPECT_EQ(Writes(), (std::vector<BusWrite>{
                          Burst(0x0C, {0x0C, 0x2F, 0xFF}), Burst(0x0C, {0x04, 0x20, 0x00}),
                          Burst(0x0C, {0x04, 0x2F, 0xA0}),  // 4000
                          Burst(0x0C, {0x0C, 0x20, 0x00}), Burst(0x0C, {0x0C, 0x20, 0x00})}));

  // An 8-bit converter takes the code's top bits; a head without the
  // sequencer has other select bytes.
  log_.commands.clear();
  micro_->identity.Description.clear();
  micro_->identity.I2CSequencerFlag = 0;
  s_.GainDAC = 8;
  // The code is 255 - 5 = 250 = 0xFA, moved up four bits to 0xFA0, so it fills the same bytes as
  // 4000 does on a 12-bit converter. The output was switched off above, so it is switched on again
  // first.
  s_.Gain = 5;  // 250
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x0C), (std::vector<BusWrite>{Burst(0x0C, {0x03, 0x2F, 0xFF}),
                                                   Burst(0x0C, {0x01, 0x2F, 0xA0})}));
}

TEST_F(EmGain, EachCameraKeepsItsOwnOutputState) {
  micro_->identity.Description = "Dexbox";
  s_.Gain = 10;
  micro_->SetEMCCDGain(s_);
  // The first camera is kept alive with its output on while a second one opens. If the state were
  // shared, the second would skip its switch-on burst and begin with the gain code.
  std::unique_ptr<Micro> first = std::move(micro_);
  OpenSequencerHead();
  micro_->identity.Description = "Dexbox";
  log_.commands.clear();
  micro_->SetEMCCDGain(s_);
  EXPECT_EQ(Writes().at(0), Burst(0x0C, {0x0C, 0x2F, 0xFF}));
  micro_ = std::move(first);  // the fixture's card pointer now names the second camera's
}

TEST_F(EmGain, AFailedBurstIsSentOnceMoreAndAFailureIsAnswered) {
  micro_->identity.Description = "Dexbox";
  s_.Gain = 10;
  int attempts = 0;
  // The select byte is tested before the counter is raised, so only gain bursts are counted and
  // just the first of them fails.
  FailWhen([&](const BusWrite& w) { return w.bytes[0] == 0x04 && ++attempts == 1; });
  EXPECT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x0C).size(), 3u);  // output on, the code twice

  // Now the repeat fails as well, and the bus error reaches the caller.
  FailWhen([](const BusWrite& w) { return w.bytes[0] == 0x04; });
  EXPECT_EQ(micro_->SetEMCCDGain(s_), ST_I2C_NO_ACK);
  // The output that could not be switched on is switched on next time.
  FailWhen([](const BusWrite& w) { return w.bytes[0] == 0x0C && w.bytes[1] == 0x2F; });
  // Gain 0 marks the output as off, so the next nonzero gain has to switch it on and meets the
  // failing burst.
  s_.Gain = 0;
  micro_->SetEMCCDGain(s_);
  s_.Gain = 10;
  EXPECT_EQ(micro_->SetEMCCDGain(s_), ST_I2C_NO_ACK);
  FailWhen([](const BusWrite&) { return false; });
  log_.commands.clear();
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  // A failed switch-on must not be remembered as done. If it were, the first burst here would be
  // the gain code and the output would stay off.
  EXPECT_EQ(WritesTo(0x0C).at(0), Burst(0x0C, {0x0C, 0x2F, 0xFF}));
}

// Code 24 is inverted for the converter, 255 - 24 = 231 = 0xE7, and moved up four bits to 0xE70.
// EMGainToDac answers gain 0 with -2, which must not be sent as a code but turned into the
// switch-off burst.
TEST_F(EmGain, ACalibratedGainIsSentAsItsCodeAndAnUncalibratedOneAsZero) {
  s_.EMGainAvailable = 1;
  s_.SpeedCalibration[0] = {0.1f, 100.0f, 3.0f, 0.01f};
  s_.Gain = 100;  // code 24
  micro_->SetEMCCDGain(s_);
  s_.Gain = 0;  // below 1: no code, so gain 0
  micro_->SetEMCCDGain(s_);
  EXPECT_EQ(WritesTo(0x0C), (std::vector<BusWrite>{Burst(0x0C, {0x0C, 0x2F, 0xFF}),
                                                   Burst(0x0C, {0x04, 0x2E, 0x70}),  // 255 - 24
                                                   Burst(0x0C, {0x0C, 0x20, 0x00})}));
}

// Gains 1 to 255 map linearly onto ChMin to ChMax, so 1 would give 1000 and 255 would give 3540.
// Gain 0 lies outside this line and sends a plain 0, not ChMin. This family gets no separate burst
// to switch the output on.
TEST_F(EmGain, AGalethHeadSpreadsTheGainOverItsCalibratedRange) {
  micro_->identity.Description = "Galeth";
  s_.ADChannels[0].ChMin[0][1] = 1000;
  s_.ADChannels[0].ChMax[0][1] = 3540;
  s_.Gain = 128;  // 1000 + 127 / 254 x 2540 = 2270 = 0x8DE
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  s_.Gain = 0;
  ASSERT_EQ(micro_->SetEMCCDGain(s_), ST_SUCCESS);
  EXPECT_EQ(Writes(), (std::vector<BusWrite>{Burst(0x0C, {0x01, 0x28, 0xDE}),
                                             Burst(0x0C, {0x01, 0x20, 0x00})}));
}

// The amount taken from ChRange, 4095, grows from 500 at gain 0 to 1000 at gain 255, so the code
// falls as the gain rises. A fixed burst with select byte 2 goes out before the code in both
// cases.
TEST_F(EmGain, TheClockVoltageFollowsTheGainAlongTheCalibratedLine) {
  s_.EPROMVersion = 6;
  s_.EMClockCompensation = 1;
  s_.Baseline = 1000;
  ADChannel& ch = s_.ADChannels[0];
  ch.ChNormal[0][1] = 1500;
  ch.ChMin[0][1] = 1000;
  ch.ChMax[0][1] = 2000;
  ch.ChRange[0][1] = 4095;
  // Gain 0: 4095 - 500 = 3595 = 0xE0B. Gain 255 of 255: the line's end, 3095 = 0xC17.
  struct Case {
    std::int32_t gain;
    std::vector<BusWrite> bursts;
  };
  for (const Case& c : {Case{0, {Burst(0x0D, {2, 0x20, 0}), Burst(0x0D, {1, 0x2E, 0x0B})}},
                        Case{255, {Burst(0x0D, {2, 0x20, 0}), Burst(0x0D, {1, 0x2C, 0x17})}}}) {
    SCOPED_TRACE(c.gain);
    s_.Gain = c.gain;
    log_.commands.clear();
    micro_->SetEMClockVoltage(s_);
    EXPECT_EQ(WritesTo(0x0D), c.bursts);
  }
  // A missing calibration value sends nothing.
  ch.ChRange[0][1] = -1;
  log_.commands.clear();
  EXPECT_EQ(micro_->SetEMClockVoltage(s_), ST_SUCCESS);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(EmGain, TheAmplifierSwitchRunsOnlyWhenItsSettingsChange) {
  micro_->identity.Description = "Dexbox";
  s_.HSSpeedChannel[0] = 1;
  // The speed now belongs to channel 1, so that channel needs the same converter type and
  // calibration as channel 0.
  s_.ADChannels[1] = s_.ADChannels[0];
  ReadsAnswer(0x80);  // the switch is confirmed at once
  micro_->SetEMAmplifier(s_, 0);
  const std::vector<BusWrite> first = WritesTo(0x70);
  EXPECT_EQ(micro_->em.EMAmpTimeout, 0);
  // Stops the test before the entries below are read if fewer bursts were logged.
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(first[0], Reg(0x8A, 8));
  EXPECT_EQ(first[1], Reg(0x8A, 0x28));
  EXPECT_EQ(s_.AmpSwitchPattern, 0);

  log_.commands.clear();
  micro_->SetPreAmpRegisterValues(0x20, {7, 8, 9});  // mode bits 4..5: 2
  micro_->SetEMAmplifier(s_, 0);
  // Mode 0x20 holds 2 in bits 4 and 5, which picks entry 2 of the list, counted from 0: the 9. The
  // switch setting is unchanged, so just the pre-amplifier registers are written and the sequence
  // starting with 8 and 0x28 is not repeated.
  EXPECT_EQ(WritesTo(0x70), (std::vector<BusWrite>{Reg(0x8B, 9), Reg(0x8A, 0xA8)}));
}

}  // namespace
}  // namespace tarvo::test
