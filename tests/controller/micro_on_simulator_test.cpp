// The controller object over the library's own PCI card device, against the
// simulated card behind the driver's channel: the whole path as it runs on
// hardware.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "controller/micro.h"
#include "sim_control.h"
#include "support/fake_clock.h"

namespace tarvo::test {
namespace {

// Sets no MakeDevice in MicroSetup, so the controller builds its own device. The simulated card is
// attached and its configuration files written before the Micro is made, because the Micro is
// given the detector.ini from that directory.
class MicroOnSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    dir_ =
        std::filesystem::temp_directory_path() / ("tarvo-controller-sim-" + std::to_string(seed()));
    ASSERT_EQ(tarvo_sim_attach("pci-classic"), 1);
    ASSERT_EQ(tarvo_sim_write_config("pci-classic", dir_.string().c_str(), nullptr), 1);
    MicroSetup setup;
    setup.IniPath = Path("detector.ini");
    setup.Records = &records_;
    micro_ = std::make_unique<Micro>(std::move(setup));
    ASSERT_EQ(micro_->OpenDriver(0), ST_SUCCESS);
  }

  void TearDown() override {
    // The controller closes its device while the simulated card is still attached, and the
    // directory goes last.
    micro_.reset();
    tarvo_sim_attach("");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  TarvoSimCardState CardState() const {
    // Zeroed first, so the fields have defined values whatever the call fills in.
    TarvoSimCardState state{};
    tarvo_sim_card_state(0, &state);
    return state;
  }

  ScopedFakeClock clock_;
  std::filesystem::path dir_;
  CameraRecords records_;
  std::unique_ptr<Micro> micro_;
};

TEST_F(MicroOnSimulator, BootsTheCardAndReadsItsVersions) {
  EXPECT_EQ(micro_->LoadControllerProgram(Path("vexa.cof")), ST_SUCCESS);
  EXPECT_EQ(micro_->GetHardwareVersion().Numbers, (std::array<std::uint16_t, 4>{1, 2, 0, 0}));
  EXPECT_EQ(micro_->LoadFpgaImage(Path("vexa.rbf")), ST_SUCCESS);
  EXPECT_EQ(micro_->GetFirmwareVersion().ProgramVersion, 160);
  // The low 16 bits hold the build: 0x0411 is 4 x 256 + 17 = 1041.
  EXPECT_EQ(micro_->GetDriverVersion(), 0x03020411u);  // driver build 1041
  // The size is a double in bytes, 50331648 here; whole numbers of this size are exact in a
  // double, so comparing with == holds.
  EXPECT_EQ(micro_->ReadDmaSizeFromRegistry(), 48.0 * 1024 * 1024);

  const TarvoSimCardState state = CardState();
  EXPECT_EQ(state.program_running, 1);
  EXPECT_EQ(state.fpga_loaded, 1);
}

TEST_F(MicroOnSimulator, CoolerRampAndFrameGeometryReachTheCard) {
  ASSERT_EQ(micro_->LoadControllerProgram(Path("vexa.cof")), ST_SUCCESS);
  // The range has to be set before the ramp, since the idle code is scaled to it: (20 - -20) x 255
  // / 100 = 102. The ramp word is 20000000 / 10 = 2000000.
  micro_->SetTemperatureRange(20, -80);
  micro_->SetCoolerRamp(10, -20);
  EXPECT_EQ(micro_->SendParameterBlock({0, 256, 0, 0, 1024, 0}), ST_SUCCESS);

  const TarvoSimCardState state = CardState();
  EXPECT_EQ(state.cooler_ramp[0], 2000000u);
  EXPECT_EQ(state.cooler_ramp[1], 102u);
  EXPECT_EQ(state.parameter_block_set, 1);
  EXPECT_EQ(state.parameter_block[1], 256);
  EXPECT_EQ(state.parameter_block[4], 1024);
}

TEST_F(MicroOnSimulator, StuckMailboxAnswersHardwareErrorAfterOneResetPulse) {
  // Counted after OpenDriver has run, so only pulses caused by the stuck mailbox enter the
  // difference below.
  const std::uint32_t pulsesBefore = CardState().reset_pulses;
  tarvo_sim_set_fault(0, TARVO_SIM_FAULT_STUCK_MAILBOX, 1);
  HostWords reply{};
  EXPECT_EQ(micro_->SendHostCommand({2, 0, 0, 0}, reply), ST_HARDWARE_ERROR);
  EXPECT_EQ(CardState().reset_pulses - pulsesBefore, 1u);
}

}  // namespace
}  // namespace tarvo::test
