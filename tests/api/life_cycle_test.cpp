// A PCI camera's life: Initialize loads the controller program and the FPGA image
// into the simulated card, ShutDown takes it down, and a second Initialize works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "api/library.h"
#include "api/simulated_camera.h"
#include "settings/acq_data.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kLoadText = 1;
constexpr std::uint32_t kLoadData = 6;
constexpr std::uint32_t kLoadFpga = 26;
constexpr std::uint32_t kParameterBlock = 19;
constexpr std::uint32_t kRegisterEvents = 0x2222E8;

class LifeCycle : public SimulatedCamera {};

// Every load arrived whole with its checksum, and the card runs the program.
void ExpectBooted(const TarvoSimCardState& card) {
  EXPECT_EQ(card.program_running, 1);
  EXPECT_EQ(card.fpga_loaded, 1);
  EXPECT_GT(card.text_bytes, 0u);
}

void ExpectAllChecksumsGood() {
  for (std::uint32_t i = 0; i < tarvo_sim_command_count(0); ++i) {
    TarvoSimCommand command{};
    ASSERT_EQ(tarvo_sim_command(0, i, &command), 1);
    if (command.data_words > 0) {
      EXPECT_EQ(command.checksum_ok, 1) << "command " << command.words[0];
    }
  }
}

TEST_F(LifeCycle, InitializeLoadsProgramAndFpgaFromTheDirectory) {
  Attach("pci-classic");
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);

  TarvoSimCardState card = CardState();
  ExpectBooted(card);
  ExpectAllChecksumsGood();
  // The stand-in FPGA image is 28941 bytes, sent padded to whole words.
  EXPECT_EQ(card.fpga_bytes, 28944u);
  EXPECT_EQ(card.program_firmware & 0xFFFFu, 160u);
  // Frame geometry of pci-classic: 1024 x 256, eight dummy columns either side.
  EXPECT_EQ(card.parameter_block_set, 1);
  const std::int32_t expectedBlock[6] = {0, 256, 0, 8, 1024, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(card.parameter_block[i], expectedBlock[i]) << i;
  EXPECT_EQ(card.controller_mode_set, 1);
  EXPECT_EQ(card.controller_mode, 4u);

  int32_t id = -1;
  EXPECT_EQ(GetID(0, &id), ST_SUCCESS);
  EXPECT_EQ(id, 0);
}

TEST_F(LifeCycle, InitializeFallsBackToTheBuiltInArchive) {
  TarvoSimConfigOptions options = DefaultOptions();
  options.try_dir = 0;
  Attach("pci-classic", options);
  // With TryDir 0 the files on disk are not read at all: spoil them to show it.
  for (const char* name : {"vexa.cof", "vexa.rbf"}) {
    std::ofstream(ConfigFile(name), std::ios::binary | std::ios::trunc) << "garbage";
  }
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  ExpectBooted(CardState());
  ExpectAllChecksumsGood();
}

TEST_F(LifeCycle, TryDirWithTheFileAbsentFallsBackToTheArchive) {
  Attach("pci-classic");
  std::filesystem::remove(ConfigFile("vexa.cof"));
  std::filesystem::remove(ConfigFile("vexa.rbf"));
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  ExpectBooted(CardState());
}

TEST_F(LifeCycle, CardType1ComesUpThroughItsDoorbellAndLoadsNothing) {
  Attach("pci-classic");
  SetCardOptions([](TarvoSimCardOptions& o) { o.card_type = 1; });
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  EXPECT_EQ(CommandsWithCode(kLoadText), 0);
  EXPECT_EQ(CommandsWithCode(kLoadData), 0);
  EXPECT_EQ(CommandsWithCode(kLoadFpga), 0);
  EXPECT_EQ(CommandsWithCode(kParameterBlock), 1);
  char model[16] = {};
  ASSERT_EQ(GetControllerCardModel(model), ST_SUCCESS);
  EXPECT_STREQ(model, "KMX-23");
}

TEST_F(LifeCycle, ShutDownThenASecondInitialize) {
  Attach("pci-classic");
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  EXPECT_EQ(CardState().open, 0);
  int32_t id = 0;
  EXPECT_EQ(GetID(0, &id), ST_NOT_INITIALIZED);

  // The handle stays valid; the camera opens again.
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  EXPECT_EQ(CardState().open, 1);
  EXPECT_EQ(GetID(0, &id), ST_SUCCESS);
}

TEST_F(LifeCycle, InitializeOfAStartedCameraChangesNothing) {
  Attach("pci-classic");
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  std::uint32_t commands = tarvo_sim_command_count(0);
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  EXPECT_EQ(InitializeDevice(ConfigDir().c_str()), ST_SUCCESS);
  EXPECT_EQ(tarvo_sim_command_count(0), commands);
}

TEST_F(LifeCycle, OpeningAnOpenDeviceStartsNoSecondEventThread) {
  Attach("pci-classic");
  SelectCameraZero();
  ASSERT_EQ(InitializeDevice(ConfigDir().c_str()), ST_SUCCESS);
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  EXPECT_EQ(tarvo_sim_control_calls(0, kRegisterEvents), 1u);
}

TEST_F(LifeCycle, HighSpeedHardwareTakesItsOwnFpgaAndCardModel) {
  Attach("pci-classic");
  // Hardware number 2 (the low half of the first reply word) is 38.
  SetCardOptions([](TarvoSimCardOptions& o) { o.hardware_version[0] = (1u << 16) | 38u; });
  SetConfigKey("System", "Controller", "KMX-99");
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  EXPECT_EQ(CardState().fpga_variant, 40u);
  char model[16] = {};
  ASSERT_EQ(GetControllerCardModel(model), ST_SUCCESS);
  EXPECT_STREQ(model, "KMX-22");
}

struct ProgramVersionCase {
  std::uint32_t version;
  bool altPixelTime;
};

class ProgramVersion : public LifeCycle,
                       public ::testing::WithParamInterface<ProgramVersionCase> {};

TEST_P(ProgramVersion, SetsTheAlternativePixelTimeOnlyInItsRange) {
  TarvoSimConfigOptions options = DefaultOptions();
  options.program_version = GetParam().version;
  Attach("pci-classic", options);
  SelectCameraZero();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  const AcqData& acq = *TheLibrary().Slot(0).settings;
  EXPECT_EQ(acq.AltPixelTimeValid != 0, GetParam().altPixelTime);
  if (GetParam().altPixelTime) {
    EXPECT_FLOAT_EQ(acq.AltPixelTime, 1.0e-6f);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, ProgramVersion,
                         ::testing::Values(ProgramVersionCase{500, false},
                                           ProgramVersionCase{501, true},
                                           ProgramVersionCase{519, true},
                                           ProgramVersionCase{520, false}));

TEST_F(LifeCycle, OldDriverFailsANewControllerProgram) {
  TarvoSimConfigOptions options = DefaultOptions();
  options.program_version = 30;
  Attach("pci-classic", options);
  SetCardOptions([](TarvoSimCardOptions& o) { o.driver_version = 0x3FF; });
  SelectCameraZero();
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_MEMORY_ERROR);

  options.program_version = 29;
  Attach("pci-classic", options);
  SetCardOptions([](TarvoSimCardOptions& o) { o.driver_version = 0x3FF; });
  SelectCameraZero();
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
}

// A start-up that fails leaves the camera opened: controller functions answer
// 20013, nothing runs, and Initialize may be tried again.
TEST_F(LifeCycle, FailedStartUpLeavesTheCameraOpened) {
  Attach("pci-classic");
  SetConfigKey("Classic1024", "CodeFile", "absent.cof");
  SelectCameraZero();
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_LOAD_FAILED);
  EXPECT_EQ(CommandsWithCode(kLoadText), 0);
  int32_t values[6] = {};
  EXPECT_EQ(
      GetHardwareVersion(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]),
      ST_HARDWARE_ERROR);

  SetConfigKey("Classic1024", "CodeFile", "vexa.cof");
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
}

struct BrokenConfigCase {
  const char* section;
  const char* key;
  const char* value;
};

class BrokenGeometry : public LifeCycle, public ::testing::WithParamInterface<BrokenConfigCase> {};

// A sensor without pixels or a slow-speed factor below 1 would divide by zero later.
TEST_P(BrokenGeometry, FailsTheStartUpWithLoadFailed) {
  Attach("pci-classic");
  SetConfigKey(GetParam().section, GetParam().key, GetParam().value);
  SelectCameraZero();
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_LOAD_FAILED);
  EXPECT_EQ(CommandsWithCode(kParameterBlock), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, BrokenGeometry,
                         ::testing::Values(BrokenConfigCase{"Classic1024", "Format", "0x256"},
                                           BrokenConfigCase{"Classic1024", "Format", "1024x0"},
                                           BrokenConfigCase{"Classic1024",
                                                            "SlowVerticalSpeedFactor", "0"}));

TEST_F(LifeCycle, ACutControllerProgramSendsNothing) {
  Attach("pci-classic");
  std::filesystem::resize_file(ConfigFile("vexa.cof"), 100);
  SelectCameraZero();
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_LOAD_FAILED);
  EXPECT_EQ(CommandsWithCode(kLoadText), 0);
  EXPECT_EQ(CommandsWithCode(kLoadData), 0);
}

TEST_F(LifeCycle, ACorruptedWordIsRefusedByTheCard) {
  Attach("pci-classic");
  ASSERT_EQ(tarvo_sim_corrupt_data_word(0, kLoadText, 3), 1);
  SelectCameraZero();
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_LOAD_FAILED);
  EXPECT_EQ(CardState().program_running, 0);
  EXPECT_EQ(CommandsWithCode(kLoadFpga), 0);
}

TEST_F(LifeCycle, ACardThatTakesNoCommandTimesOut) {
  Attach("pci-classic");
  ASSERT_EQ(tarvo_sim_set_fault(0, TARVO_SIM_FAULT_STUCK_MAILBOX, 1), 1);
  SelectCameraZero();
  EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_HARDWARE_ERROR);
  EXPECT_GE(CardState().reset_pulses, 1u);
}

// The head section's reset compensation reaches the timing model when the
// camera is opened: an intensified head's cycles are its frame time lengthened,
// in whole wait units, until they pass the frame time by the compensation. So
// 200 ms in place of 5 ms lengthens each cycle by 195 ms, give or take a unit.
TEST_F(LifeCycle, TheHeadsResetCompensationLengthensAnIntensifiedHeadsCycles) {
  Attach("pci-gated");
  ASSERT_EQ(tarvo_sim_write_config("pci-gated", ConfigDir().c_str(), nullptr), 1);
  SetConfigKey("Gated1024", "Pryzm", "1");
  SelectCameraZero();
  struct Cycles {
    float exposure = 0.0f, accumulate = 0.0f, kinetic = 0.0f;
  };
  auto cyclesWith = [&](const char* milliseconds) {
    SetConfigKey("Gated1024", "IOCResetCompensationTimeMS", milliseconds);
    Cycles c;
    EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    EXPECT_EQ(GetAcquisitionTimings(&c.exposure, &c.accumulate, &c.kinetic), ST_SUCCESS);
    EXPECT_EQ(ShutDown(), ST_SUCCESS);
    return c;
  };
  const Cycles brief = cyclesWith("5");
  const Cycles longer = cyclesWith("200");
  // The wait unit is about one row's read-out: 1040 pixels at 16 us, 17 ms.
  constexpr float kWaitUnit = 0.02f;
  EXPECT_EQ(longer.exposure, brief.exposure);
  EXPECT_NEAR(longer.accumulate - brief.accumulate, 0.195f, kWaitUnit);
  EXPECT_NEAR(longer.kinetic - brief.kinetic, 0.195f, kWaitUnit);
}

}  // namespace
}  // namespace tarvo::test
