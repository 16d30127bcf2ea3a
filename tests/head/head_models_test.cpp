// The head-model tests and the potentiometer table of the Galeth heads.
#include <gtest/gtest.h>

#include "head/galeth_pots.h"
#include "head/head_models.h"
#include "head/record_fixture.h"
#include "platform/ini_file.h"

namespace tarvo::test {
namespace {

// The name may stand anywhere, as in "XKT411", but KT41 needs a further character: "KT41" alone
// does not match, while "KT410_B" does.
TEST(HeadModels, AreRecognisedAnywhereInTheModelText) {
  struct Case {
    const char* model;
    bool kt41x, kt226, kt230;
  };
  const Case cases[] = {
      {"KT410_B", true, false, false},  {"XKT411", true, false, false},
      {"KT41", false, false, false},    {"QM3KT226", false, true, false},
      {"KT230_AB", false, false, true}, {"", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadModelIsKT41x(c.model), c.kt41x) << c.model;
    EXPECT_EQ(HeadModelIsKT226(c.model), c.kt226) << c.model;
    EXPECT_EQ(HeadModelIsKT230(c.model), c.kt230) << c.model;
  }
  AcqData settings;
  // An overlong text is cut rather than refused: 300 characters come out as kHeadTextCapacity - 1.
  SetHeadModelString(settings, std::string(300, 'x'));
  EXPECT_EQ(settings.HeadText.size(), AcqData::kHeadTextCapacity - 1);
}

class GalethPots : public RecordTest {};

// The pots are filled by position: name, I2C address, internal address, maximum, minimum, default.
// Two sections of different length let the tests see that pots are counted per section, Pot0
// starting again in "Clocks".
GalethPotInfo TwoBoards() {
  GalethPotInfo info;
  info.Sections = {
      {"Analogue", {{"Offset", 0x2C, 3, 2.5f, -1.25f, 7}, {"Gain", 0x2D, 4, 1, 0, 128}}},
      {"Clocks", {{"Swing", 0x2E, 0x75, 10, 0, 255}}}};
  return info;
}

TEST_F(GalethPots, AreSavedInTheirFormatsAndLoadedBack) {
  // Without an EEPROM, a burst to a pot's address lands in otherBursts, where the test can check
  // it.
  FakeHead bus(EepromForm::kNone);
  GalethPotInfo info = TwoBoards();
  TGalethPotsSetup setup(info, bus);
  const std::string path = PathOf("pots.ini");
  ASSERT_TRUE(setup.Save(path));

  auto key = [&](const char* section, const char* k) {
    return platform::ReadIniString(section, k, "<none>", 255, path);
  };
  EXPECT_EQ(platform::ReadIniSectionNames(path), (std::vector<std::string>{"Analogue", "Clocks"}));
  EXPECT_EQ(key("Analogue", "NoPots"), "2");
  // Addresses are written as two hex digits without a prefix, limits with four decimals, and the
  // default as three digits with leading zeros.
  EXPECT_EQ(key("Analogue", "Pot0_I2CAddress"), "2C");
  EXPECT_EQ(key("Analogue", "Pot0_I2CInternalAddress"), "03");
  EXPECT_EQ(key("Analogue", "Pot0_Max"), "2.5000");
  EXPECT_EQ(key("Analogue", "Pot0_Min"), "-1.2500");
  EXPECT_EQ(key("Analogue", "Pot0_Default"), "007");
  EXPECT_EQ(key("Clocks", "Pot0_Name"), "Swing");

  GalethPotInfo loaded;
  TGalethPotsSetup reader(loaded, bus);
  // With false the pots are read but nothing is sent: the bus stays silent and Default keeps 0,
  // although the file says 007.
  reader.Load(path, false);
  ASSERT_EQ(loaded.Sections.size(), 2u);
  ASSERT_EQ(loaded.Sections[0].Pots.size(), 2u);
  const GalethPot& pot = loaded.Sections[0].Pots[0];
  EXPECT_EQ(pot.Name, "Offset");
  EXPECT_EQ(pot.I2CAddress, 44);
  EXPECT_EQ(pot.InternalAddress, 3);
  EXPECT_EQ(pot.Max, 2.5f);
  EXPECT_EQ(pot.Min, -1.25f);
  EXPECT_EQ(pot.Default, 0);  // read only to be sent
  EXPECT_EQ(loaded.Sections[1].Pots[0].I2CAddress, 0x2E);
  EXPECT_TRUE(bus.otherBursts.empty());
}

// Covers the spellings and limits of a file edited by hand: an I2C address with or without 0x, a
// decimal internal address, a default above one byte, a section without NoPots and a NoPots that
// is too large.
TEST_F(GalethPots, LoadingWithSendingGivesEachPotItsDefault) {
  const std::string path = PathOf("pots.ini");
  WriteFile(path,
            "[Board]\nNoPots=2\nPot0_I2CAddress=0x2c\nPot0_I2CInternalAddress=3\nPot0_Default=7\n"
            "Pot1_I2CAddress=2D\nPot1_I2CInternalAddress=117\nPot1_Default=300\n"
            "[Empty]\n[Many]\nNoPots=99\n");
  FakeHead bus(EepromForm::kNone);
  GalethPotInfo info;
  TGalethPotsSetup setup(info, bus);
  setup.Load(path, true);

  using Burst = std::pair<std::int32_t, std::vector<std::uint8_t>>;
  // Three bursts go out per pot: 2 pots in Board, none in Empty and, since 99 is cut to the limit,
  // kMaxPots in Many.
  EXPECT_EQ(bus.otherBursts.size(), 3u * (2 + GalethPotInfo::kMaxPots));
  // The first burst of a pot carries its internal address and the low byte of its default: 300 is
  // sent as 300 - 256 = 44.
  EXPECT_EQ(std::vector<Burst>(bus.otherBursts.begin(), bus.otherBursts.begin() + 6),
            (std::vector<Burst>{{0x2C, {3, 7}},
                                {0x2C, {0x93}},
                                {0x2C, {0x10}},
                                {0x2D, {117, 44}},
                                {0x2D, {5}},
                                {0x2D, {0x10}}}));
  // Sending takes at least 50 ms of the test clock for each pot.
  EXPECT_GE(clock_->NowMs(), 50u * (2 + GalethPotInfo::kMaxPots));
  ASSERT_EQ(info.Sections.size(), 3u);
  EXPECT_TRUE(info.Sections[1].Pots.empty());
  EXPECT_EQ(info.Sections[2].Pots.size(), GalethPotInfo::kMaxPots);
  // A pot without a name key is named after its index.
  EXPECT_EQ(info.Sections[2].Pots[0].Name, "0");
}

}  // namespace
}  // namespace tarvo::test
