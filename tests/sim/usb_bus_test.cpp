// Counting, opening and identifying the cameras on the simulated USB bus.
#include <gtest/gtest.h>

#include <cstdlib>

#include "sim/usb_fixture.h"
#include "sim_control.h"

namespace tarvo::simtest::usb {
namespace {

using UsbBusTest = UsbCameraTest;

TEST_F(UsbBusTest, CamerasArriveInOrderWithoutFirmwareUnderTheirOddProductIds) {
  Attach("usb-spectro,usb-em");
  int32_t count = -1;
  EXPECT_EQ(_mobRigGetNumberUSBdevices(&count), 2);
  EXPECT_EQ(count, 2);

  const int32_t spectro = Open(0);
  const int32_t em = Open(1);
  EXPECT_EQ(ProductId(spectro), 1);
  EXPECT_EQ(ProductId(em), 5);
  int32_t pipes = -1;
  EXPECT_EQ(_mobRigGetPipeInfo(spectro, &pipes), kSuccess);
  EXPECT_EQ(pipes, 0);
  int32_t packet = 0;
  EXPECT_EQ(_mobRigGetMaxPacketSize(spectro, &packet), 512);
  EXPECT_EQ(packet, 512);

  int32_t beyond = 7;
  EXPECT_EQ(_mobRigOpenUSBDevice(2, &beyond), kNotThere);
  EXPECT_EQ(beyond, -1);
}

TEST_F(UsbBusTest, ClosingASecondHandleLeavesTheCameraInUse) {
  Attach("usb-spectro");
  const int32_t in_use = Open(0);
  int32_t counting = -1;
  ASSERT_EQ(_mobRigOpenUSBDevice(0, &counting), kSuccess);
  EXPECT_NE(counting, in_use);
  EXPECT_EQ(_mobRigCloseUSBDevice(counting), kSuccess);

  EXPECT_EQ(ProductId(in_use), 1);
  int32_t id = 0;
  EXPECT_EQ(_mobRigProductID(counting, &id), kNotThere);
  EXPECT_EQ(_mobRigCloseUSBDevice(counting), kNotThere);
}

TEST_F(UsbBusTest, AttachRefusesOtherProfilesAndReplacingCamerasEndsTheirHandles) {
  Attach("usb-em");
  const int32_t handle = Open(0);
  EXPECT_EQ(tarvo_sim_usb_attach("usb-em,pci-classic"), 0);
  EXPECT_EQ(ProductId(handle), 5);

  ASSERT_EQ(tarvo_sim_usb_attach(""), 1);
  EXPECT_EQ(_mobRigGetNumberUSBdevices(nullptr), 0);
  int32_t id = 0;
  EXPECT_EQ(_mobRigProductID(handle, &id), kNotThere);
}

TEST_F(UsbBusTest, UnpluggedCameraFailsEveryCallUntilItIsBack) {
  Attach("usb-spectro");
  const int32_t handle = Open(0);
  ASSERT_EQ(tarvo_sim_usb_set_fault(0, TARVO_SIM_USB_FAULT_UNPLUGGED, 1), 1);

  int32_t value = 0;
  uint8_t byte = 0;
  std::vector<uint8_t> version(4);
  EXPECT_EQ(_mobRigProductID(handle, &value), kNotThere);
  EXPECT_EQ(_mobRigGetPipeInfo(handle, &value), kNotThere);
  EXPECT_EQ(_mobRigGetMaxPacketSize(handle, &value), 0);
  EXPECT_EQ(_mobRigResetFX2(handle, 1), kNotThere);
  EXPECT_EQ(_mobRigDownload(handle, 0, &byte, 1), kNotThere);
  EXPECT_EQ(_mobRigBulkTransferIn(handle, &byte, 1), kNotThere);
  EXPECT_EQ(Request(handle, true, kFirmwareVersion, 0, 0, version), kNotThere);
  EXPECT_EQ(_mobRigRefreshUSB(handle), kNotThere);
  EXPECT_EQ(_mobRigOpenUSBDevice(0, &value), kNotThere);

  ASSERT_EQ(tarvo_sim_usb_set_fault(0, TARVO_SIM_USB_FAULT_UNPLUGGED, 0), 1);
  EXPECT_EQ(ProductId(handle), 1);
}

TEST_F(UsbBusTest, FullSpeedPortGivesSmallPacketsAndTheDriverVersionCanChange) {
  Attach("usb-spectro");
  const int32_t handle = Open(0);
  ASSERT_EQ(tarvo_sim_usb_set_fault(0, TARVO_SIM_USB_FAULT_FULL_SPEED, 1), 1);
  EXPECT_EQ(_mobRigGetMaxPacketSize(handle, nullptr), 64);

  uint32_t version = 0;
  EXPECT_EQ(_mobRigGetDriverVersion(&version), kSuccess);
  EXPECT_EQ(version, (1u << 24) | (7u << 16) | 1400u);
  tarvo_sim_usb_set_driver_version((1u << 24) | (6u << 16) | 1318u);
  EXPECT_EQ(_mobRigGetDriverVersion(&version), kSuccess);
  EXPECT_EQ(version & 0xFFFF, 1318u);
  tarvo_sim_usb_set_driver_version((1u << 24) | (7u << 16) | 1400u);
}

// Runs as a test of its own (sim_usb_environment_test), in a process whose first
// call to either module finds TARVO_SIM_PROFILES set.
TEST(UsbEnvironment, EachModuleTakesItsNamesOfTheProfileListInOrder) {
  if (std::getenv("TARVO_SIM_PROFILES") == nullptr) GTEST_SKIP() << "needs TARVO_SIM_PROFILES";
  ASSERT_STREQ(std::getenv("TARVO_SIM_PROFILES"), "pci-classic,usb-em,usb-spectro");
  EXPECT_EQ(_mobRigGetNumberUSBdevices(nullptr), 2);
  int32_t em = -1;
  int32_t spectro = -1;
  ASSERT_EQ(_mobRigOpenUSBDevice(0, &em), kSuccess);
  ASSERT_EQ(_mobRigOpenUSBDevice(1, &spectro), kSuccess);
  int32_t id = 0;
  EXPECT_EQ(_mobRigProductID(em, &id), kSuccess);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(_mobRigProductID(spectro, &id), kSuccess);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(tarvo_sim_card_count(), 1);
  _mobRigCloseUSBDevice(em);
  _mobRigCloseUSBDevice(spectro);
}

}  // namespace
}  // namespace tarvo::simtest::usb
