// A USB camera whose head has the I2C sequencer (usb-em, of the Galeth family):
// started from the head record its firmware delivers, it is given its program
// as one block and delivers the ramp scene; its EM gain goes to the head.
#include <gtest/gtest.h>

#include <vector>

#include "api/ramp_scene.h"
#include "api/usb_simulated_camera.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

using UsbSequencerHead = UsbSimulatedCameras;

TEST_F(UsbSequencerHead, AGalethHeadAcquiresFromTheProgramItWasGiven) {
  Attach({"usb-em"});
  Select(0);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  int32_t width = 0, height = 0;
  ASSERT_EQ(GetDetector(&width, &height), ST_SUCCESS);
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 512);
  std::uint8_t running = 0;
  ASSERT_EQ(tarvo_sim_usb_head_register(0, 0x23, &running), 1);
  EXPECT_EQ(running & 1, 1);

  const RampArea area{1, 64, 1, 32, 2, 2};
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  ASSERT_EQ(SetImage(area.hbin, area.vbin, area.left, area.right, area.bottom, area.top),
            ST_SUCCESS);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  ASSERT_EQ(WaitUntilIdle(0), static_cast<std::int32_t>(ST_IDLE));
  std::vector<std::int32_t> pixels(static_cast<std::size_t>(area.Pixels()));
  ASSERT_EQ(GetAcquiredData(pixels.data(), static_cast<std::uint32_t>(pixels.size())), ST_SUCCESS);
  const std::vector<std::int64_t> expected = RampImage({area}, 1, 1);
  ASSERT_EQ(pixels.size(), expected.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(pixels[i], expected[i]) << i;

  EXPECT_EQ(SetEMCCDGain(20), ST_SUCCESS);
}

}  // namespace
}  // namespace tarvo::test
