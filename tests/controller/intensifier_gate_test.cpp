// The gate generator of an intensified head: gain, gate modes, the gate
// register block and MCP gating, on a PCI head and on the USB intensified
// head, with the register values worked out from the gate mode table.
#include <gtest/gtest.h>

#include <vector>

#include "controller/head_fixture.h"
#include "controller/intensifier_fixture.h"

namespace tarvo::test {
namespace {

// Drives the gate generator through the controller object and compares the bus writes that come
// out with hand-worked register values. On the PCI head the writes are picked out of the command
// log; on the USB intensified head they land in the fake head's own list. Both lists grow with
// each call, so a test that makes several calls clears them in between or expects the sum. The two
// heads answer the same calls differently: the PCI head cuts words down to a byte, while the USB
// head checks ranges first.
constexpr std::int32_t kGate = 0x2B;

class PciGate : public HeadFixture {
 protected:
  void SetUp() override { OpenPciCamera(); }
};

// Register 3 goes first, and the order of the expected vector matters. Mode 3, for example, must
// give 3=0, 7=255, 6=255, 4=0.
TEST_F(PciGate, EachGateModeWritesRegisterThreeThenSevenSixAndFour) {
  struct Case {
    std::int32_t mode;
    std::uint8_t r3, r7, r6, r4;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0},     {1, 0, 0, 255, 0}, {2, 0, 255, 0, 0},
      {3, 0, 255, 255, 0}, {4, 0, 0, 0, 255}, {5, 255, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    log_.commands.clear();
    EXPECT_EQ(micro_->SetGateMode(c.mode), ST_SUCCESS);
    EXPECT_EQ(WritesTo(kGate),
              (std::vector<BusWrite>{Write(kGate, 3, c.r3), Write(kGate, 7, c.r7),
                                     Write(kGate, 6, c.r6), Write(kGate, 4, c.r4)}));
  }
}

// Register 3 is zeroed before the mode is looked at, so a bad mode still costs one write. The two
// refused calls therefore leave two identical writes and touch no other register.
TEST_F(PciGate, AnUnknownModeOnlyClearsRegisterThree) {
  EXPECT_EQ(micro_->SetGateMode(6), ST_ARG1_INVALID);
  EXPECT_EQ(micro_->SetGateMode(-1), ST_ARG1_INVALID);
  EXPECT_EQ(WritesTo(kGate), (std::vector<BusWrite>{Write(kGate, 3, 0), Write(kGate, 3, 0)}));
}

TEST_F(PciGate, ARefusedModeRegisterStopsTheModeAndIsAnswered) {
  // The refused write is still logged, which is why one entry is expected below and not none.
  FailWhen([](const BusWrite& w) { return w.bytes[0] == 3; });
  EXPECT_EQ(micro_->SetGateMode(3), ST_I2C_NO_ACK);
  EXPECT_EQ(WritesTo(kGate), (std::vector<BusWrite>{Write(kGate, 3, 0)}));
}

TEST_F(PciGate, TheBlockGoesOutAsLowBytesInItsOwnOrder) {
  // Words 0 and 1 are not the gate generator's.
  const Micro::GateBlock block{0x11, 0x22, 0x102, 0x1FF, 4, 5, 0x306, 7};
  EXPECT_EQ(micro_->SetGateRegisters(block), ST_SUCCESS);
  // Word n of the block goes to register n, sent in the order 3, 2, 5, 4, 7, 6. Words 2, 3 and 6
  // are wider than a byte: 0x102 becomes 0x02, 0x1FF becomes 0xFF and 0x306 becomes 0x06.
  EXPECT_EQ(WritesTo(kGate),
            (std::vector<BusWrite>{Write(kGate, 3, 0xFF), Write(kGate, 2, 0x02), Write(kGate, 5, 5),
                                   Write(kGate, 4, 4), Write(kGate, 7, 7), Write(kGate, 6, 0x06)}));
}

TEST_F(PciGate, TheBlockAnswersItsFirstWriteAndStillSendsTheRest) {
  FailWhen([](const BusWrite& w) { return w.bytes[0] == 3; });
  EXPECT_EQ(micro_->SetGateRegisters(Micro::GateBlock{}), ST_I2C_NO_ACK);
  EXPECT_EQ(WritesTo(kGate).size(), 6u);
  log_.commands.clear();
  // Register 6 is the last one sent. Its refusal goes unreported, because the answer is the status
  // of the write to register 3 alone.
  FailWhen([](const BusWrite& w) { return w.bytes[0] == 6; });
  EXPECT_EQ(micro_->SetGateRegisters(Micro::GateBlock{}), ST_SUCCESS);
}

TEST_F(PciGate, GainAndMcpGatingGoToTheirRegisters) {
  // The PCI head does not range-check the gain: 0x1234 is accepted and only 0x34 is sent. MCP
  // gating acts as a switch, where 1 and 255 both write 255.
  EXPECT_EQ(micro_->SetGain(0x1234), ST_SUCCESS);
  micro_->SetMCPGating(255);
  micro_->SetMCPGating(1);
  micro_->SetMCPGating(0);
  EXPECT_EQ(WritesTo(kGate), (std::vector<BusWrite>{Write(kGate, 0, 0x34), Write(kGate, 5, 255),
                                                    Write(kGate, 5, 255), Write(kGate, 5, 0)}));
  FailWhen([](const BusWrite&) { return true; });
  EXPECT_EQ(micro_->SetGain(7), ST_I2C_NO_ACK);
}

class UsbGate : public IntensifiedUsbFixture {};

TEST_F(UsbGate, EachGateModeWritesRegistersTwoToSeven) {
  struct Case {
    std::int32_t mode;
    std::array<std::uint8_t, 6> regs;  // 2..7
    TarvoStatus status;
  };
  // An unknown mode gets the same registers as mode 4 along with the error status. This differs
  // from the PCI head, which leaves register 4 alone in that case.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0}, ST_SUCCESS},        {1, {0, 0, 0, 0, 255, 0}, ST_SUCCESS},
      {2, {0, 0, 0, 0, 0, 255}, ST_SUCCESS},      {3, {0, 0, 0, 0, 255, 255}, ST_SUCCESS},
      {4, {0, 0, 255, 0, 0, 0}, ST_SUCCESS},      {5, {0, 255, 0, 0, 0, 0}, ST_SUCCESS},
      {6, {0, 0, 255, 0, 0, 0}, ST_ARG1_INVALID}, {-3, {0, 0, 255, 0, 0, 0}, ST_ARG1_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    head_->writes.clear();
    EXPECT_EQ(micro_->SetGateMode(c.mode), c.status);
    std::vector<BusWrite> expected;
    for (std::int32_t reg = 2; reg <= 7; ++reg) {
      // The array starts at register 2, so register 7 is element 5.
      expected.push_back(Write(kGate, reg, c.regs[static_cast<std::size_t>(reg - 2)]));
    }
    EXPECT_EQ(head_->writes, expected);
  }
}

TEST_F(UsbGate, TheBlockIsTakenAsTheGateModeOfWordZero) {
  // The other words contradict mode 2 on purpose: word 6 is 0xFF and word 7 is 0, yet register 6
  // must get 0 and register 7 must get 255.
  Micro::GateBlock block{2, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0};
  EXPECT_EQ(micro_->SetGateRegisters(block), ST_SUCCESS);
  // An assertion, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(head_->writes.size(), 6u);
  EXPECT_EQ(head_->writes[5], Write(kGate, 7, 255));
  EXPECT_EQ(head_->writes[4], Write(kGate, 6, 0));
}

TEST_F(UsbGate, TheGainIsOneByteAndOnlyAValidOneIsWritten) {
  EXPECT_EQ(micro_->SetGain(255), ST_SUCCESS);
  EXPECT_EQ(micro_->SetGain(256), ST_ARG1_INVALID);
  EXPECT_EQ(micro_->SetGain(-1), ST_ARG1_INVALID);
  EXPECT_EQ(head_->writes, (std::vector<BusWrite>{Write(kGate, 0, 255)}));
}

TEST_F(UsbGate, GainAndGateTogetherStopAtABadGainAndNameABadMode) {
  // The gain is checked before anything is sent, so a bad one leaves the head untouched. A bad
  // mode is noticed later: the gain and all six mode registers are written, seven writes in all,
  // and the status names the second argument.
  EXPECT_EQ(micro_->SetUsbGainAndGate(300, 1), ST_ARG1_INVALID);
  EXPECT_TRUE(head_->writes.empty());
  EXPECT_EQ(micro_->SetUsbGainAndGate(10, 9), ST_ARG2_INVALID);
  ASSERT_EQ(head_->writes.size(), 7u);
  EXPECT_EQ(head_->writes[0], Write(kGate, 0, 10));
  EXPECT_EQ(head_->writes[3], Write(kGate, 4, 255));  // the "other" row
  head_->writes.clear();
  EXPECT_EQ(micro_->SetUsbGainAndGate(10, 5), ST_SUCCESS);
  EXPECT_EQ(head_->writes.size(), 7u);
}

TEST_F(UsbGate, AHeadWithoutIntensifierOrLibraryIsRefusedUntouched) {
  micro_->UsbModelTypeFlag = 0;
  EXPECT_EQ(micro_->SetGain(1), ST_NOT_INTENSIFIED_USB);
  EXPECT_EQ(micro_->SetGateMode(1), ST_NOT_INTENSIFIED_USB);
  EXPECT_EQ(micro_->SetGateRegisters(Micro::GateBlock{}), ST_NOT_INTENSIFIED_USB);
  // The flag is set again so that the missing library is the sole reason for the refusals that
  // follow.
  micro_->UsbModelTypeFlag = 1;
  head_->libraryLoaded = false;
  EXPECT_EQ(micro_->SetGain(1), ST_NO_DEVICE);
  EXPECT_EQ(micro_->SetGateMode(1), ST_NO_DEVICE);
  EXPECT_EQ(micro_->SetUsbGainAndGate(1, 1), ST_NO_DEVICE);
  EXPECT_TRUE(head_->writes.empty());
}

}  // namespace
}  // namespace tarvo::test
