// The DMA buffer, the mailboxes and doorbell, the register sequences and the
// status of an open card.
#include "pci_fixture.h"
#include "platform/event.h"

namespace tarvo::test {
namespace {

// One driver and card set-up with a single buffer request against it. The driver version word
// carries the build in its upper 16 bits, so a bare 1024 is version 1024, build 0.
struct DmaCase {
  std::uint32_t driverVersion;  // build 0
  std::uint32_t cardDmaBytes;   // the largest buffer the driver maps
  std::uint32_t width;
  std::uint32_t height;
  TarvoStatus expected;
};

class PciDmaTest : public PciDeviceTest, public ::testing::WithParamInterface<DmaCase> {};

// With the largest mappable buffer set to exactly the size asked for, one more
// column or row shows which of width and height the size depends on.
TEST_P(PciDmaTest, BufferSizeDependsOnTheDriverVersion) {
  // The options go in before the device opens, so that opening and mapping both meet the same
  // driver version and size limit.
  ChangeOptions(0, [](TarvoSimCardOptions& o) {
    o.driver_version = GetParam().driverVersion;
    o.dma_size_bytes = GetParam().cardDmaBytes;
  });
  auto device = OpenedDevice();
  EXPECT_EQ(device->AllocateDMABuffer(GetParam().width, GetParam().height), GetParam().expected);
  // Destroying the device releases its buffer, so the unmap count is only meaningful after this. A
  // refused mapping must leave nothing to unmap, hence 0 calls in the failing cases.
  device.reset();
  EXPECT_EQ(Calls(kCtlUnmapDma), GetParam().expected == ST_SUCCESS ? 1u : 0u);
}

// From version 1024 the size is width x height x 4: 512 x 512 fills 1048576 bytes exactly, and row
// 513 needs 2048 more. For 1023 it is width x 4: 512 rows still fit in 2048 bytes, while 513
// columns need 2052 even with one row.
INSTANTIATE_TEST_SUITE_P(
    Drivers, PciDmaTest,
    ::testing::Values(DmaCase{1024, 1048576, 512, 512, ST_SUCCESS},  // 512 x 512 x 4 bytes
                      DmaCase{1024, 1048576, 512, 513, kDmaMapFailed},
                      DmaCase{1023, 2048, 512, 512, ST_SUCCESS},  // one row: 512 x 4
                      DmaCase{1023, 2048, 513, 1, kDmaMapFailed}));

// The device is built by hand because OpenedDevice opens with the flag 0. The refusal comes from
// the device itself: neither the driver version nor a mapping is asked for.
TEST_F(PciDeviceTest, NoBufferIsAskedForWhileTheDmaFlagIsSet) {
  DevicePCI device(records_, owner_, 0, 0);
  ASSERT_EQ(device.OpenDevice(1), ST_SUCCESS);
  EXPECT_EQ(device.AllocateDMABuffer(512, 512), kDmaMapFailed);
  EXPECT_EQ(Calls(kCtlMapDma), 0u);
  EXPECT_EQ(Calls(kCtlDriverVersion), 0u);
}

// Reads and writes take mailboxes 1 to 4. The two emptiness checks also take 0, which stands for
// all mailboxes together, so only -1 and 5 are refused there. The 7 in value shows that a refused
// read leaves the caller's variable alone.
TEST_F(PciDeviceTest, MailboxNumbersOutsideTheirRangeAreRefused) {
  auto device = OpenedDevice();
  std::uint32_t value = 7;
  for (std::int32_t mailbox : {-1, 0, 5}) {
    SCOPED_TRACE(mailbox);
    EXPECT_EQ(device->WriteMailbox(mailbox, 1), kOutOfRange);
    EXPECT_EQ(device->ReadMailbox(mailbox, value), kOutOfRange);
    EXPECT_EQ(device->WriteMailboxChecked(mailbox, 1), kOutOfRange);
    EXPECT_EQ(device->ReadMailboxChecked(mailbox, value), kOutOfRange);
  }
  for (std::int32_t mailbox : {-1, 5}) {
    EXPECT_EQ(device->IsIncomingMailboxEmpty(mailbox), kOutOfRange);
    EXPECT_EQ(device->IsOutgoingMailboxEmpty(mailbox), kOutOfRange);
  }
  EXPECT_EQ(value, 7u);
}

// Outgoing mailbox 2 stays full until the card takes the command, which it does
// when mailbox 1 is written.
TEST_F(PciDeviceTest, EachOutgoingMailboxHasItsOwnBusyBits) {
  auto device = OpenedDevice();
  ASSERT_EQ(device->WriteMailbox(2, 0x1234), ST_SUCCESS);
  EXPECT_EQ(device->IsOutgoingMailboxEmpty(2), kNotEmpty);
  EXPECT_EQ(device->IsOutgoingMailboxEmpty(0), kNotEmpty);
  EXPECT_EQ(device->IsOutgoingMailboxEmpty(3), ST_SUCCESS);
  // The checked write looks at the busy bits of its own mailbox only: 2 is still full and refuses,
  // 3 is free and accepts.
  EXPECT_EQ(device->WriteMailboxChecked(2, 0x5678), kNotEmpty);
  EXPECT_EQ(device->WriteMailboxChecked(3, 0x5678), ST_SUCCESS);
}

// Command 2 answers the hardware version in incoming mailboxes 3 and 4.
void SendHardwareVersionCommand(DevicePCI& device) {
  // Mailbox 1 must be written last, since that write hands over the command and the other three
  // have to hold their values by then. A failed ASSERT leaves only this helper; the calling test
  // runs on.
  ASSERT_EQ(device.WriteMailbox(4, 0), ST_SUCCESS);
  ASSERT_EQ(device.WriteMailbox(3, 0), ST_SUCCESS);
  ASSERT_EQ(device.WriteMailbox(2, 0), ST_SUCCESS);
  ASSERT_EQ(device.WriteMailbox(1, 2), ST_SUCCESS);
}

TEST_F(PciDeviceTest, ReadMailboxCheckedKeepsTheLow24BitsOfMailbox4) {
  // The second version word comes back in mailbox 4. Its top byte, 0xAB, is what the checked read
  // has to drop: 0xAB123456 & 0xFFFFFF is 0x123456.
  ChangeOptions(0, [](TarvoSimCardOptions& o) { o.hardware_version[1] = 0xAB123456; });
  auto device = OpenedDevice();
  SendHardwareVersionCommand(*device);

  std::uint32_t value = 0;
  // ST_SUCCESS means empty here and kNotEmpty means that a value waits, so the checked read
  // succeeds exactly where this check does not answer ST_SUCCESS.
  EXPECT_EQ(device->IsIncomingMailboxEmpty(1), ST_SUCCESS);
  EXPECT_EQ(device->IsIncomingMailboxEmpty(4), kNotEmpty);
  EXPECT_EQ(device->ReadMailboxChecked(1, value), kNothingToRead);
  ASSERT_EQ(device->ReadMailboxChecked(4, value), ST_SUCCESS);
  EXPECT_EQ(value, 0x123456u);
}

TEST_F(PciDeviceTest, ADoorbellCardTakesACommandAndIsAcknowledged) {
  ChangeOptions(0, [](TarvoSimCardOptions& o) { o.card_type = 1; });
  auto device = OpenedDevice();

  const std::uint32_t readsBefore = Calls(kCtlReadRegister);
  EXPECT_EQ(device->IsOutgoingMailboxEmpty(0), ST_SUCCESS);
  EXPECT_EQ(Calls(kCtlReadRegister), readsBefore);  // the doorbell paces this card

  // The order matters: the mailboxes are filled first, then the interrupt is set, and only then
  // does the doorbell tell the card to look at them.
  SendHardwareVersionCommand(*device);
  ASSERT_EQ(device->SetMailboxInterrupt(0xFFFF0000), ST_SUCCESS);
  ASSERT_EQ(device->RingDoorbell(), ST_SUCCESS);
  EXPECT_EQ(device->IsIncomingMailboxEmpty(2), kNotEmpty);
  std::uint32_t echo = 0;
  ASSERT_EQ(device->ReadMailboxChecked(2, echo), ST_SUCCESS);
  // Mailbox 2 echoes the command number, here 2. Bit 31 is masked out, so the test holds whether
  // or not the card sets it.
  EXPECT_EQ(echo & 0x7FFFFFFF, 2u);
  EXPECT_EQ(device->AcknowledgeMailbox(), ST_SUCCESS);
}

// With nothing sent, the card never raises the doorbell bit: the wait polls
// uncounted for 500 ms, then gives up after 10000 counted polls.
TEST_F(PciDeviceTest, ADoorbellWaitGivesUpAfterItsGraceTimeAndPollLimit) {
  ChangeOptions(0, [](TarvoSimCardOptions& o) { o.card_type = 1; });
  auto device = OpenedDevice();
  const std::uint64_t start = clock_->NowMs();
  const std::uint32_t readsBefore = Calls(kCtlReadRegister);

  EXPECT_EQ(device->RingDoorbell(), kRegisterFailed);
  const std::uint64_t elapsed = clock_->NowMs() - start;  // each poll pause is 1 ms
  const std::uint32_t polls = Calls(kCtlReadRegister) - readsBefore;
  // One register read goes with each 1 ms pause, so time and reads both come to about 500 + 10000
  // = 10500. The margin of 2 leaves room for a poll more or less at either boundary.
  EXPECT_GE(elapsed, 10'000u + 500u - 2);
  EXPECT_LE(elapsed, 10'000u + 500u + 2);
  EXPECT_GE(polls, 10'000u + 500u - 2);
  EXPECT_LE(polls, 10'000u + 500u + 2);
}

// The calls answer ST_SUCCESS rather than an error, so a caller can run the same sequence on
// either kind of card.
TEST_F(PciDeviceTest, DoorbellOperationsDoNothingOnOtherCards) {
  auto device = OpenedDevice();
  const std::uint32_t readsBefore = Calls(kCtlReadRegister);
  EXPECT_EQ(device->SetMailboxInterrupt(0xFFFF0000), ST_SUCCESS);
  EXPECT_EQ(device->RingDoorbell(), ST_SUCCESS);
  EXPECT_EQ(device->AcknowledgeMailbox(), ST_SUCCESS);
  EXPECT_EQ(Calls(kCtlReadRegister), readsBefore);
}

TEST_F(PciDeviceTest, ResetsAndPulsesReachTheControlRegister) {
  auto device = OpenedDevice();
  ASSERT_EQ(CardState(0).card_resets, 1u);  // opening resets the card
  ASSERT_EQ(CardState(0).reset_pulses, 0u);
  EXPECT_EQ(device->PulseCardReset(), ST_SUCCESS);
  EXPECT_EQ(CardState(0).reset_pulses, 1u);
  // Disabling leaves the pulse count at 1, while enabling raises it to 2: a reset pulse is part of
  // enabling only.
  EXPECT_EQ(device->DisableInterrupts(), ST_SUCCESS);
  EXPECT_EQ(CardState(0).reset_pulses, 1u);
  EXPECT_EQ(device->EnableInterrupts(), ST_SUCCESS);
  EXPECT_EQ(CardState(0).reset_pulses, 2u);
  EXPECT_EQ(device->ResetCard(), ST_SUCCESS);
  EXPECT_EQ(CardState(0).card_resets, 2u);
  // A pulse depends on reading the control register first, so a failing read must surface as
  // kRegisterFailed.
  tarvo_sim_fail_control(0, kCtlReadRegister, 1);
  EXPECT_EQ(device->PulseCardReset(), kRegisterFailed);
}

// The record flags put before GetStatus and the status it must answer: 0 idle, 3 acquiring, 4
// spool failure.
struct StatusCase {
  std::int32_t acquiring;
  std::int32_t spoolActive;
  std::int32_t spoolFailed;
  std::int32_t expected;
};

class PciStatusTest : public PciDeviceTest, public ::testing::WithParamInterface<StatusCase> {};

// The simulated driver always reports 0 (idle).
TEST_P(PciStatusTest, StatusShowsAcquiringAndSpoolFailureOverTheDriversStatus) {
  auto device = OpenedDevice();
  records_.PciAcquiring = GetParam().acquiring;
  records_.Spool.SpoolActive = GetParam().spoolActive;
  records_.Spool.SpoolFailed = GetParam().spoolFailed;
  std::int32_t status = -1;
  EXPECT_EQ(device->GetStatus(status), ST_SUCCESS);
  EXPECT_EQ(status, GetParam().expected);
}

// Failure needs both spool flags: active alone or failed alone still gives 0. When it holds it
// outranks acquiring, so {1, 1, 1} gives 4 and not 3.
INSTANTIATE_TEST_SUITE_P(Flags, PciStatusTest,
                         ::testing::Values(StatusCase{0, 0, 0, 0}, StatusCase{1, 0, 0, 3},
                                           StatusCase{0, 1, 1, 4}, StatusCase{1, 1, 1, 4},
                                           StatusCase{0, 1, 0, 0}, StatusCase{0, 0, 1, 0}));

TEST_F(PciDeviceTest, AbortEndsTheAcquiringStateAndSetsTheDriverEvent) {
  auto device = OpenedDevice();
  platform::Event driverEvent(platform::Event::Reset::kManual);
  device->SetDriverEvent(&driverEvent);
  // No acquisition was started; the flag and the counter are set by hand so that the abort has
  // something to clear.
  records_.PciAcquiring = 1;
  records_.KeepAliveCounter = 99;
  EXPECT_EQ(device->AbortAcquisition(), ST_SUCCESS);
  EXPECT_TRUE(driverEvent.IsSet());
  EXPECT_EQ(records_.KeepAliveCounter, 0);
  std::int32_t status = -1;
  device->GetStatus(status);
  EXPECT_EQ(status, 0);
}

// Before any transfer the driver's buffer order is 0.
TEST_F(PciDeviceTest, RearmingGivesTheDriversBufferOrderAndAFailedCallGivesOrderZero) {
  auto device = OpenedDevice();
  // The 9 is no possible answer here, so a 0 afterwards proves that the call wrote the order, on
  // failure as well as on success.
  std::uint32_t order = 9;
  EXPECT_EQ(device->RearmTransfer(order), ST_SUCCESS);
  EXPECT_EQ(order, 0u);
  order = 9;
  tarvo_sim_fail_control(0, kCtlRearmTransfer, 1);
  EXPECT_EQ(device->RearmTransfer(order), kRegisterFailed);
  EXPECT_EQ(order, 0u);
}

// The version and build are packed into one word as build << 16 | version, so 1041 build 58
// becomes 0x3A0411.
struct FeatureCase {
  std::uint32_t version;
  std::uint32_t build;
  std::int32_t feature;
  bool expected;
};

class PciFeatureTest : public PciDeviceTest, public ::testing::WithParamInterface<FeatureCase> {};

TEST_P(PciFeatureTest, FeatureZeroNeedsDriver1041Build58) {
  ChangeOptions(0, [](TarvoSimCardOptions& o) {
    o.driver_version = GetParam().build << 16 | GetParam().version;
  });
  auto device = OpenedDevice();
  EXPECT_EQ(device->HasFeature(GetParam().feature), GetParam().expected);
}

// The version decides first and the build counts only on a tie: 1042 passes with build 0, and 1040
// fails even with build 900. Feature 1 is denied whatever the driver.
INSTANTIATE_TEST_SUITE_P(Drivers, PciFeatureTest,
                         ::testing::Values(FeatureCase{1041, 57, 0, false},
                                           FeatureCase{1041, 58, 0, true},
                                           FeatureCase{1042, 0, 0, true},
                                           FeatureCase{1040, 900, 0, false},
                                           FeatureCase{2000, 100, 1, false}));

}  // namespace
}  // namespace tarvo::test
