// The intensified USB camera (usb-gated) set up by Initialize and
// PrepareAcquisition, as its simulated head received it: the delay
// generator's start-up code, the integrate-on-chip pulse train, and the
// status bits that GetCameraInformation adds.
#include <gtest/gtest.h>

#include <cstdint>

#include "api/usb_simulated_camera.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

class IntensifiedUsbHead : public UsbSimulatedCameras {
 protected:
  void SetUp() override {
    Attach({"usb-gated"});
    Select(0);
    ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  }

  TarvoSimUsbGateState Gate() {
    TarvoSimUsbGateState state{};
    EXPECT_EQ(tarvo_sim_usb_gate_state(0, &state), 1);
    return state;
  }

  TarvoSimUsbDdgLatch LastLatch() {
    const std::uint64_t count = Gate().latches;
    TarvoSimUsbDdgLatch latch{};
    EXPECT_GT(count, 0u);
    EXPECT_EQ(tarvo_sim_usb_ddg_latch(0, static_cast<std::uint32_t>(count - 1), &latch), 1);
    return latch;
  }
};

TEST_F(IntensifiedUsbHead, StartUpSetsUpTheGeneratorAndTheGate) {
  // Gate mode 5 with the internal trigger: the three times, then the start.
  const TarvoSimUsbGateState gate = Gate();
  EXPECT_EQ(gate.trigger, 3);
  EXPECT_EQ(gate.starts, 1u);
  // The gate mode of the block's first word, 0, clears registers 2 to 7.
  for (int reg = 2; reg <= 7; ++reg) EXPECT_EQ(gate.gate_registers[reg], 0) << reg;
}

// 0.1 s of exposure less the shutter's 20 ms closing time at 50000 Hz (200000
// Hz asked for) are 4000 pulses of 5 steps of 4 us; with the Colvane option
// 5000 Hz give 400 pulses of 50 steps.
TEST_F(IntensifiedUsbHead, PreparationProgramsThePulseTrainWithinItsLimits) {
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.1f), ST_SUCCESS);
  ASSERT_EQ(SetShutter(1, 0, 20, 0), ST_SUCCESS);
  ASSERT_EQ(SetDDGTimes(0.0, 0.0, 1000.0), ST_SUCCESS);
  ASSERT_EQ(SetDDGIOC(1), ST_SUCCESS);
  ASSERT_EQ(SetDDGIOCFrequency(200000.0), ST_SUCCESS);
  ASSERT_EQ(PrepareAcquisition(), ST_SUCCESS);
  EXPECT_EQ(Gate().ioc_period_register, 5u);
  EXPECT_EQ(Gate().ioc_pulse_register, 3999u);

  ASSERT_EQ(SetDDGColvane(1), ST_SUCCESS);
  ASSERT_EQ(PrepareAcquisition(), ST_IOC_FREQUENCY_TOO_HIGH);
  ASSERT_EQ(SetDDGIOCFrequency(5000.0), ST_SUCCESS);
  ASSERT_EQ(PrepareAcquisition(), ST_SUCCESS);
  EXPECT_EQ(Gate().ioc_period_register, 50u);
  EXPECT_EQ(Gate().ioc_pulse_register, 399u);
}

TEST_F(IntensifiedUsbHead, TheStatusReadingsInRangeAddTheirBits) {
  tarvo_sim_usb_set_intensifier_status(0, 0x40, 150);
  tarvo_sim_usb_set_intensifier_status(0, 0x41, 100);
  tarvo_sim_usb_set_intensifier_status(0, 0x42, 100);
  std::int32_t information = 0;
  EXPECT_EQ(GetCameraInformation(0, &information), ST_SUCCESS);
  EXPECT_EQ(information, 0x3F);
  tarvo_sim_usb_set_intensifier_status(0, 0x40, 161);
  EXPECT_EQ(GetCameraInformation(0, &information), ST_INTENSIFIER_STATUS_SET);
  EXPECT_EQ(information, 0x37);
}

}  // namespace
}  // namespace tarvo::test
