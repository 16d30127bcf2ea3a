/*
 * Checks how the speeds of several A/D channels become one merged list, and what is read from that
 * list afterwards. MergeHSSpeeds writes the merged speeds with their owning channels, removes a
 * shared speed from the channel that loses it, and sets the speed index and shift times. The
 * pre-amplifier tests build on this, as their speed indices count within the speeds left after the
 * merge.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "settings/acq_data.h"

namespace tarvo {
namespace {

// Gives channel `c` the speeds `speeds` in table 0 and as many entries in
// tables 1 and 2, so that the tests can watch all three counts.
void SetChannel(AcqData& settings, int c, int bits, std::initializer_list<float> speeds) {
  ADChannel& channel = settings.ADChannels[c];
  channel.BitDepth = bits;
  int j = 0;
  for (float speed : speeds) {
    // The three tables start out equal, so a later difference between them comes from the merge.
    for (auto& table : channel.HSSpeeds) table[j] = speed;
    ++j;
  }
  channel.NumberHSSpeeds = {j, j, j};
}

// Entries past NumberHSSpeeds are not part of the result, so the copy stops there.
std::vector<float> Merged(const AcqData& settings) {
  return {settings.HSSpeeds.begin(), settings.HSSpeeds.begin() + settings.NumberHSSpeeds};
}

// Runs parallel to Merged: entry i is the channel that owns merged speed i.
std::vector<int> Owners(const AcqData& settings) {
  return {settings.HSSpeedChannel.begin(),
          settings.HSSpeedChannel.begin() + settings.NumberHSSpeeds};
}

TEST(MergeHSSpeedsTest, SharedSpeedGoesToTheChannelWithMoreBits) {
  AcqData settings;
  settings.NumberADChannels = 2;
  SetChannel(settings, 0, 14, {10.0f, 5.0f, 3.0f});
  SetChannel(settings, 1, 16, {5.0f, 1.0f});
  settings.MergeHSSpeeds();
  EXPECT_EQ(Merged(settings), (std::vector<float>{10.0f, 5.0f, 3.0f, 1.0f}));
  // 5 MHz keeps its place as the second speed, but its owner changes from channel 0 with 14 bits
  // to channel 1 with 16.
  EXPECT_EQ(Owners(settings), (std::vector<int>{0, 1, 0, 1}));
  const ADChannel& loser = settings.ADChannels[0];
  // The count drops from 3 to 2 in all three tables, although the speed itself is taken out of
  // table 0 alone.
  EXPECT_EQ(loser.NumberHSSpeeds, (std::array<std::int32_t, 3>{2, 2, 2}));
  EXPECT_FLOAT_EQ(loser.HSSpeeds[0][1], 3.0f);  // the later speeds moved down
  EXPECT_FLOAT_EQ(loser.HSSpeeds[0][2], 0.0f);
  EXPECT_FLOAT_EQ(loser.HSSpeeds[1][1], 5.0f);  // tables 1 and 2 only lose their last entry
  EXPECT_FLOAT_EQ(loser.HSSpeeds[1][2], 0.0f);
  EXPECT_EQ(settings.ADChannels[1].NumberHSSpeeds[0], 2);
}

TEST(MergeHSSpeedsTest, ChannelWithoutMoreBitsLosesTheSpeedAndTheScanPassesTheNextOne) {
  AcqData settings;
  settings.NumberADChannels = 2;
  SetChannel(settings, 0, 16, {5.0f});
  // With equal bits the channel that came first keeps the speed. Channel 1 becomes {2, 1}, and the
  // scan goes on at index 1, which is now 1 MHz.
  SetChannel(settings, 1, 16, {5.0f, 2.0f, 1.0f});
  settings.MergeHSSpeeds();
  // 2 MHz slid into the place of the removed 5 MHz and was not looked at.
  EXPECT_EQ(Merged(settings), (std::vector<float>{5.0f, 1.0f}));
  EXPECT_EQ(Owners(settings), (std::vector<int>{0, 1}));
  // The speed that was passed over still belongs to the channel: it is missing from the merged
  // list only.
  EXPECT_EQ(settings.ADChannels[1].NumberHSSpeeds[0], 2);
  EXPECT_FLOAT_EQ(settings.ADChannels[1].HSSpeeds[0][0], 2.0f);
}

TEST(MergeHSSpeedsTest, SpeedIndexOutsideTheMergedSpeedsBecomesTheLast) {
  // One index too high and one below zero: both end at the last speed, not at the nearest one.
  for (int index : {70, -3}) {
    AcqData settings;
    settings.NumberADChannels = 3;
    SetChannel(settings, 0, 16, {10.0f, 9.0f, 8.0f, 7.0f});
    SetChannel(settings, 1, 16, {6.0f, 5.0f, 4.0f, 3.0f});
    SetChannel(settings, 2, 16, {2.5f, 2.0f, 1.0f, 0.5f});
    settings.HSSpeedIndex = index;
    settings.MergeHSSpeeds();
    // No speed is shared, so 3 x 4 = 12 speeds remain and the last index is 11.
    ASSERT_EQ(settings.NumberHSSpeeds, 12);
    EXPECT_EQ(settings.HSSpeedIndex, 11) << index;
    EXPECT_FLOAT_EQ(settings.HSTime, 2e-6f);  // 1e-6 s / 0.5 MHz
    EXPECT_FLOAT_EQ(settings.DummyHSTime, 2e-6f);
  }
}

TEST(MergeHSSpeedsTest, NoChannelsKeepTheShiftTimeAndCopyIt) {
  AcqData settings;
  settings.NumberADChannels = 0;
  settings.HSTime = 4e-6f;
  settings.DummyHSTime = 1.0f;
  // With an empty merged list there is no speed to derive a time from, so HSTime stays and
  // DummyHSTime takes its value.
  settings.MergeHSSpeeds();
  EXPECT_EQ(settings.NumberHSSpeeds, 0);
  EXPECT_FLOAT_EQ(settings.HSTime, 4e-6f);
  EXPECT_FLOAT_EQ(settings.DummyHSTime, 4e-6f);
}

TEST(SpeedTableTest, TypeCodesGiveTheirSpeeds) {
  struct Case {
    char digit, letter;
    int count;
    std::array<float, 4> speeds;
  };
  // Slots past the count are 0. An unknown letter under digit 2 still reports four speeds, all of
  // them 0, while an unknown digit reports none; a count above 0 thus does not prove that the code
  // is known.
  const Case cases[] = {
      {'1', 'z', 1, {5.0f, 0, 0, 0}},
      {'2', 'K', 4, {54.0f, 35.0f, 27.0f, 13.0f}},
      {'2', 'd', 3, {5.0f, 3.0f, 1.0f, 0}},
      {'2', 'F', 4, {25.0f, 18.75f, 12.5f, 6.25f}},
      {'3', 'g', 1, {0.05f, 0, 0, 0}},
      {'4', 'b', 4, {0.2f, 0.1f, 0.05f, 0.025f}},
      {'4', 'C', 3, {0.1f, 0.05f, 0.033f, 0}},
      {'4', 'd', 2, {0.1f, 0.05f, 0, 0}},
      {'2', 'H', 4, {0, 0, 0, 0}},  // unknown letter
      {'5', 'A', 0, {0, 0, 0, 0}},  // unknown digit
  };
  for (const Case& c : cases) {
    const AdSpeedTable table = AcqData::GetSpeedTable(c.digit, c.letter);
    EXPECT_EQ(table.Count, c.count) << c.digit << c.letter;
    EXPECT_EQ(table.Speeds, c.speeds) << c.digit << c.letter;
  }
}

// A sequencer head with one 2E channel (10, 5, 3 and 1 MHz) and two gains.
AcqData PreAmpHead() {
  AcqData settings;
  settings.Vexa = 1;
  settings.EPROMVersion = 5;
  settings.NumberPreAmpGains = 2;
  // The first two multipliers must differ, or no gain would be offered at all.
  settings.PreAmpMult = {1.0f, 2.0f, 1.0f, 1.0f};
  settings.NumberADChannels = 1;
  SetChannel(settings, 0, 16, {10.0f, 5.0f, 3.0f, 1.0f});
  settings.ADChannels[0].ADType = "2E";
  // Comes after the channel is filled, as the speed index of a gain query is checked against the
  // merged speeds.
  settings.MergeHSSpeeds();
  return settings;
}

TEST(PreAmpGainTest, GainIsOfferedWhereTheSpeedsCalibrationIsComplete) {
  AcqData settings = PreAmpHead();
  // Amplifier 0: every speed is below 11 MHz, so speed index 2 is 3 MHz, entry 2 of 2E.
  settings.ADChannels[0].ChRange[1][2] = -1;
  // The arguments are channel, amplifier, speed index and gain. The -1 stands at gain 1, entry 2,
  // so it takes away gain 1 at 3 MHz and leaves gain 0 there.
  EXPECT_TRUE(settings.IsPreAmpGainAvailable(0, 0, 2, 0));
  EXPECT_FALSE(settings.IsPreAmpGainAvailable(0, 0, 2, 1));
  // Gain 1 at 5 MHz reads entry 1, which was not touched.
  EXPECT_TRUE(settings.IsPreAmpGainAvailable(0, 0, 1, 1));
  // Amplifier 1: 10 and 5 MHz are at or above 3.4 MHz, so speed index 0 is 3 MHz again,
  // and the high-rate calibration is read.
  settings.ADChannels[0].ChHROffset[0][2] = 0;
  // The 0 stands at gain 0, entry 2 of the high-rate offsets, which is 3 MHz; index 1 below is 1
  // MHz, entry 3.
  EXPECT_FALSE(settings.IsPreAmpGainAvailable(0, 1, 0, 0));
  EXPECT_TRUE(settings.IsPreAmpGainAvailable(0, 1, 1, 0));
  // Amplifier 0 does not read the high-rate calibration, so its answer stays the same.
  EXPECT_TRUE(settings.IsPreAmpGainAvailable(0, 0, 2, 0));
}

TEST(PreAmpGainTest, GainIsRefusedWithoutTheHeadsSupport) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as none of the lambdas captures anything.
    void (*change)(AcqData&);
    int channel, speedIndex, gain;
  };
  // Each row spoils one condition of the head or passes one argument out of range. Speed index 4
  // is the first one past the four merged speeds, and gain 2 the first past the two gains.
  const Case cases[] = {
      {"no sequencer", [](AcqData& s) { s.Vexa = 0; }, 0, 0, 0},
      {"old head record", [](AcqData& s) { s.EPROMVersion = 4; }, 0, 0, 0},
      {"equal multipliers", [](AcqData& s) { s.PreAmpMult[1] = 1.0f; }, 0, 0, 0},
      {"gain past the count", [](AcqData&) {}, 0, 0, 2},
      {"negative gain", [](AcqData&) {}, 0, 0, -1},
      {"speed past the merged speeds", [](AcqData&) {}, 0, 4, 0},
      {"channel past the table", [](AcqData&) {}, 4, 0, 0},
  };
  for (const Case& c : cases) {
    // A new head for each row, so that a change does not leak into the next.
    AcqData settings = PreAmpHead();
    c.change(settings);
    EXPECT_FALSE(settings.IsPreAmpGainAvailable(c.channel, 0, c.speedIndex, c.gain)) << c.what;
  }
}

}  // namespace
}  // namespace tarvo
