// The controller object's life and its set-up commands.
#include <gtest/gtest.h>

#include "controller/dma_size_registry.h"
#include "controller/micro_fixture.h"

namespace tarvo::test {
namespace {

// Marks a reply as accepted when set in its first word. A command can still fail after that
// through what word 1 says, as in the scatter-gather test.
constexpr std::uint32_t kAccepted = 0x80000000u;

using MicroSetupTest = MicroFixture;

TEST_F(MicroSetupTest, SystemSwitchesComeFromTheConfigurationFile) {
  // Debug is a set of bits: 3 is 2 + 1, so bit 2 is set.
  MakeMicro(false, "[System]\nDebug=3\nDemoMode=1\nMSTimings=1\nController=USB\n");
  EXPECT_EQ(micro_->identity.CoolerMode, 1);  // Debug bit 2 keeps the cooler on
  EXPECT_EQ(micro_->MSTimings(), 1);
  EXPECT_EQ(micro_->GetAccessoryMarker(), kNoAccessory);
  EXPECT_EQ(micro_->temperature.Status, static_cast<std::int32_t>(ST_TEMP_OFF));
  EXPECT_TRUE(micro_->FindDeviceByDescription("Tarvo Omro"));
  EXPECT_EQ(micro_->identity.Description, "Tarvo Omro");
  EXPECT_FALSE(micro_->FindDeviceByDescription("Tarvo Galeth"));

  micro_.reset();
  // Debug=5 is 4 + 1, which leaves bit 2 clear, so CoolerMode is 0. DemoMode is absent this time,
  // and the description that matched above finds nothing.
  MakeMicro(false, "[System]\nDebug=5\n");
  EXPECT_EQ(micro_->identity.CoolerMode, 0);
  EXPECT_FALSE(micro_->FindDeviceByDescription("Tarvo Omro"));
}

// Asking for USB is not enough: with one library device the first USB camera is found, with none
// the controller falls back to the PCI kind and reports no USB library loaded.
TEST_F(MicroSetupTest, UsbCameraBeyondTheLibrarysDevicesGetsThePciCard) {
  MakeMicro(true, "[System]\n", 1);
  EXPECT_TRUE(micro_->IsUsb());
  micro_.reset();
  MakeMicro(true, "[System]\n", 0);
  EXPECT_FALSE(micro_->IsUsb());
  EXPECT_FALSE(micro_->IsUsbLibraryLoaded());
}

TEST_F(MicroSetupTest, OpeningTwiceStartsTheDeviceOnce) {
  OpenUsbCamera();
  EXPECT_EQ(micro_->OpenDriver(0), ST_SUCCESS);
  EXPECT_EQ(log_.openDeviceCalls, 1);

  micro_.reset();
  // Replaced after the first controller is gone, so neither its open count nor its closing events
  // carry over into the PCI half.
  log_ = {};
  OpenPciCamera();
  EXPECT_EQ(micro_->OpenDriver(0), ST_SUCCESS);
  EXPECT_EQ(log_.openDeviceCalls, 1);
}

// One call of SetCoolerRamp and what must follow from it. The ramp word is 20000000 / rate, so 50
// gives 400000; rates 0 and 101 are not accepted and are replaced by 10, which shows in both the
// ramp word and stepLimit.
struct RampCase {
  std::int32_t rate, idle;
  std::uint32_t rampWord, idleCode;
  std::int32_t stepLimit;
};

TEST_F(MicroSetupTest, CoolerRampSendsTheRampWordAndTheIdleCode) {
  // Range [-80, 20]: code = (20 - T) x 255 / 100, truncated.
  const RampCase cases[] = {
      {10, -20, 2000000, 102, 10},  {1, -20, 20000000, 102, 1},
      {50, 20, 400000, 0, 50},      {0, -80, 2000000, 255, 10},
      {101, -30, 2000000, 127, 10}, {10, 30, 2000000, 51, 10},  // idle outside the range: 0 degrees
  };
  OpenPciCamera();
  // Must come before the ramps, because the idle code is worked out from this range. For -30 it is
  // 50 x 255 / 100 = 127.5, cut to 127.
  micro_->SetTemperatureRange(20, -80);
  for (const RampCase& c : cases) {
    log_.commands.clear();
    micro_->SetCoolerRamp(c.rate, c.idle);
    ASSERT_EQ(log_.commands.size(), 1u);
    EXPECT_EQ(log_.commands[0].command, (HostWords{33, c.rampWord, c.idleCode, 0}))
        << "rate " << c.rate << " idle " << c.idle;
    EXPECT_EQ(micro_->temperature.StepLimit, c.stepLimit);
    // The requested temperature is kept even when it is out of range: for 30 the card gets code
    // 51, which stands for 0 degrees, but the field says 30.
    EXPECT_EQ(micro_->temperature.IdleTemperature, c.idle);
  }
}

TEST_F(MicroSetupTest, ParameterBlockGoesAsSixLittleEndianWords) {
  OpenPciCamera();
  EXPECT_EQ(micro_->SendParameterBlock({0, 256, 2, -1, 1024, 8}), ST_SUCCESS);
  ASSERT_EQ(log_.commands.size(), 1u);
  // Word 1 is the length in bytes: six values of four bytes make 24. The -1 travels as its two's
  // complement, 0xFFFFFFFF.
  EXPECT_EQ(log_.commands[0].command, (HostWords{19, 24, 0, 0}));
  EXPECT_EQ(log_.commands[0].data, (std::vector<std::uint32_t>{0, 256, 2, 0xFFFFFFFF, 1024, 8}));
}

TEST_F(MicroSetupTest, ControllerModeReachesTheDeviceEvenWhenTheControllerRefusesIt) {
  OpenPciCamera();
  // No accepted bit, so the command counts as refused. The device is told the mode all the same,
  // after the command, and the caller still gets the error.
  card_->answer = [](const CardLog::Received&) { return CardReply{24, 20013, 0}; };
  log_.events.clear();
  EXPECT_EQ(micro_->SetControllerMode(5), ST_HARDWARE_ERROR);
  EXPECT_EQ(log_.commands.at(0).command, (HostWords{24, 5, 0, 0}));
  EXPECT_EQ(log_.events, (std::vector<std::string>{"command 24", "SetControllerMode 5"}));
}

TEST_F(MicroSetupTest, ControllerCardModelKeepsAtMostTenCharacters) {
  MakeMicro(false, "[System]\n");
  micro_->SetControllerCardModel("KMX-20");
  EXPECT_EQ(micro_->GetControllerCardModel(), "KMX-20");
  micro_->SetControllerCardModel("ABCDEFGHIJKL");
  EXPECT_EQ(micro_->GetControllerCardModel(), "ABCDEFGHIJ");
  // The length of 5 is given because a view made from the bare literal would end at the zero byte.
  // The model name stops there even though two more characters follow.
  micro_->SetControllerCardModel(std::string_view("AB\0CD", 5));
  EXPECT_EQ(micro_->GetControllerCardModel(), "AB");
}

// Everything sent to the head has to precede CloseDevice, since the commands travel through that
// device. The log belongs to the fixture, so it can be read after the controller is gone.
TEST_F(MicroSetupTest, DestructionSwitchesAnI2CHeadOffBeforeTheDriverCloses) {
  OpenPciCamera();
  micro_->identity.I2CSequencerFlag = 1;
  micro_->temperature.SetPoint = -30;
  log_.events.clear();
  const std::uint64_t start = clock_->NowMs();
  micro_.reset();

  EXPECT_EQ(log_.events,
            (std::vector<std::string>{"SetCoolerSetPoint -30 -20", "command 27", "command 27",
                                      "command 27", "command 27", "command 27", "command 29",
                                      "command 29", "CloseDevice", "ResetCard"}));
  // After the write to device 0x4C come the four writes of a fan change: both registers to 0, then
  // both to 1, the pair for fan mode 2. The fan change accounts for the 300 ms checked at the end.
  const HostWords writes[] = {{27, 0x4C, 0x40, 0},
                              {27, 0x70, 0x29, 0},
                              {27, 0x70, 0x2A, 0},
                              {27, 0x70, 0x29, 1},
                              {27, 0x70, 0x2A, 1}};
  const auto written = CommandsWithCode(27);
  ASSERT_EQ(written.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(written[i].command, writes[i]) << i;
  const auto bursts = CommandsWithCode(29);
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_EQ(bursts[0].data, (std::vector<std::uint32_t>{0x23, 0}));
  EXPECT_EQ(bursts[1].data, (std::vector<std::uint32_t>{0x24, 0}));
  EXPECT_GE(clock_->NowMs() - start, 300u);
}

TEST_F(MicroSetupTest, DestructionWithTheCoolerKeptOnOnlyStopsTheSequencer) {
  // Debug=2 sets the bit that keeps the cooler on. The set point, the fan and the write to 0x4C
  // are then left alone and the card is not reset; only the two bursts remain before the close.
  OpenPciCamera("[System]\nDebug=2\n");
  micro_->identity.I2CSequencerFlag = 1;
  log_.events.clear();
  micro_.reset();
  EXPECT_EQ(log_.events, (std::vector<std::string>{"command 29", "command 29", "CloseDevice"}));
}

// A fraction is rounded up, so 2.5 ms passes 3 on the whole-millisecond clock. Zero and negative
// times pass none.
TEST_F(MicroSetupTest, DelaysLastAtLeastAsLongAsAsked) {
  MakeMicro(false, "[System]\n");
  const struct {
    float ms;
    std::uint64_t passed;
  } cases[] = {{2.5f, 3}, {2000.0f, 2000}, {0.0f, 0}, {-4.0f, 0}};
  for (const auto& c : cases) {
    const std::uint64_t start = clock_->NowMs();
    micro_->DelayMs(c.ms);
    EXPECT_EQ(clock_->NowMs() - start, c.passed) << c.ms;
  }
  const std::uint64_t start = clock_->NowMs();
  micro_->WaitMs(7);
  EXPECT_EQ(clock_->NowMs() - start, 7u);
}

// 1024 x 2 values of four bytes fill two pages of 4096. Each page takes an address and a length, 8
// bytes, so word 1 of the command is 16; word 2 is the buffer's number, 0 or 1.
TEST_F(MicroSetupTest, ScatterGatherListNamesEveryPageOfBothBuffers) {
  OpenPciCamera();
  EXPECT_EQ(micro_->SendScatterGatherList(1024, 2), ST_SUCCESS);  // 8192 bytes, 2 pages
  const auto lists = CommandsWithCode(35);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].command, (HostWords{35, 16, 0, 0}));
  EXPECT_EQ(lists[0].data, (std::vector<std::uint32_t>{0x00100000, 4096, 0x00101000, 4096}));
  EXPECT_EQ(lists[1].command, (HostWords{35, 16, 1, 0}));
  EXPECT_EQ(lists[1].data, (std::vector<std::uint32_t>{0x01100000, 4096, 0x01101000, 4096}));

  log_.commands.clear();
  // The reply is accepted, but the 1 in its second word means the set-up failed. The second
  // buffer's list is then not sent.
  card_->answer = [](const CardLog::Received&) { return CardReply{35 | kAccepted, 1, 0}; };
  EXPECT_EQ(micro_->SendScatterGatherList(1024, 2), ST_DMA_SETUP_FAILED);
  EXPECT_EQ(log_.commands.size(), 1u);
}

TEST(DmaSizeRegistry, KeyFollowsTheSystemAndTheValueIsLittleEndian) {
  using Platform = platform::SystemVersion::Platform;
  EXPECT_EQ(DmaSizeRegistryKey({Platform::kWindows9x, 4, 10}),
            "SYSTEM\\CurrentControlSet\\Services\\Class\\TarvoTechnology");
  EXPECT_EQ(DmaSizeRegistryKey({Platform::kWindowsNT, 5, 1}),
            "SYSTEM\\CurrentControlSet\\Services\\TarvoWDM\\Parameters");
  EXPECT_EQ(DmaSizeRegistryKey({Platform::kWindowsNT, 6, 1}),
            "SYSTEM\\CurrentControlSet\\Services\\QELTR\\Parameters");
  // The last byte is the highest: 3 x 2^24 = 50331648, which is 48 MiB.
  const std::uint8_t bytes[] = {0x00, 0x00, 0x00, 0x03};
  EXPECT_EQ(LittleEndianNumber(bytes), 50331648.0);
  // A fifth byte counts as well: 1 + 2^32 is past 32 bits but still exact in a double.
  const std::uint8_t longer[] = {0x01, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(LittleEndianNumber(longer), 4294967297.0);
}

TEST(MicroStatusMessage, OnlySuccessHasATextOfItsOwn) {
  EXPECT_EQ(Micro::StatusMessage(ST_SUCCESS), "");
  // Zero is in the list because success is not 0 among these status codes; it gets the same text
  // as any unlisted number.
  for (TarvoStatus status : {0u, 20001u, ST_NO_NEW_DATA, 99999u}) {
    EXPECT_EQ(Micro::StatusMessage(status), "Unknown error") << status;
  }
}

}  // namespace
}  // namespace tarvo::test
