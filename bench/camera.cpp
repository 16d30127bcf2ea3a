/*
 * Builds a simulated camera through the simulator's control calls, then drives it through the
 * library's public interface. The constructor is a chain in which each step needs the one before;
 * the first failure leaves ok_ false. Both acquiring methods send the whole-sensor settings again,
 * because they use different acquisition modes.
 */
#include "camera.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "sim_control.h"
#include "tarvo.h"

namespace tarvo::bench {
namespace {

constexpr const char* kProfile = "pci-classic";
constexpr std::int32_t kImageReadMode = 4;
constexpr std::int32_t kKineticSeries = 3;
constexpr std::int32_t kRunTillAbort = 5;

bool Check(TarvoStatus status, const char* what) {
  if (status == ST_SUCCESS) return true;
  std::cerr << what << " answered " << status << "\n";
  return false;
}

// The profile's head is 1024 x 256; the card reads out whatever frame
// geometry the library sends it, so a taller sensor is a matter of the head's
// description.
bool MakeSensorSquare(const std::filesystem::path& ini) {
  std::ifstream in(ini);
  std::stringstream text;
  text << in.rdbuf();
  std::string contents = text.str();
  const std::string from = "Format=1024x256";
  // Matches the text exactly, so a file already changed to 1024x1024 gives false; the constructor
  // therefore writes a fresh configuration first.
  const std::size_t at = contents.find(from);
  if (at == std::string::npos) return false;
  contents.replace(at, from.size(), "Format=1024x1024");
  std::ofstream out(ini, std::ios::trunc);
  out << contents;
  return static_cast<bool>(out);
}

// Polling matters: GetStatus is the call that ends a finished acquisition and makes the camera
// idle. An acquisition that ended in an error leaves that error in status, so the result is false.
bool WaitUntilIdle() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::int32_t status = ST_ACQUIRING;
  while (GetStatus(&status) == ST_SUCCESS && status == static_cast<std::int32_t>(ST_ACQUIRING)) {
    if (std::chrono::steady_clock::now() > deadline) {
      AbortAcquisition();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return status == static_cast<std::int32_t>(ST_IDLE);
}

bool UseWholeSensor(std::int32_t acquisitionMode) {
  return Check(SetReadMode(kImageReadMode), "SetReadMode") &&
         Check(SetImage(1, 1, 1, kSide, 1, kSide), "SetImage") &&
         Check(SetExposureTime(0.0f), "SetExposureTime") &&
         Check(SetAcquisitionMode(acquisitionMode), "SetAcquisitionMode");
}

}  // namespace

BenchCamera::BenchCamera(const std::filesystem::path& root) : configDir_(root / "camera") {
  if (tarvo_sim_attach(kProfile) != 1) return;
  tarvo_sim_reset();
  if (tarvo_sim_write_config(kProfile, configDir_.c_str(), nullptr) != 1) return;
  if (!MakeSensorSquare(configDir_ / "detector.ini")) return;
  tarvo_sim_set_scene(0, TARVO_SIM_SCENE_RAMP);
  tarvo_sim_set_time_scale(0);
  std::int32_t handle = 0;
  // The handle must be given out before SetCurrentCamera accepts it, and Initialize acts on the
  // current camera.
  ok_ = Check(GetCameraHandle(0, &handle), "GetCameraHandle") &&
        Check(SetCurrentCamera(handle), "SetCurrentCamera") &&
        Check(Initialize(configDir_.c_str()), "Initialize");
}

BenchCamera::~BenchCamera() {
  ShutDown();
  tarvo_sim_attach("");
}

bool BenchCamera::AcquireOneImage() {
  // StartHeldRun leaves the hold at 1 and Abort does not clear it, so it goes back to 0 here.
  tarvo_sim_hold_images(0, 0);
  return UseWholeSensor(kKineticSeries) && Check(SetNumberKinetics(1), "SetNumberKinetics") &&
         Check(StartAcquisition(), "StartAcquisition") && WaitUntilIdle();
}

// On success the camera is still acquiring, and the caller must call Abort before settings can
// change again.
bool BenchCamera::StartHeldRun() {
  tarvo_sim_hold_images(0, 1);
  return UseWholeSensor(kRunTillAbort) && Check(StartAcquisition(), "StartAcquisition") &&
         Check(WaitForAcquisition(), "WaitForAcquisition");
}

bool BenchCamera::Abort() { return Check(AbortAcquisition(), "AbortAcquisition"); }

}  // namespace tarvo::bench
