// The pass-through exports against a simulated PCI card: what reaches the
// card, what is refused before anything is sent, and the diagnostic switches.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "api/acquisition_fixture.h"
#include "api/sequencer_head_fixture.h"
#include "sim_control.h"

namespace tarvo::test {
namespace {

// Host command codes, as the controller program documents them.
constexpr std::uint32_t kShutterCommand = 22;
constexpr std::uint32_t kOutAuxCommand = 12;

class PassThrough : public AcquiringCamera {};

// The count is taken after the first call, so each later check measures only what a repeated or
// changed call adds to it.
TEST_F(PassThrough, SetShutterSendsOnlyWhatDiffersFromTheStoredShutter) {
  ASSERT_EQ(SetShutter(0, 1, 10, 20), ST_SUCCESS);
  const int sent = CommandsWithCode(kShutterCommand);
  // The card holds the two times in the opposite order to the call: SetShutter(0, 1, 10, 20) gives
  // the closing time first, yet 20 arrives in word 1 and 10 in word 2.
  EXPECT_EQ(CardState().shutter[1], 20u);  // opening ms
  EXPECT_EQ(CardState().shutter[2], 10u);  // closing ms
  // 10 ms stored as 0.01 s is 10 ms again.
  ASSERT_EQ(SetShutter(0, 1, 10, 20), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kShutterCommand), sent);
  // Mode -1 is stored as mode 0, which differs from the stored mode 2.
  ASSERT_EQ(SetShutter(0, -1, 10, 20), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kShutterCommand), sent + 1);
  // Mode 0 straight after mode -1 counts as no change, so the count stays at sent + 1.
  ASSERT_EQ(SetShutter(0, 0, 10, 20), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kShutterCommand), sent + 1);
}

// One refused call: the four values in SetShutter's own order, and the status that names the first
// bad one.
struct ShutterRefusal {
  std::array<std::int32_t, 4> arguments;
  TarvoStatus status;
};

TEST_F(PassThrough, SetShutterRefusesTheFirstBadArgumentAndSendsNothing) {
  const ShutterRefusal refusals[] = {
      {{2, 3, -1, -1}, ST_ARG1_INVALID},  // the type first, whatever follows
      {{0, 3, 10, 10}, ST_ARG2_INVALID},  // mode 3 would be stored as 4
      {{1, 0, -1, 10}, ST_ARG3_INVALID},
      {{1, 2, 10, -1}, ST_ARG4_INVALID},
  };
  // One baseline serves the whole table: the count is compared once after the loop, so a command
  // sent by any row would show.
  const int sent = CommandsWithCode(kShutterCommand);
  for (const ShutterRefusal& r : refusals) {
    const auto& a = r.arguments;
    EXPECT_EQ(SetShutter(a[0], a[1], a[2], a[3]), r.status) << a[0] << a[1] << a[2] << a[3];
  }
  EXPECT_EQ(CommandsWithCode(kShutterCommand), sent);
}

// Ports count from 1 while the card's array counts from 0, so port 2 shows up in aux_outputs[1].
// Both 0 and 5 must be refused before a command goes out.
TEST_F(PassThrough, AuxPortsDriveAndReadTheCardsLines) {
  EXPECT_EQ(OutAuxPort(5, 1), ST_ARG1_INVALID);
  EXPECT_EQ(OutAuxPort(0, 1), ST_ARG1_INVALID);
  EXPECT_EQ(CommandsWithCode(kOutAuxCommand), 0);
  ASSERT_EQ(OutAuxPort(2, 7), ST_SUCCESS);
  EXPECT_EQ(CardState().aux_outputs[1], 1u);  // any state but 0 is high
  ASSERT_EQ(OutAuxPort(2, 0), ST_SUCCESS);
  EXPECT_EQ(CardState().aux_outputs[1], 0u);

  ASSERT_EQ(tarvo_sim_set_aux_input(0, 3, 1), 1);
  // Starting from -1 shows that the 1 read below was really written by the call.
  int32_t state = -1;
  ASSERT_EQ(InAuxPort(3, &state), ST_SUCCESS);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(InAuxPort(3, nullptr), ST_ARG2_INVALID);
}

TEST_F(PassThrough, PciAndStorageModesAndDmaParametersCheckTheirArguments) {
  EXPECT_EQ(SetPCIMode(0, 9), ST_ARG1_INVALID);
  ASSERT_EQ(SetPCIMode(1, 9), ST_SUCCESS);
  EXPECT_EQ(CardState().pci_mode[0], 1u);
  EXPECT_EQ(CardState().pci_mode[1], 9u);

  EXPECT_EQ(SetStorageMode(2), ST_ARG1_INVALID);
  ASSERT_EQ(SetStorageMode(1), ST_SUCCESS);
  TarvoSimAcquisitionState acquisition{};
  ASSERT_EQ(tarvo_sim_acquisition_state(0, &acquisition), 1);
  EXPECT_EQ(acquisition.storage_mode, 1u);
  ASSERT_EQ(SetStorageMode(0), ST_SUCCESS);

  // Each refused call has one bad argument beside a good one, so the status can only come from the
  // value under test.
  EXPECT_EQ(SetDMAParameters(-1, 0.1f), ST_ARG1_INVALID);
  EXPECT_EQ(SetDMAParameters(5, -0.5f), ST_ARG2_INVALID);
  EXPECT_EQ(SetDMAParameters(5, 0.03f), ST_SUCCESS);
}

// The refusals hold only while the acquisition is running, so it is started first and stays active
// until the test aborts it at the end.
TEST_F(PassThrough, WhileAcquiringThePciCardRefusesRegisterReadsButTakesNextAddresses) {
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
  UseImage(FullSensor());
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  std::uint8_t value = 0;
  EXPECT_EQ(I2CRead(0x70, 0x10, &value), ST_ACQUIRING);
  EXPECT_EQ(SetStorageMode(1), ST_ACQUIRING);
  // The driver control calls are compared with a count taken just before, so earlier uses of the
  // same code don't matter and exactly one new call is expected.
  const std::uint32_t before = tarvo_sim_control_calls(0, 0x2222FC);
  EXPECT_EQ(SetNextAddress(1, 2, 3, 4, 5), ST_SUCCESS);
  EXPECT_EQ(tarvo_sim_control_calls(0, 0x2222FC), before + 1);
  ASSERT_EQ(AbortAcquisition(), ST_SUCCESS);
}

TEST_F(PassThrough, AHeadWithoutTheSequencerOrIntensifierHasNoReadBacks) {
  int32_t internal = -1;
  EXPECT_EQ(IsInternalMechanicalShutter(&internal), ST_NOT_AVAILABLE);
  // The output is overwritten with 0 even though the call reports the function as not available.
  EXPECT_EQ(internal, 0);

  std::array<int32_t, 10> gains{};
  std::array<float, 10> electrons{};
  // The size and both pointers are checked before the head's abilities: ST_NOT_AVAILABLE appears
  // only once all three arguments are good. A size of 9 is refused although the arrays hold 10.
  EXPECT_EQ(GetMCPGain(9, gains.data(), electrons.data()), ST_ARG1_INVALID);
  EXPECT_EQ(GetMCPGain(10, nullptr, electrons.data()), ST_ARG2_INVALID);
  EXPECT_EQ(GetMCPGain(10, gains.data(), nullptr), ST_ARG3_INVALID);
  EXPECT_EQ(GetMCPGain(10, gains.data(), electrons.data()), ST_NOT_AVAILABLE);
  EXPECT_EQ(SetPixelMode(1, 1), ST_NOT_SUPPORTED);
}

// The key takes effect on the next call, with no new Initialize in the test. After that only a
// real change is accepted: 0 is refused at first, 1 works once, and 0 then works again.
TEST_F(PassThrough, TheVerticalClockSwitchNeedsTheDiagnosticGateAndAChange) {
  EXPECT_EQ(DisableI2CWritingToVertClockVoltAmp(1), ST_ERROR);
  SetConfigKey("System", "Debug", "1");
  EXPECT_EQ(DisableI2CWritingToVertClockVoltAmp(0), ST_ARG1_INVALID);  // already off
  EXPECT_EQ(DisableI2CWritingToVertClockVoltAmp(1), ST_SUCCESS);
  EXPECT_EQ(DisableI2CWritingToVertClockVoltAmp(1), ST_ARG1_INVALID);
  EXPECT_EQ(DisableI2CWritingToVertClockVoltAmp(0), ST_SUCCESS);
}

class PassThroughHead : public SequencerHeadCamera {};

TEST_F(PassThroughHead, RawTransfersReachTheHeadsBus) {
  // A register of the head logic that the library itself leaves alone.
  constexpr std::uint8_t kLogic = 0x70;
  constexpr std::uint8_t kScratch = 0xE0;
  ASSERT_EQ(I2CWrite(kLogic, kScratch, 0x5A), ST_SUCCESS);
  EXPECT_EQ(HeadState().registers[kScratch], 0x5A);
  std::uint8_t value = 0;
  ASSERT_EQ(I2CRead(kLogic, kScratch, &value), ST_SUCCESS);
  EXPECT_EQ(value, 0x5A);

  // The first byte selects the converter's register and the other two are its data, so the
  // read-back with select 3 yields 0x12 and 0x34.
  const std::array<std::uint8_t, 3> command{0x03, 0x12, 0x34};
  ASSERT_EQ(I2CBurstWrite(0x0D, 3, command.data()), ST_SUCCESS);
  std::uint8_t converter[2] = {};
  ASSERT_EQ(tarvo_sim_head_converter(0, 0x0D, 3, converter), 1);
  EXPECT_EQ(converter[0], 0x12);
  EXPECT_EQ(converter[1], 0x34);
  EXPECT_EQ(I2CBurstWrite(0x0D, 3, nullptr), ST_ARG3_INVALID);
}

TEST_F(PassThroughHead, TurningTheEmClockCompensationOffSendsTheConverterItsTwoCommands) {
  // Returns whether the converter has received a command for this select, together with its two
  // data bytes. Comparing the pair keeps "nothing sent" apart from "zeros sent".
  auto converter = [](std::uint32_t select) {
    std::array<std::uint8_t, 2> value{};
    const bool sent = tarvo_sim_head_converter(0, 0x0D, select, value.data()) == 1;
    return std::pair{sent, value};
  };
  const auto before1 = converter(1);
  EXPECT_EQ(SetEMClockCompensation(0), ST_ERROR);  // the gate is closed
  SetConfigKey("System", "Debug", "1");
  ASSERT_EQ(SetEMClockCompensation(1), ST_SUCCESS);
  // Asking for compensation on must leave select 1 as it was before the gate opened; only
  // switching it off writes to selects 1 and 2.
  EXPECT_EQ(converter(1), before1);
  ASSERT_EQ(SetEMClockCompensation(0), ST_SUCCESS);
  EXPECT_EQ(converter(1), (std::pair{true, std::array<std::uint8_t, 2>{0x2F, 0xFF}}));
  EXPECT_EQ(converter(2), (std::pair{true, std::array<std::uint8_t, 2>{0x20, 0x00}}));

  // The same query that a head without the sequencer answers with ST_NOT_AVAILABLE succeeds here.
  int32_t internal = -1;
  EXPECT_EQ(IsInternalMechanicalShutter(&internal), ST_SUCCESS);
}

}  // namespace
}  // namespace tarvo::test
