// A USB camera that arrives without firmware is started through the exports
// and acquires the ramp scene: the pixels are checked against the formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <vector>

#include "api/cooler_control.h"
#include "api/library.h"
#include "api/ramp_scene.h"
#include "api/usb_simulated_camera.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

constexpr std::int32_t kWidth = 1024;  // usb-spectro
constexpr std::int32_t kHeight = 256;

class UsbSpectro : public UsbSimulatedCameras {
 protected:
  void SetUp() override { Attach({"usb-spectro"}); }

  TarvoSimUsbCameraState State() {
    TarvoSimUsbCameraState state{};
    EXPECT_EQ(tarvo_sim_usb_camera_state(0, &state), 1);
    return state;
  }

  // One single scan of `area` as an image; its pixels as GetAcquiredData gives them.
  std::vector<std::int32_t> AcquireImage(const RampArea& area) {
    EXPECT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    EXPECT_EQ(SetReadMode(4), ST_SUCCESS);
    EXPECT_EQ(SetImage(area.hbin, area.vbin, area.left, area.right, area.bottom, area.top),
              ST_SUCCESS);
    EXPECT_EQ(SetExposureTime(0.01f), ST_SUCCESS);
    EXPECT_EQ(StartAcquisition(), ST_SUCCESS);
    EXPECT_EQ(WaitUntilIdle(0), static_cast<std::int32_t>(ST_IDLE));
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(area.Pixels()), -1);
    EXPECT_EQ(GetAcquiredData(pixels.data(), static_cast<uint32_t>(pixels.size())), ST_SUCCESS);
    return pixels;
  }
};

TEST_F(UsbSpectro, InitializeStartsTheFirmwareOnceAndTheCameraKeepsRunningIt) {
  ASSERT_EQ(State().product_id, 1);
  Select(0);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  const TarvoSimUsbCameraState state = State();
  EXPECT_EQ(state.product_id, 4);
  EXPECT_EQ(state.firmware_running, 1);
  EXPECT_EQ(state.firmware_starts, 1u);

  int32_t width = 0;
  int32_t height = 0;
  EXPECT_EQ(GetDetector(&width, &height), ST_SUCCESS);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);

  // Opened again, the camera still runs its firmware and gets none.
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  EXPECT_EQ(State().firmware_starts, 1u);
}

TEST_F(UsbSpectro, ImagesOfTheRampSceneHoldTheFormulasPixels) {
  Select(0);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  const RampArea areas[] = {
      RampArea{1, kWidth, 1, kHeight},              // the whole sensor
      RampArea{101, 300, 11, 110, 2, 4},            // a binned sub-image
      RampArea{1, kWidth, 1, kHeight, 1, kHeight},  // binned to one row
  };
  for (const RampArea& area : areas) {
    SCOPED_TRACE(testing::Message()
                 << area.left << ".." << area.right << " x " << area.bottom << ".." << area.top
                 << " bin " << area.hbin << "x" << area.vbin);
    ExpectRampImage(AcquireImage(area), area, 1, 1);
  }
}

TEST_F(UsbSpectro, FullSpeedConnectionLeavesTheCameraNotInitialised) {
  ASSERT_EQ(tarvo_sim_usb_set_fault(0, TARVO_SIM_USB_FAULT_FULL_SPEED, 1), 1);
  Select(0);
  EXPECT_EQ(Initialize(ConfigDir(0).c_str()), ST_USB_LIMIT);
  int32_t status = 0;
  EXPECT_EQ(GetStatus(&status), ST_NOT_INITIALIZED);
}

// A transfer that failed leaves no pixels that pass as an image: its place
// holds zeros, not the image before it, and GetStatus reports the failure.
TEST_F(UsbSpectro, FailedImageTransferIsReportedAndLeavesZeros) {
  Select(0);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  const RampArea area{1, kWidth, 1, kHeight};
  ExpectRampImage(AcquireImage(area), area, 1, 1);

  ASSERT_EQ(tarvo_sim_usb_fail_image_transfer(0, 1), 1);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  EXPECT_EQ(WaitUntilIdle(0), static_cast<std::int32_t>(ST_DATA_TRANSFER_FAILED));
  std::vector<std::int32_t> pixels(static_cast<std::size_t>(area.Pixels()), -1);
  ASSERT_EQ(GetAcquiredData(pixels.data(), static_cast<uint32_t>(pixels.size())), ST_SUCCESS);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), area.Pixels());
}

// A camera unplugged while it acquires can still be aborted and shut down.
TEST_F(UsbSpectro, UnpluggedCameraIsAbortedAndShutDown) {
  Select(0);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);  // run till abort
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.01f), ST_SUCCESS);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_usb_set_fault(0, TARVO_SIM_USB_FAULT_UNPLUGGED, 1), 1);

  auto stop = std::async(std::launch::async, [] {
    AbortAcquisition();
    return ShutDown();
  });
  ASSERT_EQ(stop.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(stop.get(), ST_SUCCESS);
  int32_t status = 0;
  EXPECT_EQ(GetStatus(&status), ST_NOT_INITIALIZED);
}

// The EM register writes (register 0x87 of the head logic) that the camera
// received since its record was last forgotten.
std::vector<std::uint8_t> EmResetWrites() {
  std::vector<std::uint8_t> values;
  for (std::uint32_t i = 0; i < tarvo_sim_usb_transfer_count(0); ++i) {
    TarvoSimUsbTransfer t{};
    if (tarvo_sim_usb_transfer(0, i, &t) != 1 || t.kind != TARVO_SIM_USB_VENDOR) continue;
    const bool out = t.setup[0] == 0;
    if (out && t.setup[4] == 0xB0 && t.setup[6] == 0x87 && t.setup[8] == 0x70 && t.data_bytes > 0)
      values.push_back(t.data[0]);
  }
  return values;
}

TEST_F(UsbSpectro, EachStabilityDecisionOfTheMonitorPulsesTheEmReset) {
  Select(0);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  ASSERT_EQ(SetTemperature(-20), ST_SUCCESS);
  ASSERT_EQ(CoolerON(), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_usb_forget_transfers(0), 1);
  CameraSlot& slot = TheLibrary().Slot(0);
  for (int look = 0; look < 1000 && EmResetWrites().empty(); ++look) {
    std::lock_guard<std::recursive_mutex> held(slot.apiLock);
    WatchCooler(slot);
  }
  EXPECT_EQ(EmResetWrites(), (std::vector<std::uint8_t>{0xC9, 0xD9}));
}

// The Galeth family's firmware lies partly in external RAM, which only the
// library's own loader, downloaded first, can write.
class UsbEm : public UsbSimulatedCameras {
 protected:
  void SetUp() override { Attach({"usb-em"}); }
};

TEST_F(UsbEm, FirmwareInExternalRamComesUpAndTheCameraDeliversItsImage) {
  Select(0);
  ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
  TarvoSimUsbCameraState state{};
  ASSERT_EQ(tarvo_sim_usb_camera_state(0, &state), 1);
  EXPECT_EQ(state.product_id, 6);
  EXPECT_EQ(state.firmware_running, 1);

  const RampArea area{1, 512, 1, 512};
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
  ASSERT_EQ(SetImage(1, 1, area.left, area.right, area.bottom, area.top), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.01f), ST_SUCCESS);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  ASSERT_EQ(WaitUntilIdle(0), static_cast<std::int32_t>(ST_IDLE));
  std::vector<std::int32_t> pixels(static_cast<std::size_t>(area.Pixels()), -1);
  ASSERT_EQ(GetAcquiredData(pixels.data(), static_cast<uint32_t>(pixels.size())), ST_SUCCESS);
  ExpectRampImage(pixels, area, 1, 1);
}

}  // namespace
}  // namespace tarvo::test
