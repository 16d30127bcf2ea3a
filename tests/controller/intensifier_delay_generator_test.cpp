// The internal delay generator: its three times in 25 ps steps as 40-bit
// values, the 25 s limit, and a head that does not listen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "controller/head_fixture.h"
#include "controller/intensifier_fixture.h"

namespace tarvo::test {
namespace {

// Register 1 := code, then registers 2..6 := the five bytes and 7 := 0.
void AddValue(std::vector<BusWrite>& w, std::array<std::uint8_t, 5> bytes) {
  for (std::int32_t i = 0; i < 5; ++i) w.push_back(Reg(2 + i, bytes[static_cast<std::size_t>(i)]));
  w.push_back(Reg(7, 0));
}

std::vector<BusWrite> Expected(std::optional<std::array<std::uint8_t, 5>> t0,
                               std::array<std::uint8_t, 5> d, std::array<std::uint8_t, 5> e) {
  std::vector<BusWrite> w{Reg(1, 0x12), Reg(1, 0x12)};
  if (t0) AddValue(w, *t0);
  w.push_back(Reg(1, 0x10));
  AddValue(w, d);
  w.push_back(Reg(1, 0x11));
  AddValue(w, e);
  w.push_back(Reg(1, 4));
  w.push_back(Reg(7, 0));
  return w;
}

class InternalDelayGenerator : public HeadFixture {
 protected:
  void SetUp() override { OpenPciCamera(); }
};

TEST_F(InternalDelayGenerator, TimesGoOutInTwentyFivePicosecondSteps) {
  // Delay 1000 ps is 40 steps, delay + width 3000 ps is 120.
  EXPECT_EQ(micro_->SetInternalDelayGenerator(-9999.0, 1000.0, 2000.0), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x70), Expected(std::nullopt, {40, 0, 0, 0, 0}, {120, 0, 0, 0, 0}));
  log_.commands.clear();
  // t0 1 ns is 40 steps.
  EXPECT_EQ(micro_->SetInternalDelayGenerator(1.0, 1000.0, 2000.0), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x70), Expected(std::array<std::uint8_t, 5>{40, 0, 0, 0, 0}, {40, 0, 0, 0, 0},
                                     {120, 0, 0, 0, 0}));
}

TEST_F(InternalDelayGenerator, LongTimesKeepAllFortyBitsAndStopAtTwentyFiveSeconds) {
  // 5 s = 2e11 steps = 0x2E90EDD000; with 1 s of width the end is
  // 6 s = 2.4e11 steps = 0x37E11D6000.
  EXPECT_EQ(micro_->SetInternalDelayGenerator(-9999.0, 5e12, 1e12), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x70),
            Expected(std::nullopt, {0x00, 0xD0, 0xED, 0x90, 0x2E}, {0x00, 0x60, 0x1D, 0xE1, 0x37}));
  log_.commands.clear();
  // 24 s + 2 s passes 25 s: the delay becomes 23 s (0xD63445F000), the end 25 s
  // (0xE8D4A51000).
  EXPECT_EQ(micro_->SetInternalDelayGenerator(-9999.0, 2.4e13, 2e12), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x70),
            Expected(std::nullopt, {0x00, 0xF0, 0x45, 0x34, 0xD6}, {0x00, 0x10, 0xA5, 0xD4, 0xE8}));
}

TEST_F(InternalDelayGenerator, TimesThatAreNoNumbersCountZero) {
  EXPECT_EQ(micro_->SetInternalDelayGenerator(NAN, NAN, 2000.0), ST_SUCCESS);
  EXPECT_EQ(WritesTo(0x70),
            Expected(std::array<std::uint8_t, 5>{}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}));
}

TEST_F(InternalDelayGenerator, AHeadThatDoesNotListenGetsNothingMore) {
  FailWhen([](const BusWrite& w) { return w.device == 0x70; });
  EXPECT_EQ(micro_->SetInternalDelayGenerator(1.0, 1000.0, 2000.0), ST_I2C_NO_ACK);
  EXPECT_EQ(WritesTo(0x70), (std::vector<BusWrite>{Reg(1, 0x12), Reg(1, 0x12)}));
}

// The USB head's generator is programmed through its device's byte transfers.
class UsbInternalDelayGenerator : public IntensifiedUsbFixture {};

TEST_F(UsbInternalDelayGenerator, GoesThroughTheHeadBus) {
  EXPECT_EQ(micro_->SetInternalDelayGenerator(-9999.0, 1000.0, 2000.0), ST_SUCCESS);
  EXPECT_EQ(head_->writes, Expected(std::nullopt, {40, 0, 0, 0, 0}, {120, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace tarvo::test
