/*
 * Checks the helpers shared by the spectrograph code: completing the path of the ini file, the
 * order and ini storage of the homing values, lenient number parsing, and multi-byte values spread
 * over one-byte registers. The register tests go through an in-memory port that can be told to
 * fail at one register, so they show what a caller is left with after a broken transfer. The path
 * and ini tests use the real current directory and a scratch directory.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "accessories/homing_parameters.h"
#include "accessories/register_bytes.h"
#include "accessories/spectrograph_ini.h"
#include "accessories/spectrograph_path.h"
#include "platform/system.h"
#include "support/scratch_dir.h"

namespace tarvo::accessories {
namespace {

// The separator is the one the directory already uses. A root such as "/" ends in its separator
// and must not get a second one; back() needs a non-empty directory.
std::string CurrentDirectoryWithSeparator() {
  std::string directory = platform::CurrentDirectory();
  const char separator = directory.find('/') != std::string::npos ? '/' : '\\';
  if (directory.back() != separator) directory += separator;
  return directory;
}

TEST(SpectrographPath, FillsInWhatThePathLeavesOut) {
  const std::string here = CurrentDirectoryWithSeparator();
  const std::pair<std::string, std::string> cases[] = {
      {"", here + "spectrograph.ini"},
      {"mine", here + "mine.ini"},
      {"mine.cfg", here + "mine.cfg"},
      {"C:\\optics\\", "C:\\optics\\spectrograph.ini"},
      {"C:\\optics\\bench", "C:\\optics\\bench.ini"},
      {"/etc/optics/bench.txt", "/etc/optics/bench.txt"},
  };
  for (const auto& [path, completed] : cases) {
    EXPECT_EQ(CompleteSpectrographPath(path), completed) << path;
  }
}

TEST(HomingParameters, EepromSwapsEachMinimumBeforeItsMaximum) {
  // Record order FIND: dist, max, min, delta; EEPROM order: dist, min, max, delta.
  EXPECT_EQ(HomingEepromSlot(kHole1FindDist), 0);
  EXPECT_EQ(HomingEepromSlot(kHole1FindMaxDum), 2);
  EXPECT_EQ(HomingEepromSlot(kHole1FindMinDum), 1);
  EXPECT_EQ(HomingEepromSlot(kHole1IntoDist), 4);
  // Slots run on through both holes, nine to a hole: FIND takes 0 to 3, INTO 4, EDGE 5 to 8, so
  // hole 2 starts at 9 and its EDGE minimum is 9 + 6 = 15.
  EXPECT_EQ(HomingEepromSlot(kHole1EdgeMaxDum), 7);
  EXPECT_EQ(HomingEepromSlot(kHole2EdgeMinDum), 15);
  EXPECT_EQ(HomingEepromSlot(kHole2EdgeDelta), 17);
  EXPECT_EQ(kHomingKeys[kHole2FindMaxDum], "HOLE2FINDMAXDUM");
  EXPECT_EQ(kDefaultHoming[kHole2EdgeMaxDum], 400000);
}

TEST(HomingParameters, IniRoundTripAndDefaults) {
  const test::ScratchDir dir;
  const std::string path = dir.File("homing.ini");
  EXPECT_EQ(ReadHomingFromIni("wave", path), kDefaultHoming);
  HomingParameters changed = kDefaultHoming;
  changed[kHole1IntoDist] = -25;
  changed[kHole2EdgeDelta] = 7;
  // Only the aperture section is written, so the wave section must still read as defaults
  // afterwards.
  ASSERT_TRUE(WriteHomingToIni("aperture", changed, path));
  EXPECT_EQ(ReadHomingFromIni("aperture", path), changed);
  EXPECT_EQ(ReadHomingFromIni("wave", path), kDefaultHoming);
}

TEST(SpectrographIni, NumbersAreDecimalWhateverFollows) {
  // The leading zero must not switch the parser to octal.
  EXPECT_EQ(LeadingInteger(" 0192"), 192);
  EXPECT_EQ(LeadingInteger("-40,10"), -40);
  EXPECT_EQ(LeadingInteger("abc"), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("0.25736 mm"), 0.25736);
  EXPECT_DOUBLE_EQ(LeadingNumber("1e-3"), 0.001);
  EXPECT_DOUBLE_EQ(LeadingNumber(""), 0.0);
}

// Registers of one device; a read or write of `failAt` fails.
class FakeRegisters : public RegisterPort {
 public:
  bool ReadRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t& value) override {
    if (reg == failAt) return false;
    // A register never written reads as 0, since the map's operator[] inserts it.
    value = registers[{device, reg}];
    return true;
  }
  bool WriteRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t value) override {
    if (reg == failAt) return false;
    registers[{device, reg}] = value;
    return true;
  }
  std::uint8_t At(std::uint8_t device, std::uint8_t reg) { return registers[{device, reg}]; }
  std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint8_t> registers;
  // An int, so that -1 matches no 8-bit register. The device plays no part in the match.
  int failAt = -1;
};

TEST(RegisterBytes, ValuesAreLittleEndianInConsecutiveRegisters) {
  FakeRegisters port;
  // -2 is 0xFFFFFFFE: 0xFE goes to 0xEA and 0xFF to 0xEB through 0xED.
  ASSERT_TRUE(WriteInt32(port, 0x68, 0xEA, -2));
  EXPECT_EQ(port.At(0x68, 0xEA), 0xFE);
  EXPECT_EQ(port.At(0x68, 0xED), 0xFF);
  ASSERT_TRUE(WriteFloat(port, 0x68, 0x10, 1.0F));  // 0x3F800000
  EXPECT_EQ(port.At(0x68, 0x12), 0x80);
  EXPECT_EQ(port.At(0x68, 0x13), 0x3F);
  std::int32_t integer = 0;
  float single = 0;
  ASSERT_TRUE(ReadInt32(port, 0x68, 0xEA, integer));
  ASSERT_TRUE(ReadFloat(port, 0x68, 0x10, single));
  EXPECT_EQ(integer, -2);
  EXPECT_EQ(single, 1.0F);

  // The third of four bytes fails; the output must keep its old value, not a half-assembled one.
  port.failAt = 0x12;
  single = 5.0F;
  EXPECT_FALSE(ReadFloat(port, 0x68, 0x10, single));
  EXPECT_EQ(single, 5.0F);
}

TEST(RegisterBytes, TextsEndAtZeroOrTheirWidth) {
  FakeRegisters port;
  ASSERT_TRUE(WriteText(port, 0x69, 0x42, 5, "ab"));
  EXPECT_EQ(port.At(0x69, 0x44), 0);
  EXPECT_EQ(port.At(0x69, 0x46), 0);
  std::string text;
  ASSERT_TRUE(ReadText(port, 0x69, 0x42, 5, text));
  EXPECT_EQ(text, "ab");
  // Twelve characters are cut to the width of ten with no zero stored, so the read has to stop by
  // width.
  ASSERT_TRUE(WriteText(port, 0x69, 0x00, 10, "twelve chars"));
  ASSERT_TRUE(ReadText(port, 0x69, 0x00, 10, text));
  EXPECT_EQ(text, "twelve cha");
  // Unlike the numbers, a text keeps what arrived before the failure: registers 0x00 to 0x02.
  port.failAt = 0x03;
  EXPECT_FALSE(ReadText(port, 0x69, 0x00, 10, text));
  EXPECT_EQ(text, "twe");
}

}  // namespace
}  // namespace tarvo::accessories
