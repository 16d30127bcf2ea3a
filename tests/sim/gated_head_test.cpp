// The intensified head of usb-gated, driven on its bus as the library's head
// code drives it: the gate generator and the status device, the delay generator
// in the head logic, and the light pulse that reaches the pixels only through
// the gate. Expected values are worked out by hand from the 25 ps step of the
// generator and the pulse at 1234.5 ns lasting 2 ns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim_head.h"

namespace tarvo::simtest {
namespace {

constexpr std::uint8_t kLogic = 0x70;
constexpr std::uint8_t kGate = 0x2B;
constexpr std::uint8_t kStatus = 0x48;
constexpr std::uint8_t kRun = 0x23;
constexpr std::uint8_t kArmDownload = 0x1B;

// Delay generator codes written to register 1 before the latch of register 7.
constexpr std::uint8_t kT0Code = 0x12, kDelayCode = 0x10, kEndCode = 0x11, kStartCode = 0x04;

std::unique_ptr<sim::SimHead> Head(const char* profile) {
  return sim::MakeProfileHead(profile, {.eeprom_form = sim::HeadEepromForm::kUsbImage});
}

// One 40-bit value as the host loads it: the code, five bytes least significant
// first, the latch.
void Load(sim::SimHead& head, std::uint8_t code, std::uint64_t value) {
  ASSERT_TRUE(head.Write(kLogic, 1, code));
  for (std::uint8_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(head.Write(kLogic, static_cast<std::uint8_t>(2 + i),
                           static_cast<std::uint8_t>(value >> (8 * i))));
  }
  ASSERT_TRUE(head.Write(kLogic, 7, 0));
}

// The generator programmed with delay and width in ps, as steps of 25 ps.
void SetGate(sim::SimHead& head, std::uint64_t delay_ps, std::uint64_t width_ps) {
  Load(head, kDelayCode, delay_ps / 25);
  Load(head, kEndCode, (delay_ps + width_ps) / 25);
  ASSERT_TRUE(head.Write(kLogic, 1, kStartCode));
  ASSERT_TRUE(head.Write(kLogic, 7, 0));
}

TEST(GatedHead, TheGateGeneratorKeepsItsEightRegistersAndTheStatusDeviceItsReadings) {
  auto head = Head("usb-gated");
  ASSERT_NE(head->intensifier(), nullptr);
  const std::array<std::uint8_t, 7> block = {2, 0, 255, 0, 255, 0, 17};  // registers 2 to 7
  ASSERT_TRUE(head->BurstWrite(kGate, block));
  ASSERT_TRUE(head->Write(kGate, 0, 200));
  EXPECT_EQ(head->Read(kGate, 0), 200);
  EXPECT_EQ(head->Read(kGate, 3), 255);
  EXPECT_EQ(head->Read(kGate, 7), 17);
  EXPECT_FALSE(head->Write(kGate, 8, 1));
  EXPECT_FALSE(head->Read(kGate, 8).has_value());

  // Healthy readings: inside 140..160, 93..113, 93..113, high voltage on.
  EXPECT_EQ(head->Read(kStatus, 0x40), 150);
  EXPECT_EQ(head->Read(kStatus, 0x41), 103);
  EXPECT_EQ(head->Read(kStatus, 0x42), 103);
  EXPECT_EQ(head->Read(kStatus, 0x43), 200);
  EXPECT_FALSE(head->Read(kStatus, 0x44).has_value());
  EXPECT_FALSE(head->Write(kStatus, 0x40, 1));
  head->intensifier()->SetStatusReading(0x40, 161);
  EXPECT_EQ(head->Read(kStatus, 0x40), 161);

  // Other heads have neither device.
  auto plain = Head("usb-spectro");
  EXPECT_EQ(plain->intensifier(), nullptr);
  EXPECT_FALSE(plain->Write(kGate, 0, 1));
  EXPECT_FALSE(plain->Read(kStatus, 0x40).has_value());
}

TEST(GatedHead, TheDelayGeneratorLatchesFortyBitValuesAndTakesThemOnlyAtItsStart) {
  auto head = Head("usb-gated");
  const sim::InternalDelayGenerator& generator = head->intensifier()->generator();
  // The trigger choice: code 3 (internal), then 2 (external).
  ASSERT_TRUE(head->Write(kLogic, 1, 3));
  ASSERT_TRUE(head->Write(kLogic, 7, 0));
  EXPECT_EQ(generator.TriggerCode(), 3);
  ASSERT_TRUE(head->Write(kLogic, 1, 2));
  ASSERT_TRUE(head->Write(kLogic, 7, 0));
  EXPECT_EQ(generator.TriggerCode(), 2);

  // t0 = 1 ns is 40 steps; a delay of 1000 ps and width 2000 ps are D = 40 and
  // E = 120; t0 above 2^32 needs the fifth byte.
  Load(*head, kT0Code, 0x01'0203'0405);
  Load(*head, kDelayCode, 40);
  Load(*head, kEndCode, 120);
  EXPECT_FALSE(generator.Started());
  EXPECT_EQ(generator.GateDelay(), 0u);
  ASSERT_TRUE(head->Write(kLogic, 1, kStartCode));
  ASSERT_TRUE(head->Write(kLogic, 7, 0));
  EXPECT_EQ(generator.T0(), 0x01'0203'0405u);
  EXPECT_EQ(generator.GateDelay(), 40u);
  EXPECT_EQ(generator.GateEnd(), 120u);
  EXPECT_EQ(generator.Starts(), 1u);

  // A code the generator does not know latches nothing.
  ASSERT_TRUE(head->Write(kLogic, 1, 0x55));
  ASSERT_TRUE(head->Write(kLogic, 7, 0));
  const std::vector<std::pair<std::uint8_t, std::uint64_t>> expected = {
      {3, 0},           {2, 0},          {kT0Code, 0x01'0203'0405},
      {kDelayCode, 40}, {kEndCode, 120}, {kStartCode, 0}};
  ASSERT_EQ(generator.Latches().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(generator.Latches()[i].code, expected[i].first) << i;
    EXPECT_EQ(generator.Latches()[i].value, expected[i].second) << i;
  }

  // Integrate-on-chip, in the host's order 8, 11, 10, 9: 300 pulses, period 50.
  for (auto [reg, value] : {std::pair{8, 299 & 0xFF}, {11, 299 >> 8}, {10, 50}, {9, 0}}) {
    ASSERT_TRUE(
        head->Write(kLogic, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)));
  }
  EXPECT_EQ(generator.IocPulseRegister(), 299u);
  EXPECT_EQ(generator.IocPeriodRegister(), 50u);
}

// A program of one exposure and then ten pixels of the bottom row, written in
// the sequencer's download form: 512 pattern words of 6 bytes, then loop blocks
// 1 to 5 of 128 instructions of 4 bytes. The head has six dark columns at the
// left, so pixels 6 to 9 are image columns 1 to 4.
std::vector<std::uint8_t> OneExposure() {
  constexpr std::size_t kProgramsAt = 512 * 6;
  constexpr std::uint64_t kLastWord = std::uint64_t{1} << 44;
  constexpr std::uint64_t kShift = 1 << 0, kConvert = 1 << 1, kResetNode = 1 << 2,
                          kClearRegister = 1 << 3, kExposing = 1 << 8, kRowDown = 1 << 16;
  std::vector<std::uint8_t> image(kProgramsAt + 5 * 128 * 4, 0);
  const std::array<std::uint64_t, 5> words = {kClearRegister | kResetNode, kExposing, kRowDown,
                                              kResetNode | kShift, kConvert | kShift};
  for (std::size_t w = 0; w < words.size(); ++w) {
    for (std::size_t i = 0; i < 6; ++i) {
      image[w * 6 + i] = static_cast<std::uint8_t>((words[w] | kLastWord) >> (40 - 8 * i));
    }
  }
  const std::array<std::pair<std::uint8_t, std::uint16_t>, 5> block1 = {
      {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 10}}};
  for (std::size_t i = 0; i < block1.size(); ++i) {
    std::uint8_t* at = &image[kProgramsAt + 4 * i];
    at[0] = block1[i].first;
    at[1] = i + 1 == block1.size() ? 0x02 : 0;  // the last instruction of the block
    at[2] = static_cast<std::uint8_t>(block1[i].second - 1);
  }
  for (std::size_t block = 1; block < 5; ++block) image[kProgramsAt + 512 * block] = 0x80;
  return image;
}

struct LightCase {
  const char* what;
  bool started;
  std::uint64_t delay_ps, width_ps;
  std::uint8_t gain;
  bool mode5;  // gate mode 5 in the gate generator, else mode 0
  std::uint32_t expected;
};

TEST(GatedHead, ThePulseReachesThePixelsOnlyThroughTheGateWhateverTheGateMode) {
  auto head = Head("usb-gated");
  const std::vector<std::uint8_t> program = OneExposure();
  for (std::size_t at = 0; at < program.size(); at += 48) {
    ASSERT_TRUE(head->Write(kLogic, kArmDownload, 0x30));
    const std::size_t length = std::min<std::size_t>(48, program.size() - at);
    ASSERT_TRUE(head->BurstWrite(kLogic, std::span(program).subspan(at, length)));
  }
  ASSERT_TRUE(head->Write(kLogic, kRun, 0x31));
  // The whole pulse leaves 1000 counts on every pixel at gain 0.
  head->SetScene([](std::int32_t, std::int32_t, std::uint32_t) { return 1000u; });

  // The pulse lies at 1234500..1236500 ps.
  const LightCase cases[] = {
      {"never started", false, 0, 0, 0, false, 0},
      {"covers it", true, 1'230'000, 10'000, 0, false, 1000},
      {"covers it in mode 5", true, 1'230'000, 10'000, 0, true, 1000},
      {"shuts before it", true, 0, 1'234'500, 0, false, 0},
      {"opens after it", true, 1'236'500, 100'000, 0, true, 0},
      {"takes its second half", true, 1'235'500, 100'000, 0, false, 500},
      {"takes its first quarter", true, 1'200'000, 35'000, 0, false, 250},
      {"gain 25 doubles", true, 1'230'000, 10'000, 25, false, 2000},
      {"gain 50 triples", true, 1'230'000, 10'000, 50, true, 3000},
  };
  for (const LightCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.started) SetGate(*head, c.delay_ps, c.width_ps);
    ASSERT_TRUE(head->Write(kGate, 0, c.gain));
    const std::array<std::uint8_t, 7> mode = {
        2, 0, c.mode5 ? std::uint8_t{255} : std::uint8_t{0}, 0, 0, 0, 0};
    ASSERT_TRUE(head->BurstWrite(kGate, mode));
    head->BeginAcquisition();
    const sim::HeadReadOut readout = head->ReadPixels(10);
    ASSERT_EQ(readout.pixels.size(), 10u);
    for (std::size_t p = 0; p < 6; ++p) EXPECT_EQ(readout.pixels[p], 0u) << p;
    for (std::size_t p = 6; p < 10; ++p) EXPECT_EQ(readout.pixels[p], c.expected) << p;
    ASSERT_FALSE(head->intensifier()->Exposures().empty());
    EXPECT_EQ(head->intensifier()->Exposures().back().k, 1u);
    EXPECT_EQ(head->intensifier()->Exposures().back().gain, c.gain);
  }
  EXPECT_EQ(head->intensifier()->Exposures().size(), std::size(cases));
}

}  // namespace
}  // namespace tarvo::simtest
