// The host-command exchange with the controller program, against a card that
// follows (or breaks) the mailbox protocol.
#include <gtest/gtest.h>

#include <algorithm>

#include "controller/micro_fixture.h"

namespace tarvo::test {
namespace {

// Sends host commands to a simulated card and checks the status, the reply words, the data that
// crossed the mailboxes and the number of reset pulses. A test opens a camera, sets the card's
// misbehaviour or answer, calls SendHostCommand and reads the card's log. The card accepts a
// command by echoing its code with this top bit set; a bare echo is a refusal, with the reason in
// the next word.
constexpr std::uint32_t kAccepted = 0x80000000u;

using HostCommandExchange = MicroFixture;

TEST_F(HostCommandExchange, UsbCameraAnswersSuccessAndLeavesTheReplyUntouched) {
  OpenUsbCamera();
  // Sevens rather than zeros, so that a reply cleared by the call would show.
  HostWords reply{7, 7, 7, 7};
  EXPECT_EQ(micro_->SendHostCommand({2, 0, 0, 0}, reply), ST_SUCCESS);
  EXPECT_EQ(reply, (HostWords{7, 7, 7, 7}));
  EXPECT_EQ(log_.mailboxOperations, 0);
}

TEST_F(HostCommandExchange, CommandBeforeTheDriverIsOpenTouchesNoMailbox) {
  MakeMicro(false, "[System]\n");
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({2, 0, 0, 0}, reply), ST_HARDWARE_ERROR);
  EXPECT_EQ(log_.mailboxOperations, 0);
}

TEST_F(HostCommandExchange, CardThatNeverEmptiesAMailboxTimesOutWithOneResetPulse) {
  OpenPciCamera();
  card_->FillOutgoing(1);
  card_->stuck = true;
  const std::uint64_t start = clock_->NowMs();
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({3, 0, 0, 0}, reply), ST_HARDWARE_ERROR);

  EXPECT_GE(clock_->NowMs() - start, 500u);
  // Passing 500 ms is not enough to give up: at least 10000 polls must also fall at or after that
  // mark, so a stalled host clock jump cannot end the wait early.
  const auto late = std::count_if(log_.emptyPollTimesMs.begin(), log_.emptyPollTimesMs.end(),
                                  [&](std::uint64_t t) { return t - start >= 500; });
  EXPECT_GE(late, 10000);
  EXPECT_EQ(log_.resetPulses, 1);
  EXPECT_TRUE(log_.commands.empty());
}

TEST_F(HostCommandExchange, WaitThatTimesOutAfterTheCommandPulsesTheResetButADataWaitDoesNot) {
  OpenPciCamera();
  card_->silent = true;
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({3, 0, 0, 0}, reply), ST_HARDWARE_ERROR);
  EXPECT_EQ(log_.resetPulses, 1);

  card_->silent = false;
  card_->takesNoData = true;
  std::vector<std::uint8_t> block(24, 0);
  EXPECT_EQ(micro_->SendHostCommand({19, 24, 0, 0}, reply, block), ST_HARDWARE_ERROR);
  // The count runs on from the first half, so 1 means the data wait added no pulse.
  EXPECT_EQ(log_.resetPulses, 1);
}

struct EchoCase {
  std::uint32_t code;
  CardReply reply;
  TarvoStatus expected;
};

TEST_F(HostCommandExchange, AnswerFollowsTheReplyEcho) {
  // Codes 3 and 27 treat a wrong echo differently: the first answers ST_REPLY_MISMATCH, the second
  // ST_HARDWARE_ERROR. A refusal passes its second word through as the status for both.
  const EchoCase cases[] = {
      {3, {3 | kAccepted, 0, 0}, ST_SUCCESS},
      {3, {3, 1, 0}, 1},  // refused: the controller program's own code
      {3, {4 | kAccepted, 0, 0}, ST_REPLY_MISMATCH},
      {27, {27 | kAccepted, 0, 0}, ST_SUCCESS},
      {27, {27, ST_I2C_NO_ACK, 0}, ST_I2C_NO_ACK},
      {27, {28 | kAccepted, 0, 0}, ST_HARDWARE_ERROR},
  };
  OpenPciCamera();
  for (const EchoCase& c : cases) {
    card_->answer = [&](const CardLog::Received&) { return c.reply; };
    HostWords reply{};
    EXPECT_EQ(micro_->SendHostCommand({c.code, 0x50, 1, 2}, reply), c.expected)
        << "code " << c.code << " echo " << c.reply[0];
  }
}

TEST_F(HostCommandExchange, BurstWriteSendsOneBytePerWordAndTakesTheSecondReply) {
  OpenPciCamera();
  // The refusal sits in the second reply, so a sender that stopped after the first would report
  // success.
  card_->secondAnswer = [](const CardLog::Received&) { return CardReply{29, ST_I2C_NO_ACK, 0}; };
  std::vector<std::uint8_t> bytes{1, 2, 3};
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({29, 0x50, 3, 0}, reply, bytes), ST_I2C_NO_ACK);

  ASSERT_EQ(log_.commands.size(), 1u);
  EXPECT_EQ(log_.commands[0].data, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(log_.commands[0].checksum, 6u);
  EXPECT_EQ(reply[1], ST_I2C_NO_ACK);
}

TEST_F(HostCommandExchange, TextSectionReversesOnlyItsWholeWords) {
  OpenPciCamera();
  // The first four bytes are reversed in the caller's own buffer and then read as a little-endian
  // word, giving 0x11223344. A caller that needs the original order afterwards must keep a copy.
  std::vector<std::uint8_t> section{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({1, 6, 0x1000, 0x1004}, reply, section), ST_SUCCESS);

  ASSERT_EQ(log_.commands.size(), 1u);
  // The trailing part word goes as stored, its missing bytes as zeros.
  EXPECT_EQ(log_.commands[0].data, (std::vector<std::uint32_t>{0x11223344, 0x00006655}));
  EXPECT_EQ(log_.commands[0].checksum, 0x11223344u + 0x00006655u);
  EXPECT_EQ(section, (std::vector<std::uint8_t>{0x44, 0x33, 0x22, 0x11, 0x55, 0x66}));
}

TEST_F(HostCommandExchange, BurstReadStoresTheLowByteOfEachIncomingWord) {
  OpenPciCamera();
  card_->burstBytes = {0xA1, 0xB2, 0xC3};
  // The nines differ from every byte the card posts, so a position left unwritten would show.
  std::vector<std::uint8_t> block{9, 9, 9};
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({30, 0x50, 3, 0}, reply, block), ST_SUCCESS);

  EXPECT_EQ(block, (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3}));
  ASSERT_EQ(log_.commands.size(), 1u);
  EXPECT_TRUE(log_.commands[0].data.empty());  // the block is never sent
  EXPECT_FALSE(log_.commands[0].checksum);
}

TEST_F(HostCommandExchange, BurstReadThatLosesAByteAnswersHardwareError) {
  OpenPciCamera();
  card_->burstBytes = {0xA1, 0xB2, 0xC3};
  // Two of the three requested bytes arrive; a partly filled block must not pass as success.
  card_->burstBytesPosted = 2;
  std::vector<std::uint8_t> block(3, 0);
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({30, 0x50, 3, 0}, reply, block), ST_HARDWARE_ERROR);
}

}  // namespace
}  // namespace tarvo::test
