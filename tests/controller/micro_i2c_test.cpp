// I2C on the camera's own bus through the controller object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/micro_fixture.h"

namespace tarvo::test {
namespace {

// Top bit of a reply's first word: a reply carrying the command's code with this bit counts as
// accepted, and one with the bare code counts as refused.
constexpr std::uint32_t kAccepted = 0x80000000u;

using MicroI2C = MicroFixture;

// The edges on the PCI side are 0 and 0x80, both refused before a command goes out, while 0x7F is
// sent. The USB side passes address 0 on, and the write shows up as a device event with decimal
// numbers (0x10 is 16).
TEST_F(MicroI2C, PciCameraRefusesDeviceAddressesOutsideSevenBitsUsbSendsThem) {
  OpenPciCamera();
  EXPECT_EQ(micro_->I2CWrite(0, 0x10, 1), ST_ARG1_INVALID);
  EXPECT_EQ(micro_->I2CWrite(0x80, 0x10, 1), ST_ARG1_INVALID);
  std::uint8_t byte = 0xFF;
  EXPECT_EQ(micro_->I2CRead(0x80, 0x10, byte), ST_ARG1_INVALID);
  // A refused read still clears the caller's byte, which is why it starts at 0xFF.
  EXPECT_EQ(byte, 0);
  EXPECT_TRUE(log_.commands.empty());
  EXPECT_EQ(micro_->I2CWrite(0x7F, 0x10, 1), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(27).at(0).command, (HostWords{27, 0x7F, 0x10, 1}));

  // Without this reset MakeMicro would build the second controller while the first still lived,
  // both sharing records_ and log_.
  micro_.reset();
  OpenUsbCamera();
  // Drops the events of opening, so the comparison below sees the write alone.
  log_.events.clear();
  EXPECT_EQ(micro_->I2CWrite(0, 0x10, 1), ST_SUCCESS);
  EXPECT_EQ(log_.events, (std::vector<std::string>{"I2CWriteByte 0 16 1"}));
}

TEST_F(MicroI2C, ReadGivesTheLowByteOfReplyWordOne) {
  OpenPciCamera();
  card_->answer = [](const CardLog::Received&) { return CardReply{28 | kAccepted, 0x1234AB, 0}; };
  std::uint8_t byte = 0;
  EXPECT_EQ(micro_->I2CRead(0x4C, 0x40, byte), ST_SUCCESS);
  EXPECT_EQ(byte, 0xAB);
  EXPECT_EQ(log_.commands.at(0).command, (HostWords{28, 0x4C, 0x40, 0}));
}

// Word 2 of the command is the byte count, and each byte travels in a 32-bit word of its own.
TEST_F(MicroI2C, BurstsCarryTheirBytesAndEmptyBurstsSendNothing) {
  OpenPciCamera();
  EXPECT_EQ(micro_->I2CBurstWrite(0x70, {}), ST_SUCCESS);
  EXPECT_EQ(micro_->I2CBurstRead(0x70, {}), ST_SUCCESS);
  EXPECT_TRUE(log_.commands.empty());

  const std::uint8_t bytes[] = {0x23, 0x01};
  EXPECT_EQ(micro_->I2CBurstWrite(0x70, bytes), ST_SUCCESS);
  EXPECT_EQ(log_.commands.at(0).command, (HostWords{29, 0x70, 2, 0}));
  EXPECT_EQ(log_.commands.at(0).data, (std::vector<std::uint32_t>{0x23, 0x01}));
}

// Eight bytes at 10 ms each give the 80 ms on the fake clock. The text fills 0x10 to 0x12 and
// zeros go to 0x13 to 0x17.
TEST_F(MicroI2C, WriteStringPadsWithZerosAfterTheTextAndPausesBeforeEachByte) {
  OpenPciCamera();
  const std::uint64_t start = clock_->NowMs();
  EXPECT_EQ(micro_->I2CWriteString("abc", 8, 0x50, 0x10), 0);
  EXPECT_EQ(clock_->NowMs() - start, 80u);

  const auto writes = CommandsWithCode(27);
  ASSERT_EQ(writes.size(), 8u);
  const std::uint32_t expected[] = {'a', 'b', 'c', 0, 0, 0, 0, 0};
  for (std::uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(writes[i].command, (HostWords{27, 0x50, 0x10 + i, expected[i]})) << i;
  }
}

TEST_F(MicroI2C, ReadStringStopsAtTheZeroByteAndReportsAFailure) {
  OpenPciCamera();
  // The explicit length keeps the zero byte as part of the string; the card then answers internal
  // address 0x20 with 'h', 0x21 with 'i' and 0x22 with 0. That makes three reads for two
  // characters.
  const std::string stored("hi\0", 3);
  card_->answer = [&](const CardLog::Received& r) {
    return CardReply{28 | kAccepted, static_cast<std::uint8_t>(stored[r.command[2] - 0x20]), 0};
  };
  std::string text;
  EXPECT_EQ(micro_->I2CReadString(text, 10, 0x50, 0x20), 0);
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(CommandsWithCode(28).size(), 3u);

  // Without the accepted bit the read fails, and the method answers 1, not the status in the
  // reply.
  card_->answer = [](const CardLog::Received&) { return CardReply{28, ST_I2C_NO_ACK, 0}; };
  EXPECT_EQ(micro_->I2CReadString(text, 10, 0x50, 0x20), 1);
}

// The controller's own potentiometer loader fills the controller's table and
// sends each pot's default over the camera's bus: {internal address, value},
// {internal address - 0x70}, {0x10}.
TEST_F(MicroI2C, ThePotentiometerLoaderFillsItsTableAndSendsOverTheCamerasBus) {
  OpenPciCamera();
  // Pot0_I2CAddress is read as hexadecimal, so 2C becomes 0x2C. The second burst's byte wraps: 3 -
  // 0x70 is -109, which is 0x93 in eight bits.
  const std::string pots =
      "[Board]\nNoPots=1\nPot0_Name=Offset\nPot0_I2CAddress=2C\n"
      "Pot0_I2CInternalAddress=3\nPot0_Default=7\n";
  WriteFile("pots.ini", std::vector<std::uint8_t>(pots.begin(), pots.end()));
  EXPECT_EQ(&micro_->PotsSetup().GetInfo(), &micro_->PotInfo);
  micro_->PotsSetup().Load(PathOf("pots.ini"), true);

  ASSERT_EQ(micro_->PotInfo.Sections.size(), 1u);
  ASSERT_EQ(micro_->PotInfo.Sections[0].Pots.size(), 1u);
  EXPECT_EQ(micro_->PotInfo.Sections[0].Pots[0].Name, "Offset");
  const auto bursts = CommandsWithCode(29);
  ASSERT_EQ(bursts.size(), 3u);
  const std::vector<std::vector<std::uint32_t>> sent = {{3, 7}, {0x93}, {0x10}};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(bursts[i].command[1], 0x2Cu) << i;
    EXPECT_EQ(bursts[i].data, sent[i]) << i;
  }
}

}  // namespace
}  // namespace tarvo::test
