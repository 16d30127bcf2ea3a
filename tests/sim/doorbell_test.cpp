// A card of type 1 takes its mailboxes when the host rings the doorbell (register
// 16) and tells the host through bit 0 of it that a reply waits.
#include <gtest/gtest.h>

#include <memory>

#include "sim/sim_test_driver.h"
#include "sim_control.h"

namespace tarvo::simtest {
namespace {

constexpr std::uint32_t kCommandMask = 0xFFFF0000;
constexpr std::uint32_t kDataMask = 0x000F0000;
constexpr std::uint32_t kReplyNibbles = 0xFFF00000;  // incoming mailboxes 2, 3 and 4

class Doorbell : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
    TarvoSimCardOptions options{};
    ASSERT_EQ(tarvo_sim_get_options(0, &options), 1);
    options.card_type = 1;
    options.builtin_firmware = 7u << 16 | 210;
    ASSERT_EQ(tarvo_sim_set_options(0, &options), 1);
    driver_ = std::make_unique<Driver>(0);
    ASSERT_TRUE(driver_->is_open());
  }

  bool Bell() { return (driver_->ReadRegister(kDoorbell).value_or(0) & 1) != 0; }

  // The host's interrupt-mask and doorbell steps after writing mailboxes.
  void Ring(std::uint32_t mask) {
    ASSERT_TRUE(driver_->WriteRegister(kMailboxStatus, mask));
    ASSERT_TRUE(driver_->WriteRegister(kDoorbell, 3));
    ASSERT_TRUE(Bell());  // the card took the mailboxes
    ASSERT_TRUE(driver_->WriteRegister(kDoorbell, 0));
    ASSERT_TRUE(driver_->WriteRegister(kMailboxStatus, 0));
  }

  Reply ReadReply() {
    return {driver_->ReadMailbox(2), driver_->ReadMailbox(3), driver_->ReadMailbox(4)};
  }

  // The host's acknowledgement of what it read; answers the bell after it.
  bool Acknowledge() {
    EXPECT_TRUE(driver_->WriteRegister(kDoorbell, 1));
    EXPECT_FALSE(Bell());
    EXPECT_TRUE(driver_->WriteRegister(kDoorbell, 0));
    return Bell();
  }

  void SendCommand(const Command& command) {
    for (int mailbox = 4; mailbox >= 1; --mailbox)
      driver_->WriteMailbox(mailbox, command[mailbox - 1]);
    Ring(kCommandMask);
  }

  void SendWord(std::uint32_t word) {
    driver_->WriteMailbox(1, word);
    Ring(kDataMask);
  }

  std::unique_ptr<Driver> driver_;
};

TEST_F(Doorbell, CardType1AnswersWithItsOwnProgramThroughTheDoorbell) {
  std::vector<std::uint32_t> type;
  ASSERT_EQ(driver_->Control(kCardType, {}, 2, &type), 1);
  EXPECT_EQ(type.at(1), 1u);

  // Until the doorbell rings, the written mailboxes stay untaken.
  for (int mailbox = 4; mailbox >= 1; --mailbox)
    driver_->WriteMailbox(mailbox, mailbox == 1 ? 3 : 0);
  EXPECT_EQ(driver_->MailboxStatus(), 0x0000FFFFu);
  EXPECT_FALSE(Bell());
  Ring(kCommandMask);

  // The reply waits, the bell says so, and writing the mask left the status alone.
  EXPECT_EQ(driver_->MailboxStatus(), kReplyNibbles);
  EXPECT_TRUE(Bell());
  EXPECT_EQ(ReadReply(), (Reply{3 | kAccepted, 7u << 16 | 210, 0}));
  EXPECT_EQ(driver_->MailboxStatus(), 0u);
  EXPECT_FALSE(Acknowledge());  // nothing more waits

  // No controller program is needed for the program's commands.
  SendCommand({24, 4, 0, 0});
  EXPECT_EQ(ReadReply(), (Reply{24 | kAccepted, 0, 0}));
  EXPECT_FALSE(Acknowledge());
}

TEST_F(Doorbell, BellRisesAgainForASecondReply) {
  SendCommand({29, 0x50, 3, 0});
  for (std::uint32_t word : {1u, 2u, 3u}) {
    SendWord(word);
    EXPECT_FALSE(Bell()) << "no reply before the checksum";
  }
  SendWord(6);  // checksum
  EXPECT_TRUE(Bell());
  EXPECT_EQ(ReadReply(), (Reply{29 | kAccepted, 0, 0}));
  EXPECT_TRUE(Acknowledge());  // the second reply waits
  EXPECT_EQ(ReadReply(), (Reply{29, 20081, 0}));
  EXPECT_FALSE(Acknowledge());
}

}  // namespace
}  // namespace tarvo::simtest
