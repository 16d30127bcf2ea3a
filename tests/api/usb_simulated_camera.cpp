/*
 * Surrounds each test with simulated cameras and compares acquired pixels with the ramp formula.
 * Attach has to run first, since it connects the simulators, writes the configuration directories
 * and resets the library; a test then selects a camera, initializes it and acquires. A camera
 * index is a position in profiles_, which also names its directory and tells TearDown what to shut
 * down.
 */
#include "api/usb_simulated_camera.h"

#include <random>
#include <thread>

#include "api/acquisition_wait.h"
#include "api/library.h"
#include "sim_control.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

// The simulated cameras run this many times faster than real time.
constexpr double kTimeScale = 0.001;

std::string Join(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
  return list;
}

}  // namespace

void ExpectRampImage(const std::vector<std::int32_t>& got, const RampArea& area,
                     std::int32_t firstExposure, std::int32_t lastExposure) {
  const std::vector<std::int64_t> expected = RampImage({area}, firstExposure, lastExposure);
  // Ends the comparison here on a size mismatch, because the loop indexes both vectors by the size
  // of got.
  ASSERT_EQ(got.size(), expected.size());
  int differing = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The count rises for each mismatch but only the first five are printed: 12 wrong pixels give
    // five messages and a final count of 12.
    if (got[i] != expected[i] && differing++ < 5) {
      ADD_FAILURE() << "pixel " << i << ": " << got[i] << ", expected " << expected[i];
    }
  }
  EXPECT_EQ(differing, 0) << "pixels differ";
}

void UsbSimulatedCameras::Attach(const std::vector<std::string>& usbProfiles,
                                 const std::vector<std::string>& pciProfiles) {
  // The clock of an earlier Attach goes first: its destructor puts the system
  // clock back.
  clock_.reset();
  // Assignment alone would build the new clock before destroying the old one.
  clock_ = std::make_unique<ScopedFakeClock>();
  root_ = std::filesystem::temp_directory_path() /
          ("tarvo-usb-api-" + std::to_string(std::random_device{}()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(root_);

  ASSERT_EQ(tarvo_sim_usb_attach(Join(usbProfiles).c_str()), 1);
  ASSERT_EQ(tarvo_sim_attach(Join(pciProfiles).c_str()), 1);
  tarvo_sim_reset();
  ASSERT_EQ(tarvo_sim_usb_set_time_scale(kTimeScale), 1);
  ASSERT_EQ(tarvo_sim_set_time_scale(kTimeScale), 1);
  for (std::size_t i = 0; i < usbProfiles.size(); ++i) {
    ASSERT_EQ(tarvo_sim_usb_set_scene(static_cast<int>(i), TARVO_SIM_SCENE_RAMP), 1);
  }
  // Each simulator numbers its own cameras from 0: with two USB profiles and one PCI profile, the
  // card is 0 here but camera 2 for ConfigDir.
  for (std::size_t i = 0; i < pciProfiles.size(); ++i) {
    ASSERT_EQ(tarvo_sim_set_scene(static_cast<int>(i), TARVO_SIM_SCENE_RAMP), 1);
  }

  profiles_ = usbProfiles;
  profiles_.insert(profiles_.end(), pciProfiles.begin(), pciProfiles.end());
  for (std::size_t i = 0; i < profiles_.size(); ++i) {
    ASSERT_EQ(tarvo_sim_write_config(profiles_[i].c_str(),
                                     ConfigDir(static_cast<std::int32_t>(i)).c_str(), nullptr),
              1);
  }
  ResetLibraryForTesting();
}

void UsbSimulatedCameras::TearDown() {
  // ShutDown's status is dropped, as a test may have shut its camera down already or never
  // initialized it.
  for (std::size_t i = 0; i < profiles_.size(); ++i) {
    Select(static_cast<std::int32_t>(i));
    ShutDown();
  }
  ResetLibraryForTesting();
  tarvo_sim_usb_attach("");
  tarvo_sim_attach("");
  // With an error code, remove_all reports a failed removal without throwing.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
  clock_.reset();
}

std::string UsbSimulatedCameras::ConfigDir(std::int32_t index) const {
  return (root_ / ("camera" + std::to_string(index))).string();
}

std::uint32_t UsbSimulatedCameras::Handle(std::int32_t index) {
  int32_t handle = 0;
  EXPECT_EQ(GetCameraHandle(index, &handle), ST_SUCCESS);
  return static_cast<std::uint32_t>(handle);
}

void UsbSimulatedCameras::Select(std::int32_t index) {
  ASSERT_EQ(SetCurrentCamera(static_cast<int32_t>(Handle(index))), ST_SUCCESS);
}

std::int32_t UsbSimulatedCameras::WaitUntilIdle(std::int32_t index, std::chrono::seconds limit) {
  // GetStatus takes no index, so the callback makes this camera the current one.
  const std::int32_t status = WaitWhileAcquiring(limit, [&] { Select(index); });
  if (status == static_cast<std::int32_t>(ST_ACQUIRING)) {
    ADD_FAILURE() << "the acquisition of camera " << index << " did not end";
  }
  return status;
}

}  // namespace tarvo::test
