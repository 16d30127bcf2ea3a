// The binding against the simulated USB library, loaded by its name as a
// client's process would load it: a camera that arrives without firmware is
// counted, given its firmware and comes back running it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/camera_records.h"
#include "device/device_usb.h"
#include "device/usb_camera_manager.h"
#include "device/usb_library.h"
#include "sim_control.h"
#include "support/scratch_dir.h"
#include "usb_fake_library.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

class SimulatedUsbLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tarvo_sim_usb_attach("usb-spectro"), 1);
    ASSERT_EQ(tarvo_sim_write_config("usb-spectro", directory_.path().string().c_str(), nullptr),
              1);
    owner_.iniPath = directory_.File("detector.ini");
  }
  void TearDown() override { tarvo_sim_usb_attach(""); }

  TarvoSimUsbCameraState State() {
    TarvoSimUsbCameraState state{};
    EXPECT_EQ(tarvo_sim_usb_camera_state(0, &state), 1);
    return state;
  }

  const ScratchDir directory_;
  FakeUsbOwner owner_;
};

TEST_F(SimulatedUsbLibrary, IsLoadedByNameAndTakesTheCamerasFirmware) {
  CypressWindows binding("");
  ASSERT_TRUE(binding.IsLoaded());
  EXPECT_EQ(TUSBCameraManager().GetNumberUSBCameras(binding), 1);
  EXPECT_EQ(State().handles_open, 0u);

  CameraRecords records;
  DeviceUSB device(records, owner_, binding, 0);
  std::int32_t productId = 0;
  EXPECT_EQ(device.GetProductID(productId), 1);
  EXPECT_EQ(device.IsFirmwareRunning(0), 0);

  device.LoadFirmware("usbcam.hex", directory_.path().string());
  const TarvoSimUsbCameraState state = State();
  EXPECT_EQ(state.firmware_running, 1);
  EXPECT_EQ(state.firmware_starts, 1u);
  EXPECT_EQ(state.cpu_held, 0);
  device.RefreshUSB();
  EXPECT_EQ(device.GetProductID(productId), 4);
  EXPECT_EQ(device.IsFirmwareRunning(0), 1);
}

}  // namespace
}  // namespace tarvo::test
