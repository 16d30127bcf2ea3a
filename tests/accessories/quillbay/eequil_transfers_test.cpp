// The record's low-level transfers, version texts and slit coefficients.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "accessories/quillbay/eequil_data.h"
#include "record_expectations.h"
#include "sim_quillbay_bus.h"

namespace tarvo::test {
namespace {

using accessories::EEQuilData;

// The bus address of EEPROM bank 3. The simulation's own calls, Byte and SpoilEepromByte, name the
// same bank by its number, 3.
constexpr std::uint8_t kBank3 = 0x6B;

class QuillbayTransfers : public ::testing::Test {
 protected:
  QuillbayTransfers() : bus_({}), record_(&bus_, 0) { record_.EnableWrite(); }

  // Writes to the simulated device directly, past the record under test. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void PutBytes(std::uint8_t reg, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_TRUE(bus_.quillbay.Write(kBank3, static_cast<std::uint8_t>(reg + i), bytes[i]));
    }
  }

  // Declaration order matters: the clock comes first, so it is there when the constructor calls
  // EnableWrite, and the bus must outlive the record that points to it.
  ScopedFakeClock clock_;
  SimQuillbayBus bus_;
  EEQuilData record_;
};

TEST(QuillbayVersionText, ParsesMajorPointMinor) {
  struct Case {
    const char* text;
    bool parsed;
    int major, minor;
  };
  const Case cases[] = {
      {"1.3", true, 1, 3},   {"12.10", true, 12, 10}, {"1.3b", true, 1, 3},
      {"010.3", true, 8, 3},  // a leading 0 reads as octal
      {"1.", false, 0, 0},   {".3", false, 0, 0},     {"", false, 0, 0},
      {"1.3 ", false, 0, 0}, {"1.3.1", false, 0, 0},  {"v1.3", false, 0, 0},
      {"1,3", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that a failed parse touches neither number, even for "1.", where the
    // major part could be read.
    int major = -1;
    int minor = -1;
    EXPECT_EQ(EEQuilData::ParseVersion(c.text, major, minor), c.parsed) << c.text;
    EXPECT_EQ(major, c.parsed ? c.major : -1) << c.text;
    EXPECT_EQ(minor, c.parsed ? c.minor : -1) << c.text;
  }
}

TEST_F(QuillbayTransfers, BlazeTextTakesTheOlderFloatFormAsAWholeNumber) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  // Floats are stored low byte first: 00 00 16 44 is 0x44160000, or 600.0. The field is four
  // characters wide, so 9999 still fits and 10000 gives an empty text.
  const Case cases[] = {
      {{'6', '0', '0', 0}, "600"},        {{'M', 'I', 'R', 'R'}, "MIRR"},
      {{0x00, 0x00, 0x16, 0x44}, "600"},   // 600.0f
      {{0x00, 0x00, 0x00, 0x00}, ""},      // 0.0f
      {{0x00, 0x40, 0x1C, 0x46}, ""},      // 10000.0f
      {{0x00, 0x3C, 0x1C, 0x46}, "9999"},  // 9999.0f
      {{0x00, 0x00, 0xC0, 0x7F}, ""},      // not a number
  };
  for (const Case& c : cases) {
    PutBytes(0xA0, c.bytes);
    std::string text = "old";
    EXPECT_EQ(record_.ReadBlazeText(text, 4, kBank3, 0xA0), 0);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(QuillbayTransfers, ReadsThatFailKeepTheValue) {
  PutBytes(0xA0, {0x01, 0x02, 0x03, 0x04});
  // Fails the third of the four bytes. The numbers are replaced only after a complete read, so
  // they stay 7 and 1.5.
  bus_.failingReads.insert({kBank3, 0xA2});
  std::int32_t number = 7;
  float real = 1.5f;
  std::string text = "before";
  EXPECT_EQ(record_.ReadInt32(number, kBank3, 0xA0), 1);
  EXPECT_EQ(record_.ReadFloat(real, kBank3, 0xA0), 1);
  EXPECT_EQ(record_.ReadText(text, 10, kBank3, 0xA0), 1);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(real, 1.5f);
  // Text differs from the numbers: "before" is gone, replaced by the two characters that arrived
  // ahead of the failure.
  EXPECT_EQ(text, "\x01\x02");
}

TEST_F(QuillbayTransfers, VerifiedWritesCompareWhatTheyReadBack) {
  EXPECT_EQ(record_.WriteTextVerified("ABCD", 5, kBank3, 0xB0), 0);
  EXPECT_EQ(record_.WriteTextVerified("ABCDEFGHIJ", 10, kBank3, 0xB0), 0);   // no room to end it
  EXPECT_EQ(record_.WriteTextVerified("ABCDEFGHIJK", 10, kBank3, 0xB0), 1);  // cut, so unequal
  // 0xB0 + 10 = 0xBA is the first byte after the ten-byte field.
  EXPECT_EQ(bus_.Byte(3, 0xBA), 0xFF);                                       // not spilled
  EXPECT_EQ(record_.WriteInt32Verified(-2, kBank3, 0xC0), 0);
  EXPECT_EQ(record_.WriteFloatVerified(0.25f, kBank3, 0xC4), 0);

  // 0xC2 lies within the integer at 0xC0 to 0xC3; 0xC5, below, lies within the float at 0xC4 to
  // 0xC7 and is also the single byte tested.
  bus_.quillbay.SpoilEepromByte(3, 0xC2, true);
  EXPECT_EQ(record_.WriteInt32Verified(-2, kBank3, 0xC0), 1);
  bus_.quillbay.SpoilEepromByte(3, 0xC5, true);
  EXPECT_EQ(record_.WriteFloatVerified(0.25f, kBank3, 0xC4), 1);
  EXPECT_EQ(record_.WriteByteVerified(0x44, kBank3, 0xC5), 1);
  // A write that is not acknowledged answers its status.
  bus_.quillbay.Silence(kBank3, true);
  EXPECT_EQ(record_.WriteFloatVerified(0.25f, kBank3, 0xC4), static_cast<int>(ST_I2C_NO_ACK));
  // The byte form answers 1 both here and for a mismatch, so its caller cannot tell the two apart.
  EXPECT_EQ(record_.WriteByteVerified(0x44, kBank3, 0xC5), 1);
}

TEST_F(QuillbayTransfers, EachByteWrittenWaitsForTheEeprom) {
  const std::uint64_t before = clock_->NowMs();
  ASSERT_EQ(record_.WriteInt32Verified(5, kBank3, 0xD0), 0);
  // Four bytes at 15 ms each make 60 ms; reading them back adds no waiting.
  EXPECT_EQ(clock_->NowMs() - before, 4u * 15u);
}

TEST_F(QuillbayTransfers, EnableWriteSendsItsSecondValueOnlyAfterTheFirst) {
  bus_.log.clear();
  EXPECT_EQ(record_.EnableWrite(), ST_SUCCESS);
  ASSERT_EQ(bus_.log.size(), 2u);
  EXPECT_EQ(bus_.log[1].value, 0x06);
  bus_.quillbay.Silence(0x6F, true);
  bus_.log.clear();
  EXPECT_EQ(record_.EnableWrite(), ST_I2C_NO_ACK);
  EXPECT_EQ(bus_.log.size(), 1u);
}

TEST(QuillbaySlitCoefficients, FollowFromTheTwoPoints) {
  EEQuilData record(nullptr, 0);
  // Defaults {-80, 10, 800, 2200}: b = 880 / 2190, c = (2200 x -80 - 10 x 800) / 2190.
  EXPECT_FLOAT_EQ(record.SlitCoef[1], 880.0f / 2190.0f);
  // Check with the first point: width 10 gives (880 x 10 - 184000) / 2190 = -80 steps.
  EXPECT_FLOAT_EQ(record.SlitCoef[2], -184000.0f / 2190.0f);
  EXPECT_EQ(record.SlitCoef[0], 0.0f);
  // Two points of the same width tell no width from another.
  record.PolyOutputSlit = {100, 50, 900, 50};
  // Assigning new points does not change the coefficients; they follow only when derived again.
  record.DeriveSlitCoefficients();
  EXPECT_EQ(record.OutputSlitCoef, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace tarvo::test
