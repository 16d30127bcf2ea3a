// The controller's small operations: auxiliary ports, baseline clamp, fan,
// delay-generator selection, read-out offsets, spike repair and the USB
// camera's description.
#include <gtest/gtest.h>

#include "controller/micro_fixture.h"
#include "controller/spike_rejection.h"

namespace tarvo::test {
namespace {

// Set in the first word of a reply to mark the command as accepted.
constexpr std::uint32_t kAccepted = 0x80000000u;

using MicroPorts = MicroFixture;

TEST_F(MicroPorts, AuxiliaryPortsAndSingleCommandsSendTheirWords) {
  OpenPciCamera();
  EXPECT_EQ(micro_->OutAuxPort(2, 1), ST_SUCCESS);
  EXPECT_EQ(micro_->SetBaselineClamp(1), ST_SUCCESS);
  EXPECT_EQ(micro_->SendCommand23(), ST_SUCCESS);
  card_->answer = [](const CardLog::Received& r) {
    return CardReply{r.command[0] | kAccepted, 0xA5, 0};
  };
  std::int32_t value = -1;
  EXPECT_EQ(micro_->InAuxPort(3, value), ST_SUCCESS);
  EXPECT_EQ(value, 0xA5);
  // Word 0 is the command code and the arguments follow it, with unused words at 0. The value read
  // from a port comes back in word 1 of the reply.
  const std::vector<HostWords> sent = {{12, 2, 1, 0}, {36, 1, 0, 0}, {23, 0, 0, 0}, {11, 3, 0, 0}};
  ASSERT_EQ(log_.commands.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(log_.commands[i].command, sent[i]);

  // A refused read leaves the caller's value alone and answers the refusal.
  card_->answer = [](const CardLog::Received&) { return CardReply{11, ST_HARDWARE_ERROR, 0x5A}; };
  value = -1;
  EXPECT_EQ(micro_->InAuxPort(3, value), ST_HARDWARE_ERROR);
  EXPECT_EQ(value, -1);
}

// Each call makes four writes to device 0x70: registers 0x29 and 0x2A first get 0, then the pair
// belonging to the mode. Even mode 0, whose pair is 0 and 0 again, makes all four writes and takes
// at least 300 ms on the fake clock.
TEST_F(MicroPorts, SequencerHeadFanRunsFullyThenAsAskedAfterAPause) {
  // A PCI head's lines run the fan fully at 0.
  const struct {
    std::int32_t mode;
    std::uint32_t a, b;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}};
  OpenPciCamera();
  // Set by hand to select the two-register path. Without it, a head that is not intensified gets
  // no fan command at all, as the next test shows.
  micro_->identity.I2CSequencerFlag = 1;
  for (const auto& c : cases) {
    log_.commands.clear();
    const std::uint64_t start = clock_->NowMs();
    EXPECT_EQ(micro_->SetFanMode(c.mode, false), ST_SUCCESS);
    EXPECT_GE(clock_->NowMs() - start, 300u);
    const auto writes = CommandsWithCode(27);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].command, (HostWords{27, 0x70, 0x29, 0}));
    EXPECT_EQ(writes[1].command, (HostWords{27, 0x70, 0x2A, 0}));
    EXPECT_EQ(writes[2].command, (HostWords{27, 0x70, 0x29, c.a})) << c.mode;
    EXPECT_EQ(writes[3].command, (HostWords{27, 0x70, 0x2A, c.b})) << c.mode;
  }
  // The status is the first write's.
  card_->answer = [](const CardLog::Received& r) {
    // For mode 1 this accepts both writes of 0 to 0x29 and refuses both writes to 0x2A, yet the
    // call below still answers success.
    return r.command[2] == 0x29 && r.command[3] == 0 ? CardReply{27 | kAccepted, 0, 0}
                                                     : CardReply{27, ST_I2C_NO_ACK, 0};
  };
  EXPECT_EQ(micro_->SetFanMode(1, false), ST_SUCCESS);
  EXPECT_EQ(micro_->SetFanMode(3, false), ST_ARG1_INVALID);
}

TEST_F(MicroPorts, IntensifiedHeadFanIsOneRegisterOtherHeadsHaveNone) {
  OpenPciCamera();
  // Indexed by mode, and not in rising order: mode 0 writes register 15, mode 1 register 14 and
  // mode 2 register 16. The data word stays 0, so the register number alone carries the choice.
  const std::uint32_t registers[] = {15, 14, 16};
  for (std::int32_t mode = 0; mode < 3; ++mode) {
    log_.commands.clear();
    EXPECT_EQ(micro_->SetFanMode(mode, true), ST_SUCCESS);
    ASSERT_EQ(log_.commands.size(), 1u);
    EXPECT_EQ(log_.commands[0].command, (HostWords{27, 0x70, registers[mode], 0}));
  }
  log_.commands.clear();
  EXPECT_EQ(micro_->SetFanMode(2, false), ST_SUCCESS);
  EXPECT_TRUE(log_.commands.empty());
}

// The driver is never opened here, as the selection only touches memory. Board and address are
// kept in the controller and also published in the shared notification record, while the type is
// checked in that record only.
TEST_F(MicroPorts, DelayGeneratorIsKeptAndNamedModelsGetTheirNumbers) {
  MakeMicro(false, "[System]\n");
  const struct {
    const char* name;
    std::int32_t type;
  } cases[] = {{"DG535", 0}, {"9650A", 1}, {"DDG", 3}, {"DG645", 2}, {"", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(micro_->SetDelayGeneratorByName(1, 12, c.name), ST_SUCCESS);
    EXPECT_EQ(records_.Notification.DelayGenType.load(), c.type) << c.name;
  }
  EXPECT_EQ(micro_->DelayGeneratorBoard, 1);
  EXPECT_EQ(micro_->DelayGeneratorAddress, 12);
  EXPECT_EQ(records_.Notification.DelayGenBoard.load(), 1);
  EXPECT_EQ(records_.Notification.DelayGenAddress.load(), 12);
}

// Both inputs matter: at 1 us the column offset is -5 unbinned and -6 with a binning of 2, while
// the row offset goes from -1 to 0.
TEST_F(MicroPorts, ReadoutOffsetsFollowThePixelTimeAndBinning) {
  MakeMicro(false, "[System]\n");
  const struct {
    float hsTime;
    std::int32_t bin, column, row;
  } cases[] = {
      {1e-6f, 1, -5, -1}, {1e-6f, 2, -6, 0}, {2e-6f, 2, -2, 0},    {16e-6f, 2, 0, -2},
      {32e-6f, 1, 0, -1}, {4e-6f, 2, 0, 0},  {1.95e-6f, 1, -1, 0},  // 1.95 + 0.1 us: 2 us
  };
  AcqData settings;
  for (const auto& c : cases) {
    settings.HSTime = c.hsTime;
    settings.ImageHBin = c.bin;
    // 99 matches no expected offset, so an output left unwritten would fail the checks.
    std::int32_t column = 99, row = 99;
    micro_->GetReadoutOffsets(settings, column, row);
    EXPECT_EQ(column, c.column) << c.hsTime << " bin " << c.bin;
    EXPECT_EQ(row, c.row) << c.hsTime << " bin " << c.bin;
  }
}

// RejectSpikes works in place on both frames. A spike in a is replaced by the ratio times b's
// pixel, 2 x 100 = 200; one in b by a's pixel over the ratio, 140 / 2 = 70. The pixel in the other
// frame stays as it was.
TEST(SpikeRejection, SpikeInEitherFrameTakesTheOthersScaledValue) {
  // Sums 800 and 400: ratio 2. Pixel 2 of a is 60 above 2 x 100 (noise
  // sqrt(125)); pixel 3 of a is 60 below, so the spike was in b: 140 / 2.
  std::vector<std::int32_t> a{200, 200, 260, 140};
  std::vector<std::int32_t> b{100, 100, 100, 100};
  RejectSpikes(a, b);
  EXPECT_EQ(a, (std::vector<std::int32_t>{200, 200, 200, 140}));
  EXPECT_EQ(b, (std::vector<std::int32_t>{100, 100, 100, 70}));

  // Within the noise (9 apart; sqrt(125) and sqrt(216) allow more), nothing
  // changes.
  a = {209, 191};
  // The sums 400 and 200 keep the ratio at 2, so the pixels lie 9 above and 9 below 200, under the
  // smaller limit of about 11.2.
  b = {100, 100};
  RejectSpikes(a, b);
  EXPECT_EQ(a, (std::vector<std::int32_t>{209, 191}));

  // A frame with nothing in it gives no ratio.
  a = {0, 0};
  b = {5, 500};
  RejectSpikes(a, b);
  EXPECT_EQ(b, (std::vector<std::int32_t>{5, 500}));
}

TEST_F(MicroPorts, UsbCameraTypeGivesTheDescription) {
  MakeMicro(false, "[System]\n");
  const struct {
    std::int32_t type;
    const char* description;
  } cases[] = {{5, "Tarvo Galeth"}, {6, "Tarvo Galeth"},    {7, "Tarvo Dexbox"},
               {8, "Tarvo Dexbox"}, {9, "Tarvo USB Pryzm"}, {10, "Tarvo USB Pryzm"},
               {0, "Tarvo Omro"},   {4, "Tarvo Omro"},      {11, "Tarvo Omro"}};
  for (const auto& c : cases) {
    // card_ is usable without opening the driver because the Micro constructor already calls the
    // device factory. Types 5 to 10 have names in pairs; 4 and 11, just outside, get the same
    // description as 0.
    card_->productId = c.type;
    micro_->SetDescriptionFromUsbType();
    EXPECT_EQ(micro_->identity.Description, c.description) << c.type;
  }
}

}  // namespace
}  // namespace tarvo::test
