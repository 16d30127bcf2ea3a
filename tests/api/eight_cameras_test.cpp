// Eight cameras, the most the library keeps, acquire at the same time: two USB
// cameras and six PCI cards, each with its own read-out area and number of
// accumulated exposures, so that an image delivered to the wrong camera, or
// mixed from two, cannot pass for the right one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ramp_scene.h"
#include "api/usb_simulated_camera.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kCameras = 8;

// Camera i reads its own window of the 1024 x 256 sensor, summing i + 1 exposures.
RampArea AreaOf(std::int32_t i) {
  return RampArea{1 + 40 * i, 300 + 40 * i, 1 + 9 * i, 90 + 9 * i};
}
std::int32_t ExposuresOf(std::int32_t i) { return i + 1; }

class EightCameras : public UsbSimulatedCameras {
 protected:
  void SetUp() override {
    Attach({"usb-spectro", "usb-spectro"}, std::vector<std::string>(6, "pci-classic"));
    for (std::int32_t i = 0; i < kCameras; ++i) {
      Select(i);
      ASSERT_EQ(Initialize(ConfigDir(i).c_str()), ST_SUCCESS) << "camera " << i;
    }
  }
};

TEST_F(EightCameras, AllAcquireAtOnceAndEachGetsItsOwnPixels) {
  int32_t available = 0;
  ASSERT_EQ(GetAvailableCameras(&available), ST_SUCCESS);
  ASSERT_EQ(available, kCameras);
  for (std::int32_t i = 0; i < kCameras; ++i) {
    const RampArea area = AreaOf(i);
    Select(i);
    ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
    ASSERT_EQ(SetNumberAccumulations(ExposuresOf(i)), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
    ASSERT_EQ(SetImage(1, 1, area.left, area.right, area.bottom, area.top), ST_SUCCESS);
    ASSERT_EQ(SetExposureTime(0.05f), ST_SUCCESS);
  }
  for (std::int32_t i = 0; i < kCameras; ++i) {
    Select(i);
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS) << "camera " << i;
  }
  // The last one started while the first ones still run.
  std::int32_t running = 0;
  for (std::int32_t i = 0; i < kCameras; ++i) {
    Select(i);
    std::int32_t status = 0;
    ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
    running += status == static_cast<std::int32_t>(ST_ACQUIRING) ? 1 : 0;
  }
  EXPECT_GE(running, 2);

  for (std::int32_t i = 0; i < kCameras; ++i) {
    SCOPED_TRACE(testing::Message() << "camera " << i);
    EXPECT_EQ(WaitUntilIdle(i), static_cast<std::int32_t>(ST_IDLE));
    const RampArea area = AreaOf(i);
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(area.Pixels()), -1);
    Select(i);
    ASSERT_EQ(GetAcquiredData(pixels.data(), static_cast<uint32_t>(pixels.size())), ST_SUCCESS);
    ExpectRampImage(pixels, area, 1, ExposuresOf(i));
  }
}

}  // namespace
}  // namespace tarvo::test
