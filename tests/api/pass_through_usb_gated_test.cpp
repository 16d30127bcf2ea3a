// The intensifier exports on the USB intensified head (usb-gated): the gain and
// gate mode reach its gate generator, and the read-backs come from its status
// device through the head record's calibration.
#include <gtest/gtest.h>

#include <array>

#include "api/library.h"
#include "api/usb_simulated_camera.h"
#include "settings/acq_data.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

// The status device's registers, as the head documents them.
constexpr std::uint8_t kMcpVoltageRegister = 0x42;
constexpr std::uint8_t kHighVoltageRegister = 0x43;

class PassThroughUsbGated : public UsbSimulatedCameras {
 protected:
  void SetUp() override {
    Attach({"usb-gated"});
    Select(0);
    ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  }
  static AcqData& Settings() { return *TheLibrary().Slot(0).settings; }
  static TarvoSimUsbGateState Gate() {
    TarvoSimUsbGateState state{};
    EXPECT_EQ(tarvo_sim_usb_gate_state(0, &state), 1);
    return state;
  }
};

TEST_F(PassThroughUsbGated, GainAndGateModeReachTheGateGenerator) {
  ASSERT_EQ(SetGain(77), ST_SUCCESS);
  EXPECT_EQ(Gate().gate_registers[0], 77);
  EXPECT_EQ(Settings().Gain, 77);

  ASSERT_EQ(SetGateMode(2), ST_SUCCESS);
  EXPECT_EQ(Settings().GateMode, 2);
  EXPECT_EQ(SetGateMode(9), ST_ARG1_INVALID);
  EXPECT_EQ(Settings().GateMode, 2);
}

TEST_F(PassThroughUsbGated, TheReadBacksComeFromTheStatusDevice) {
  ASSERT_EQ(tarvo_sim_usb_set_intensifier_status(0, kHighVoltageRegister, 200), 1);
  int32_t flag = -1;
  ASSERT_EQ(GetHVflag(&flag), ST_SUCCESS);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(tarvo_sim_usb_set_intensifier_status(0, kHighVoltageRegister, 128), 1);
  ASSERT_EQ(GetHVflag(&flag), ST_SUCCESS);
  EXPECT_EQ(flag, 0);

  // Raw 50 is 100 V and raw 250 900 V: raw 100 is 300 V.
  AcqData& s = Settings();
  s.MCPRawLow = 50;
  s.MCPRawHigh = 250;
  s.MCPVoltageLow = 100;
  s.MCPVoltageHigh = 900;
  ASSERT_EQ(tarvo_sim_usb_set_intensifier_status(0, kMcpVoltageRegister, 100), 1);
  int32_t volts = -1;
  ASSERT_EQ(GetMCPVoltage(&volts), ST_SUCCESS);
  EXPECT_EQ(volts, 300);
  s.MCPRawHigh = 50;
  EXPECT_EQ(GetMCPVoltage(&volts), ST_ERROR);
  EXPECT_EQ(volts, -1);
}

TEST_F(PassThroughUsbGated, TheMcpGainTableIsTheHeadRecords) {
  AcqData& s = Settings();
  for (std::size_t i = 0; i < 10; ++i) {
    s.IntensifierGainRaw[i] = static_cast<std::uint8_t>(200 + i);
    s.IntensifierGainValue[i] = 0.5f * static_cast<float>(i);
  }
  std::array<int32_t, 10> gains{};
  std::array<float, 10> electrons{};
  ASSERT_EQ(GetMCPGain(10, gains.data(), electrons.data()), ST_SUCCESS);
  EXPECT_EQ(gains[0], 200);
  EXPECT_EQ(gains[9], 209);
  EXPECT_EQ(electrons[9], 4.5f);
}

}  // namespace
}  // namespace tarvo::test
