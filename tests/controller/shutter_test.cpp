// The shutter word and its times (host command 22), the shutter register of a
// head with the I2C sequencer, and the per-frame shutter preparations.
#include <gtest/gtest.h>

#include "controller/micro_fixture.h"
#include "controller/shutter_word.h"

namespace tarvo::test {
namespace {

// Checks how shutter settings become numbers, then how those numbers reach the card. The
// ShutterWord tests feed settings built by Shutter() to free functions and compare the results
// with tables. The MicroShutter tests send settings through micro_ and read the commands back from
// log_, so the words they expect can be worked out from those tables. The background and custom
// modes vary only in the cases with mode 1.
ShutterSettings Shutter(std::uint8_t type, std::uint8_t mode, std::uint8_t bgMode = 2,
                        std::uint8_t customMode = 0) {
  ShutterSettings shutter;
  shutter.SetType(type);
  shutter.SetMode(mode);
  shutter.SetCustomBgMode(bgMode);
  shutter.SetCustomMode(customMode);
  return shutter;
}

// Type 1 adds 8 to the word. For mode 1 the background part, 2 or 0, is combined with the custom
// frames' part: background 2 and custom 0 in full vertical binning give 2 | 5 = 7.
TEST(ShutterWord, FollowsModeTypeAndWhetherTheShutterIsHeldForTheReadOut) {
  constexpr ShutterContext kImage{4, 1, false};  // read mode 4, single scan
  constexpr ShutterContext kFvb{0, 1, false};    // full vertical binning
  // Same read mode as kImage, yet mode 0 must give 5 here and not 1, so the read mode alone does
  // not decide the word.
  constexpr ShutterContext kFastKinetics{4, 4, false};
  const struct {
    ShutterSettings shutter;
    ShutterContext context;
    std::uint32_t word;
  } cases[] = {
      {Shutter(0, 0), kImage, 1},
      {Shutter(0, 0), kFvb, 5},
      {Shutter(0, 0), kFastKinetics, 5},
      {Shutter(1, 0), kFvb, 13},  // 5 | 8
      {Shutter(0, 2), kImage, 7},
      {Shutter(1, 2), kImage, 15},
      {Shutter(0, 3), kImage, 0},
      {Shutter(1, 3), kFvb, 8},
      // Per frame: 2 for an open background, then the custom frames' mode.
      {Shutter(0, 1, 2, 0), kImage, 3},
      {Shutter(0, 1, 2, 0), kFvb, 7},
      {Shutter(0, 1, 3, 0), kImage, 1},
      {Shutter(0, 1, 3, 2), kImage, 5},
      {Shutter(0, 1, 2, 3), kImage, 2},
      {Shutter(1, 1, 3, 3), kImage, 8},
      // An open adapter drives the shutter: only the type counts.
      {Shutter(1, 0), {0, 1, true}, 8},
      {Shutter(0, 3), {0, 1, true}, 7},
  };
  int i = 0;
  for (const auto& c : cases)
    EXPECT_EQ(ShutterWord(c.shutter, c.context), c.word) << "case " << i++;
}

// Modes 1 and 2 share a value, and mode 3 takes the value that they have under the other type.
// Only mode 0 uses the pattern times.
TEST(ShutterWord, SequencerRegisterFollowsTypeAndMode) {
  const struct {
    std::uint8_t type, mode, value;
    bool patternTimes;
  } cases[] = {
      {1, 3, 1, false}, {1, 1, 2, false}, {1, 2, 2, false}, {1, 0, 0, true},
      {0, 3, 2, false}, {0, 1, 1, false}, {0, 2, 1, false}, {0, 0, 4, true},
  };
  for (const auto& c : cases) {
    const SequencerShutter setting = SequencerShutterSetting(Shutter(c.type, c.mode));
    // The int casts make a failure print the type and mode as numbers; a std::uint8_t would be
    // streamed as a character.
    EXPECT_EQ(setting.Register, c.value) << int{c.type} << " " << int{c.mode};
    EXPECT_EQ(setting.UsesPatternTimes, c.patternTimes) << int{c.type} << " " << int{c.mode};
  }
}

TEST(ShutterWord, TimesAreWholeMillisecondsRoundedHalfUp) {
  EXPECT_EQ(ShutterMilliseconds(0.0305f), 31u);
  EXPECT_EQ(ShutterMilliseconds(0.0304f), 30u);
  // The float 0.01f lies just below 0.01, so cutting off the exact product would give 9.
  EXPECT_EQ(ShutterMilliseconds(0.01f), 10u);
  EXPECT_EQ(ShutterMilliseconds(0.0f), 0u);
  EXPECT_EQ(ShutterMilliseconds(-1.0f), 0u);
  // 1.0e9 seconds are 1.0e12 ms, more than 32 bits hold: the result stops at the largest value and
  // does not wrap.
  EXPECT_EQ(ShutterMilliseconds(1.0e9f), 0xFFFFFFFFu);
}

using MicroShutter = MicroFixture;

TEST_F(MicroShutter, ShutterWordGoesWithItsOpeningAndClosingTimes) {
  OpenPciCamera();
  AcqData settings;
  settings.ReadMode = 0;
  settings.Shutter.SetType(1);
  settings.Shutter.SetOpeningTime(0.0305f);
  settings.Shutter.SetClosingTime(0.02f);
  EXPECT_EQ(micro_->SetShutterWord(settings), ST_SUCCESS);
  ASSERT_EQ(log_.commands.size(), 1u);
  // 13 is 5 for read mode 0 plus 8 for type 1; 0.0305 s rounds to 31 ms.
  EXPECT_EQ(log_.commands[0].command, (HostWords{22, 13, 31, 20}));

  // The reply has the code of the command but an error status, which the caller must get back.
  card_->answer = [](const CardLog::Received&) { return CardReply{22, ST_HARDWARE_ERROR, 0}; };
  EXPECT_EQ(micro_->SetShutterWord(settings), ST_HARDWARE_ERROR);
}

TEST_F(MicroShutter, SequencerHeadGetsItsShutterRegisterBeforeTheWord) {
  OpenPciCamera();
  // This flag brings in the extra command 27; the test above leaves it alone and sees command 22
  // only.
  micro_->identity.I2CSequencerFlag = 1;
  AcqData settings;
  settings.ReadMode = 4;
  settings.Shutter.SetMode(3);
  EXPECT_EQ(micro_->SetShutterWord(settings), ST_SUCCESS);
  ASSERT_EQ(log_.commands.size(), 2u);
  // The final 2 is the sequencer table's value for type 0, mode 3.
  EXPECT_EQ(log_.commands[0].command, (HostWords{27, 0x70, 0x36, 2}));
  EXPECT_EQ(log_.commands[1].command, (HostWords{22, 0, 10, 10}));
}

TEST_F(MicroShutter, PerFrameShutterIsSetForTheFrameThenPutBack) {
  OpenPciCamera();
  AcqData settings;
  settings.ReadMode = 4;
  settings.Shutter.SetExternal(0);
  settings.Shutter.SetMode(1);
  settings.Shutter.SetCustomBgMode(3);
  settings.Shutter.SetCustomMode(0);
  settings.Shutter.SetOpeningTime(2.5f);

  std::uint64_t start = clock_->NowMs();
  EXPECT_EQ(micro_->PrepareBackgroundShutter(settings), ST_SUCCESS);
  EXPECT_EQ(clock_->NowMs() - start, 2100u);  // whole seconds of the opening time, and 100 ms
  EXPECT_EQ(micro_->PrepareCustomShutter(settings), ST_SUCCESS);
  // Mode 1 has to survive both calls. If 2 were left behind, the next custom frame would prepare
  // nothing, as the end of this test shows.
  EXPECT_EQ(settings.Shutter.Mode(), 1);
  const auto words = CommandsWithCode(22);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].command[1], 0u);  // closed for the background
  EXPECT_EQ(words[1].command[1], 7u);  // open for the custom frame

  // Driven externally, or in another mode: nothing to prepare.
  log_.commands.clear();
  settings.Shutter.SetExternal(1);
  settings.Shutter.SetMode(1);
  EXPECT_EQ(micro_->PrepareBackgroundShutter(settings), ST_SUCCESS);
  // One condition changes at a time: the background call had the right mode but external drive,
  // and this one has no external drive but the wrong mode.
  settings.Shutter.SetExternal(0);
  settings.Shutter.SetMode(2);
  EXPECT_EQ(micro_->PrepareCustomShutter(settings), ST_SUCCESS);
  EXPECT_TRUE(log_.commands.empty());
}

}  // namespace
}  // namespace tarvo::test
