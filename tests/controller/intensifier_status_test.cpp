// The USB intensified head's status device: status bits, high-voltage flag
// and MCP voltage, including a head that never settles; and the head switch.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "controller/intensifier_fixture.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kStatus = 0x48;

class IntensifierStatus : public IntensifiedUsbFixture {
 protected:
  // Reads of `reg` answer `values` in turn, then the last one again.
  void ReadsOf(std::int32_t reg, std::deque<std::optional<std::uint8_t>> values) {
    head_->read = [reg, values](std::int32_t device,
                                std::int32_t r) mutable -> std::optional<std::uint8_t> {
      if (device != kStatus || r != reg || values.empty()) return std::nullopt;
      std::optional<std::uint8_t> v = values.front();
      if (values.size() > 1) values.pop_front();
      return v;
    };
  }
};

TEST_F(IntensifierStatus, EachRegisterInItsRangeSetsItsBitFromTheSecondRead) {
  struct Case {
    std::uint8_t a, b, c;  // second reads of 0x40, 0x41, 0x42
    std::int32_t bits;
    TarvoStatus status;
  };
  const Case cases[] = {
      {140, 93, 113, 0x38, ST_SUCCESS},
      {160, 113, 93, 0x38, ST_SUCCESS},
      {161, 100, 100, 0x30, ST_INTENSIFIER_STATUS_SET},
      {139, 92, 114, 0x00, ST_INTENSIFIER_STATUS_SET},
      {150, 100, 0, 0x18, ST_INTENSIFIER_STATUS_SET},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.a} << " " << int{c.b} << " " << int{c.c});
    // The first read of each register answers out of range: only the second counts.
    head_->read = [c, n = 0](std::int32_t, std::int32_t reg) mutable {
      const bool first = n++ % 2 == 0;
      const std::uint8_t second = reg == 0x40 ? c.a : reg == 0x41 ? c.b : c.c;
      return std::optional<std::uint8_t>(first ? 0 : second);
    };
    std::int32_t bits = 0x01;  // the caller's own bits stay
    EXPECT_EQ(micro_->GetCameraInformation(bits), c.status);
    EXPECT_EQ(bits, 0x01 | c.bits);
  }
}

TEST_F(IntensifierStatus, AStatusRegisterThatCantBeReadIsNotInRange) {
  head_->read = [](std::int32_t, std::int32_t reg) -> std::optional<std::uint8_t> {
    if (reg == 0x41) return std::nullopt;
    return reg == 0x40 ? 150 : 100;
  };
  std::int32_t bits = 0;
  EXPECT_EQ(micro_->GetCameraInformation(bits), ST_INTENSIFIER_STATUS_SET);
  EXPECT_EQ(bits, 0x28);
}

TEST_F(IntensifierStatus, StatusBitsNeedTheIntensifiedHeadAndTheLibrary) {
  std::int32_t bits = 0;
  micro_->UsbModelTypeFlag = 0;
  EXPECT_EQ(micro_->GetCameraInformation(bits), ST_NOT_INTENSIFIED_USB);
  head_->libraryLoaded = false;
  EXPECT_EQ(micro_->GetCameraInformation(bits), ST_NO_DEVICE);
  EXPECT_EQ(bits, 0);
  EXPECT_EQ(head_->reads, 0);
}

TEST_F(IntensifierStatus, TheVoltagesCountOnceTwoReadsOfAPairAgree) {
  // The first read is discarded; the pairs (10, 11) and (11, 12) differ.
  ReadsOf(0x42, {200, 10, 11, 11, 12, 12, 12});
  EXPECT_EQ(micro_->GetMCPVoltage(), 12);
  EXPECT_EQ(head_->reads, 7);
  ReadsOf(0x43, {0, 129, 129});
  EXPECT_EQ(micro_->GetHVFlag(), 1);
  ReadsOf(0x43, {255, 128, 128});
  EXPECT_EQ(micro_->GetHVFlag(), 0);
}

TEST_F(IntensifierStatus, AHeadThatNeverSettlesOrAnswersGivesMinusOne) {
  head_->read = [n = 0](std::int32_t, std::int32_t) mutable {
    return std::optional<std::uint8_t>(static_cast<std::uint8_t>(n++));
  };
  EXPECT_EQ(micro_->GetMCPVoltage(), -1);
  EXPECT_EQ(head_->reads, 1 + 2 * Micro::kStatusReadPairs);
  EXPECT_EQ(micro_->GetHVFlag(), -1);
  // Failed reads agree with nothing, though both leave the same byte.
  ReadsOf(0x43, {std::nullopt});
  EXPECT_EQ(micro_->GetHVFlag(), -1);
}

TEST_F(IntensifierStatus, OnlyTheUsbPryzmHasVoltagesToRead) {
  micro_->identity.Description = "Galeth";
  EXPECT_EQ(micro_->GetHVFlag(), -1);
  EXPECT_EQ(micro_->GetMCPVoltage(), -1);
  EXPECT_EQ(head_->reads, 0);
}

TEST_F(IntensifierStatus, TheHeadSwitchNeedsTheLibrary) {
  head_->switchAnswer = ST_HARDWARE_ERROR;
  EXPECT_EQ(micro_->SwitchHead(true), ST_HARDWARE_ERROR);
  head_->switchAnswer = ST_SUCCESS;
  EXPECT_EQ(micro_->SwitchHead(false), ST_SUCCESS);
  head_->libraryLoaded = false;
  EXPECT_EQ(micro_->SwitchHead(true), ST_HARDWARE_ERROR);
  EXPECT_EQ(head_->switched, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tarvo::test
