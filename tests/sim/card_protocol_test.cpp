// The card's side of the host-command exchange on a card of type 0.
#include <gtest/gtest.h>

#include <memory>

#include "sim/sim_test_driver.h"
#include "sim_control.h"

namespace tarvo::simtest {
namespace {

constexpr std::uint32_t kProgramVersion = 123;
// Comes back in the upper half of the version word, above kProgramVersion: 5 << 16 | 123 is
// 327803.
constexpr std::uint32_t kStandinEprom = 5;
// Six words, so command 19 announces them as 24 bytes and the card records 6 data words.
const std::vector<std::uint32_t> kGeometry = {0, 256, 0, 8, 1024, 8};

class CardProtocol : public ::testing::Test {
 protected:
  // The order matters: the card is attached before the driver opens card 0, and the configuration
  // is written before vexa.cof is read from the same directory. A failed ASSERT here keeps the
  // test body from running, so the tests can use driver_ without checking it.
  void SetUp() override {
    ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
    TarvoSimConfigOptions options;
    tarvo_sim_default_config_options(&options);
    options.program_version = kProgramVersion;
    ASSERT_EQ(tarvo_sim_write_config("pci-classic", dir_.path().c_str(), &options), 1);
    program_ = ReadSections(ReadFile(dir_.path() / "vexa.cof"));
    driver_ = std::make_unique<Driver>(0);
    ASSERT_TRUE(driver_->is_open());
  }

  TarvoSimCardState State() {
    // Zeroed first, so a field that the call does not fill reads as 0 and not as garbage.
    TarvoSimCardState state{};
    tarvo_sim_card_state(0, &state);
    return state;
  }

  // A first reply, or a marker that there was none.
  Reply First(const std::vector<Reply>& replies) {
    // Calling front() on an empty vector is undefined. The marker's first word matches no reply
    // expected in these tests, so a missing reply shows up as a failed comparison.
    return replies.empty() ? Reply{0xDEADBEEF, 0, 0} : replies.front();
  }

  // Members are destroyed in reverse order, so the driver goes before the directory.
  TempDir dir_;
  Sections program_;
  std::unique_ptr<Driver> driver_;
};

TEST_F(CardProtocol, BootMonitorRefusesProgramCommandsUntilTheProgramRuns) {
  // A refusal echoes the bare command code with an error number in the second word; an acceptance
  // has kAccepted set in the first word.
  EXPECT_EQ(First(driver_->Exchange({19, 24, 0, 0}, kGeometry)), (Reply{19, 20013, 0}));
  EXPECT_EQ(First(driver_->Exchange({17, 0, 0, 0})), (Reply{17, 20013, 0}));
  // The version commands answer before: no program version yet.
  EXPECT_EQ(First(driver_->Exchange({3, 0, 0, 0})), (Reply{3 | kAccepted, 0, 0}));
  EXPECT_EQ(First(driver_->Exchange({2, 0, 0, 0})), (Reply{2 | kAccepted, 0x00010002, 0}));

  // The load gives one reply for the text (command 1) and one for the data (command 6).
  std::vector<Reply> load = LoadProgram(*driver_, program_);
  ASSERT_EQ(load.size(), 2u);
  EXPECT_EQ(load[0][0], 1 | kAccepted);
  EXPECT_EQ(load[1][0], 6 | kAccepted);
  EXPECT_EQ(First(driver_->Exchange({3, 0, 0, 0}))[1], kStandinEprom << 16 | kProgramVersion);

  EXPECT_EQ(First(driver_->Exchange({19, 24, 0, 0}, kGeometry)), (Reply{19 | kAccepted, 0, 0}));
  EXPECT_EQ(First(driver_->Exchange({24, 4, 0, 0}))[0], 24 | kAccepted);
  TarvoSimCardState state = State();
  EXPECT_EQ(state.program_running, 1);
  EXPECT_EQ(state.text_bytes, program_.text.size());
  EXPECT_EQ(state.data_bytes, program_.data.size());
  ASSERT_EQ(state.parameter_block_set, 1);
  EXPECT_EQ(std::vector<std::uint32_t>(state.parameter_block, state.parameter_block + 6),
            kGeometry);
  // The 4 is the first argument of command 24 above.
  EXPECT_EQ(state.controller_mode, 4u);

  // Every command was recorded as the card took it.
  TarvoSimCommand first{};
  // Index 0 is the oldest command, here the 19 that the boot monitor refused, so refused commands
  // are recorded with their data too.
  ASSERT_EQ(tarvo_sim_command(0, 0, &first), 1);
  EXPECT_EQ(first.words[0], 19u);
  EXPECT_EQ(first.data_words, 6u);
  // Four commands before the load, two for the load itself and three after it.
  EXPECT_EQ(tarvo_sim_command_count(0), 9u);
}

TEST_F(CardProtocol, DamagedDataBlocksAreRefused) {
  struct Case {
    const char* what;
    std::uint32_t code;
    bool with_program;
    std::uint32_t corrupt_word;  // 0: send a wrong checksum instead
    Reply reply;
  };
  // The replies differ in form: the FPGA command is accepted and reports the failure as 1 in its
  // second word, while the others drop kAccepted and give an error number. The parameter block
  // needs a running program, or it would be refused with 20013 before its checksum counted.
  const Case cases[] = {
      {"text, wrong checksum", 1, false, 0, {1, 20006, 0}},
      {"text, word damaged on the way", 1, false, 3, {1, 20006, 0}},
      {"data, wrong checksum", 6, false, 0, {6, 20006, 0}},
      {"FPGA image, wrong checksum", 26, false, 0, {26 | kAccepted, 1, 0}},
      {"parameter block, wrong checksum", 19, true, 0, {19, 20018, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one card and one driver, so the card is reset before each.
    tarvo_sim_reset();
    if (c.with_program) {
      ASSERT_EQ(LoadProgram(*driver_, program_).size(), 2u);
    }
    // Program text also stands in as the payload for the data and FPGA commands, because these
    // cases turn on the checksum and not on the content.
    std::vector<std::uint32_t> data = c.code == 19 ? kGeometry : StoredWords(program_.text);
    auto bytes = static_cast<std::uint32_t>(4 * data.size());
    std::optional<std::uint32_t> checksum;
    // Two ways to a mismatch: either a word is changed on its way to the card while checksum stays
    // empty and Exchange is given no override, or the data arrives whole with a sum that is one
    // too high.
    if (c.corrupt_word != 0) {
      tarvo_sim_corrupt_data_word(0, c.code, c.corrupt_word);
    } else {
      checksum = Checksum(data) + 1;
    }
    EXPECT_EQ(First(driver_->Exchange({c.code, bytes, 0, 0}, data, checksum)), c.reply);
    EXPECT_EQ(driver_->MailboxStatus(), 0u);  // nothing left over for the next command
  }
}

TEST_F(CardProtocol, ProgramSentInTheWrongByteOrderNeverRuns) {
  std::vector<Reply> load = LoadProgram(*driver_, program_, /*reverse=*/false);
  ASSERT_EQ(load.size(), 2u);
  EXPECT_EQ(load[0][0], 1 | kAccepted);  // its checksum is right: the words arrived whole
  EXPECT_EQ(First(driver_->Exchange({3, 0, 0, 0}))[1], 0u);
  // The same refusal as before any load: accepted blocks alone do not make the program run.
  EXPECT_EQ(First(driver_->Exchange({24, 4, 0, 0})), (Reply{24, 20013, 0}));
  EXPECT_EQ(State().program_running, 0);
}

TEST_F(CardProtocol, FpgaImageIsCheckedBeyondItsChecksum) {
  std::vector<std::uint8_t> image = ReadFile(dir_.path() / "vexa40.rbf");
  // 30001 bytes are 7500 words and one byte over, so StoredWords gives 7501 words, or 30004 bytes.
  // The card counts the padding in fpga_bytes.
  ASSERT_EQ(image.size(), 30001u);
  std::vector<std::uint32_t> words = StoredWords(image);  // padded to 30004 bytes
  EXPECT_EQ(First(driver_->Exchange({26, 30004, 0, 0}, words)), (Reply{26 | kAccepted, 0, 0}));
  TarvoSimCardState state = State();
  EXPECT_EQ(state.fpga_loaded, 1);
  EXPECT_EQ(state.fpga_variant, 40u);
  EXPECT_EQ(state.fpga_bytes, 30004u);

  // A damaged byte with a checksum that matches the damage: the card refuses it.
  image[1000] ^= 0x10;
  // The words are built again after the flip, so the checksum is taken over the damaged image and
  // only a check of the content can refuse it.
  words = StoredWords(image);
  EXPECT_EQ(First(driver_->Exchange({26, 30004, 0, 0}, words)), (Reply{26 | kAccepted, 1, 0}));
  // The good image had set this to 1, so a refused download also ends the loaded state.
  EXPECT_EQ(State().fpga_loaded, 0);
}

TEST_F(CardProtocol, I2CBusWithoutChipsAcknowledgesNothing) {
  ASSERT_EQ(LoadProgram(*driver_, program_).size(), 2u);
  EXPECT_EQ(First(driver_->Exchange({27, 0x50, 1, 7})), (Reply{27, 20081, 0}));
  EXPECT_EQ(First(driver_->Exchange({28, 0x50, 1, 0})), (Reply{28, 20081, 0}));

  // A burst write takes its bytes, one to a word, then answers a second time.
  std::vector<Reply> burst =
      driver_->Exchange({29, 0x50, 3, 0}, std::vector<std::uint32_t>{1, 2, 3});
  // The first reply accepts the command, the second gives the outcome on the bus. The single-byte
  // commands above report the same failure in their only reply.
  ASSERT_EQ(burst.size(), 2u);
  EXPECT_EQ(burst[0][0], 29 | kAccepted);
  EXPECT_EQ(burst[1], (Reply{29, 20081, 0}));

  // A refused burst read sends no bytes after its reply.
  EXPECT_EQ(driver_->Exchange({30, 0x50, 3, 0}, {}, {}, 5), (std::vector<Reply>{{30, 20081, 0}}));
  EXPECT_EQ(driver_->MailboxStatus(), 0u);
}

TEST_F(CardProtocol, ResetPulseFreesAStuckCardAndKeepsItsProgram) {
  ASSERT_EQ(LoadProgram(*driver_, program_).size(), 2u);
  // The fault stays on through the pulse below. The pulse empties the mailbox but does not lift
  // the fault, which is switched off before the next exchange.
  tarvo_sim_set_fault(0, TARVO_SIM_FAULT_STUCK_MAILBOX, 1);
  EXPECT_TRUE(driver_->Exchange({3, 0, 0, 0}).empty());
  EXPECT_EQ(driver_->MailboxStatus(), 0x0000FFFFu);  // all four outgoing still full

  // The host's recovery: raise the pulse lines of the control register, lower them.
  std::uint32_t control = driver_->ReadRegister(kControl).value();
  // Sets bits 25 to 27; the next write clears the same three and leaves the rest as they were
  // read.
  ASSERT_TRUE(driver_->WriteRegister(kControl, control | 0x0E000000));
  ASSERT_TRUE(driver_->WriteRegister(kControl, control & 0xF1FFFFFF));
  EXPECT_EQ(driver_->MailboxStatus(), 0u);
  EXPECT_EQ(State().reset_pulses, 1u);

  tarvo_sim_set_fault(0, TARVO_SIM_FAULT_STUCK_MAILBOX, 0);
  // The version is still reported without a new load, which shows that the program survived the
  // pulse.
  EXPECT_EQ(First(driver_->Exchange({3, 0, 0, 0}))[1], kStandinEprom << 16 | kProgramVersion);

  // A full card reset also restarts the processor: the program is gone.
  ASSERT_TRUE(driver_->WriteRegister(kControl, control | 0x0F000000));
  ASSERT_TRUE(driver_->WriteRegister(kControl, control & 0xF0FFFBFF));
  EXPECT_EQ(State().card_resets, 1u);
  EXPECT_EQ(First(driver_->Exchange({3, 0, 0, 0}))[1], 0u);
}

TEST_F(CardProtocol, KeepsTheShutterPortsAndOtherSingleSettings) {
  ASSERT_EQ(LoadProgram(*driver_, program_).size(), 2u);
  ASSERT_EQ(tarvo_sim_set_aux_input(0, 3, 1), 1);
  // There is no input 17, so the simulator returns 0; command 12 refuses output 17 in the same way
  // below.
  EXPECT_EQ(tarvo_sim_set_aux_input(0, 17, 1), 0);
  EXPECT_EQ(First(driver_->Exchange({22, 13, 31, 30})), (Reply{22 | kAccepted, 0, 0}));
  EXPECT_EQ(First(driver_->Exchange({12, 8, 5, 0})), (Reply{12 | kAccepted, 0, 0}));
  EXPECT_EQ(First(driver_->Exchange({11, 3, 0, 0})), (Reply{11 | kAccepted, 1, 0}));
  // Output 8 was just set to 5, yet input 8 reads 0.
  EXPECT_EQ(First(driver_->Exchange({11, 8, 0, 0})),
            (Reply{11 | kAccepted, 0, 0}));  // inputs apart
  EXPECT_EQ(First(driver_->Exchange({12, 17, 1, 0})), (Reply{12, 20013, 0}));
  EXPECT_EQ(First(driver_->Exchange({36, 1, 0, 0}))[0], 36 | kAccepted);
  EXPECT_EQ(First(driver_->Exchange({37, 1, 7, 0}))[0], 37 | kAccepted);
  EXPECT_EQ(First(driver_->Exchange({23, 0, 0, 0}))[0], 23 | kAccepted);
  TarvoSimCardState state = State();
  EXPECT_EQ(std::vector<std::uint32_t>(state.shutter, state.shutter + 3),
            (std::vector<std::uint32_t>{13, 31, 30}));
  // The commands count outputs from 1 and the state array from 0, so output 8 is at index 7.
  EXPECT_EQ(state.aux_outputs[7], 5u);
  EXPECT_EQ(state.baseline_clamp, 1u);
  EXPECT_EQ(state.pci_mode[0], 1u);
  EXPECT_EQ(state.pci_mode[1], 7u);
}

TEST_F(CardProtocol, SilentCardTakesCommandsButNeverAnswers) {
  tarvo_sim_set_fault(0, TARVO_SIM_FAULT_SILENT, 1);
  EXPECT_TRUE(driver_->Exchange({2, 0, 0, 0}).empty());
  // An empty mailbox shows that the card took the words, unlike the stuck card, which leaves
  // 0x0000FFFF.
  EXPECT_EQ(driver_->MailboxStatus(), 0u);
  TarvoSimCommand command{};
  ASSERT_EQ(tarvo_sim_command(0, 0, &command), 1);
  EXPECT_EQ(command.words[0], 2u);
  // The command is recorded even though no reply follows, and this flag tells the two apart.
  EXPECT_EQ(command.answered, 0);
}

}  // namespace
}  // namespace tarvo::simtest
