// The cameras' firmware download: the FX2 runs what its profile ships and comes
// back under its even product ID; it runs nothing else.
#include <gtest/gtest.h>

#include "sim/usb_fixture.h"

namespace tarvo::simtest::usb {
namespace {

using UsbFirmwareTest = UsbCameraTest;

int32_t Pipes(int32_t handle) {
  int32_t pipes = -1;
  EXPECT_EQ(_mobRigGetPipeInfo(handle, &pipes), kSuccess);
  return pipes;
}

TEST_F(UsbFirmwareTest, ShippedFirmwareRunsAndTheCameraComesBackUnderItsEvenId) {
  Attach("usb-spectro");
  const int32_t handle = Open(0);
  const std::vector<HexSegment> firmware = Firmware("usb-spectro", "usbcam.hex");
  // Internal RAM only, more than one host segment of 4096 bytes.
  ASSERT_EQ(firmware.size(), 1u);
  EXPECT_EQ(firmware[0].address, 0u);
  EXPECT_GT(firmware[0].bytes.size(), 4096u);
  EXPECT_LE(firmware[0].bytes.size(), 0x2000u);

  Boot(handle, firmware);
  EXPECT_EQ(ProductId(handle), 4);
  EXPECT_GT(Pipes(handle), 0);
  std::vector<uint8_t> version(4, 0xFF);
  uint32_t transferred = 0;
  EXPECT_EQ(Request(handle, true, kFirmwareVersion, 0, 0, version, &transferred), kSuccess);
  EXPECT_EQ(transferred, 4u);
  EXPECT_EQ(version, (std::vector<uint8_t>{2, 5, 7, 0}));

  // Held again, the firmware stops.
  ASSERT_EQ(_mobRigResetFX2(handle, 1), kSuccess);
  EXPECT_EQ(ProductId(handle), 1);
  EXPECT_EQ(Pipes(handle), 0);
}

TEST_F(UsbFirmwareTest, ForeignFirmwareIsNotRunAndServesNoRequest) {
  Attach("usb-spectro,usb-em");
  const int32_t spectro = Open(0);
  std::vector<HexSegment> changed = Firmware("usb-spectro", "usbcam.hex");
  changed[0].bytes[3000] ^= 0x01;
  Boot(spectro, changed);
  EXPECT_EQ(ProductId(spectro), 1);
  EXPECT_EQ(Pipes(spectro), 0);
  std::vector<uint8_t> version(4);
  EXPECT_EQ(Request(spectro, true, kFirmwareVersion, 0, 0, version), kFailed);

  // Nor does one camera run the other's firmware.
  const int32_t em = Open(1);
  BootProfile(em, "usb-spectro", "usbcam.hex");
  EXPECT_EQ(ProductId(em), 5);
}

TEST_F(UsbFirmwareTest, ExternalRamTakesTheFirmwareOnlyThroughALoader) {
  Attach("usb-em");
  const int32_t handle = Open(0);
  const std::vector<HexSegment> firmware = Firmware("usb-em", "galeth.hex");
  ASSERT_EQ(firmware.size(), 2u);
  ASSERT_GE(firmware[1].address, 0x2000u);

  // Without a loader running, request 0xA3 stalls; the internal part alone does not start.
  EXPECT_EQ(
      Out(handle, kLoaderWrite, static_cast<uint16_t>(firmware[1].address), 0, firmware[1].bytes),
      kFailed);
  Boot(handle, {firmware[0]});
  EXPECT_EQ(ProductId(handle), 5);
  // The boot loader does not reach external RAM.
  EXPECT_EQ(_mobRigDownload(handle, 0x1FF0, firmware[1].bytes.data(), 32), kFailed);

  Boot(handle, firmware);
  EXPECT_EQ(ProductId(handle), 6);
  TarvoSimUsbCameraState state{};
  ASSERT_EQ(tarvo_sim_usb_camera_state(0, &state), 1);
  EXPECT_EQ(state.firmware_running, 1);
  EXPECT_EQ(state.firmware_starts, 1u);
}

}  // namespace
}  // namespace tarvo::simtest::usb
