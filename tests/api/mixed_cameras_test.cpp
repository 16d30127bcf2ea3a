// A USB camera and a PCI camera in one process: the USB camera comes first in
// the camera indices, each keeps its own settings, and both acquire at the same
// time, each delivering its own ramp image.
#include <gtest/gtest.h>

#include <vector>

#include "api/ramp_scene.h"
#include "api/usb_simulated_camera.h"
#include "sim_control.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kUsbCamera = 0;  // usb-spectro, 1024 x 256
constexpr std::int32_t kPciCamera = 1;  // pci-classic, 1024 x 256

// The current camera's image of `pixels` pixels.
std::vector<std::int32_t> Data(std::int32_t pixels) {
  std::vector<std::int32_t> data(static_cast<std::size_t>(pixels), -1);
  EXPECT_EQ(GetAcquiredData(data.data(), static_cast<uint32_t>(data.size())), ST_SUCCESS);
  return data;
}

class MixedCameras : public UsbSimulatedCameras {
 protected:
  void SetUp() override {
    Attach({"usb-spectro"}, {"pci-classic"});
    for (std::int32_t index : {kUsbCamera, kPciCamera}) {
      Select(index);
      ASSERT_EQ(Initialize(ConfigDir(index).c_str()), ST_SUCCESS) << "camera " << index;
    }
  }
};

TEST_F(MixedCameras, TheUsbCameraComesFirstAndEachCameraTalksToItsOwnDevice) {
  int32_t count = 0;
  ASSERT_EQ(GetAvailableCameras(&count), ST_SUCCESS);
  EXPECT_EQ(count, 2);
  TarvoSimUsbCameraState usb{};
  ASSERT_EQ(tarvo_sim_usb_camera_state(0, &usb), 1);
  EXPECT_EQ(usb.firmware_running, 1);
  TarvoSimCardState card{};
  ASSERT_EQ(tarvo_sim_card_state(0, &card), 1);
  EXPECT_EQ(card.program_running, 1);
  EXPECT_EQ(card.fpga_loaded, 1);

  // Only a USB camera answers with the USB bits of the camera information.
  for (auto [index, expected] : {std::pair{kUsbCamera, 7}, std::pair{kPciCamera, 0}}) {
    Select(index);
    int32_t information = -1;
    EXPECT_EQ(GetCameraInformation(0, &information), ST_SUCCESS);
    EXPECT_EQ(information, expected) << "camera " << index;
  }
}

TEST_F(MixedCameras, BothAcquireAtOnceWithTheirOwnSettings) {
  // The USB camera: a binned sub-image, one long exposure, so that it is still
  // running when the other camera starts (the simulators' time runs a
  // thousand times faster).
  const RampArea usbArea{101, 400, 21, 120, 3, 2};
  Select(kUsbCamera);
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  ASSERT_EQ(SetImage(usbArea.hbin, usbArea.vbin, usbArea.left, usbArea.right, usbArea.bottom,
                     usbArea.top),
            ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(30.0f), ST_SUCCESS);

  // The PCI camera: full vertical binning, three exposures accumulated.
  const RampArea pciArea{1, 1024, 1, 256, 1, 256};
  Select(kPciCamera);
  ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
  ASSERT_EQ(SetNumberAccumulations(3), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(5.0f), ST_SUCCESS);

  Select(kUsbCamera);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  Select(kPciCamera);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  Select(kUsbCamera);
  std::int32_t status = 0;
  ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, static_cast<std::int32_t>(ST_ACQUIRING));

  EXPECT_EQ(WaitUntilIdle(kPciCamera), static_cast<std::int32_t>(ST_IDLE));
  EXPECT_EQ(WaitUntilIdle(kUsbCamera), static_cast<std::int32_t>(ST_IDLE));

  Select(kPciCamera);
  ExpectRampImage(Data(pciArea.Pixels()), pciArea, 1, 3);
  Select(kUsbCamera);
  ExpectRampImage(Data(usbArea.Pixels()), usbArea, 1, 1);
}

// Two heads with the I2C sequencer, one on USB and one on the PCI card: each
// camera's clock patterns are compiled and downloaded for its own settings.
class MixedSequencerHeads : public UsbSimulatedCameras {
 protected:
  void SetUp() override {
    Attach({"usb-spectro"}, {"pci-em"});
    for (std::int32_t index : {kUsbCamera, kPciCamera}) {
      Select(index);
      ASSERT_EQ(Initialize(ConfigDir(index).c_str()), ST_SUCCESS) << "camera " << index;
    }
  }
};

TEST_F(MixedSequencerHeads, EachHeadRunsTheProgramOfItsOwnSettings) {
  const RampArea usbArea{201, 600, 11, 60, 4, 5};
  const RampArea pciArea{33, 288, 101, 228, 2, 2};  // of the 512 x 512 sensor
  for (auto [index, area] : {std::pair{kUsbCamera, usbArea}, std::pair{kPciCamera, pciArea}}) {
    Select(index);
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
    ASSERT_EQ(SetImage(area.hbin, area.vbin, area.left, area.right, area.bottom, area.top),
              ST_SUCCESS);
    ASSERT_EQ(SetExposureTime(0.01f), ST_SUCCESS);
  }
  for (std::int32_t index : {kUsbCamera, kPciCamera}) {
    Select(index);
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS) << "camera " << index;
  }
  EXPECT_EQ(WaitUntilIdle(kUsbCamera), static_cast<std::int32_t>(ST_IDLE));
  EXPECT_EQ(WaitUntilIdle(kPciCamera), static_cast<std::int32_t>(ST_IDLE));

  Select(kUsbCamera);
  ExpectRampImage(Data(usbArea.Pixels()), usbArea, 1, 1);
  Select(kPciCamera);
  ExpectRampImage(Data(pciArea.Pixels()), pciArea, 1, 1);
}

}  // namespace
}  // namespace tarvo::test
