// The usb-gated camera on the simulated USB bus: it arrives as camera type 9,
// runs its own firmware as type 10 with a head record image of 16 blocks, and
// its intensified head answers through the firmware's I2C requests as the
// library reaches it; the control functions report what the intensifier holds.
#include <gtest/gtest.h>

#include <vector>

#include "sim/usb_fixture.h"

namespace tarvo::simtest::usb {
namespace {

constexpr uint8_t kGate = 0x2B;
constexpr uint8_t kStatus = 0x48;

class GatedUsbTest : public UsbCameraTest {
 protected:
  void SetUp() override {
    UsbCameraTest::SetUp();
    Attach("usb-gated,usb-spectro");
    handle_ = Open(0);
  }

  // One register written through the firmware, as the library's byte write does.
  void WriteByte(uint8_t device, uint8_t reg, uint8_t value) {
    ASSERT_TRUE(WriteRegister(handle_, device, reg, value)) << int{device} << " " << int{reg};
  }

  int32_t handle_ = -1;
};

TEST_F(GatedUsbTest, ArrivesAsTypeNineAndRunsItsOwnFirmwareAsTypeTen) {
  EXPECT_EQ(ProductId(handle_), 9);
  BootProfile(handle_, "usb-gated", "pryzm.hex");
  EXPECT_EQ(ProductId(handle_), 10);
  TarvoSimUsbCameraState state{};
  ASSERT_EQ(tarvo_sim_usb_camera_state(0, &state), 1);
  EXPECT_EQ(state.eeprom_bytes, 16u * 255u);
}

TEST_F(GatedUsbTest, TheIntensifierAnswersThroughTheFirmwareAndReportsWhatItHolds) {
  BootProfile(handle_, "usb-gated", "pryzm.hex");
  WriteByte(kGate, 0, 125);                                                          // gain
  for (uint8_t reg = 2; reg <= 7; ++reg) WriteByte(kGate, reg, reg == 3 ? 255 : 0);  // mode 5
  std::vector<uint8_t> byte(1);
  ASSERT_EQ(Request(handle_, true, kI2C, 0x40, kStatus, byte), kSuccess);
  EXPECT_EQ(byte[0], 150);
  ASSERT_EQ(tarvo_sim_usb_set_intensifier_status(0, 0x42, 77), 1);
  ASSERT_EQ(Request(handle_, true, kI2C, 0x42, kStatus, byte), kSuccess);
  EXPECT_EQ(byte[0], 77);
  EXPECT_EQ(tarvo_sim_usb_set_intensifier_status(0, 0x44, 1), 0);

  // The delay generator: delay 1000 ps and width 2000 ps, as 40 and 120 steps.
  for (auto [code, value] : {std::pair<uint8_t, uint8_t>{0x10, 40}, {0x11, 120}}) {
    WriteByte(kHeadLogic, 1, code);
    WriteByte(kHeadLogic, 2, value);
    for (uint8_t reg = 3; reg <= 7; ++reg) WriteByte(kHeadLogic, reg, 0);
  }
  WriteByte(kHeadLogic, 1, 0x04);
  WriteByte(kHeadLogic, 7, 0);

  TarvoSimUsbGateState gate{};
  ASSERT_EQ(tarvo_sim_usb_gate_state(0, &gate), 1);
  EXPECT_EQ(gate.gate_registers[0], 125);
  EXPECT_EQ(gate.gate_registers[3], 255);
  EXPECT_EQ(gate.status_readings[2], 77);
  EXPECT_EQ(gate.delay, 40u);
  EXPECT_EQ(gate.end, 120u);
  EXPECT_EQ(gate.starts, 1u);
  EXPECT_EQ(gate.latches, 3u);
  EXPECT_EQ(gate.pulse_start_ps, 1'234'500u);
  EXPECT_EQ(gate.pulse_length_ps, 2'000u);
  TarvoSimUsbDdgLatch latch{};
  ASSERT_EQ(tarvo_sim_usb_ddg_latch(0, 1, &latch), 1);
  EXPECT_EQ(latch.code, 0x11u);
  EXPECT_EQ(latch.value, 120u);
  EXPECT_EQ(tarvo_sim_usb_ddg_latch(0, 3, &latch), 0);

  // The other camera has no intensifier: its bus does not answer 0x2B.
  const int32_t spectro = Open(1);
  BootProfile(spectro, "usb-spectro", "usbcam.hex");
  EXPECT_FALSE(WriteRegister(spectro, kGate, 0, 1));
  EXPECT_EQ(tarvo_sim_usb_gate_state(1, &gate), 0);
}

}  // namespace
}  // namespace tarvo::simtest::usb
