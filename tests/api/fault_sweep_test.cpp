// Faults swept across the main road of a PCI and a USB camera: open, acquire,
// read, save and close. A clean run records every kind of call the road makes
// (driver control codes; USB entry points and vendor requests); then each kind
// fails once (its first call, its last) and from a call on (its first, its
// last), one run each. Every run must end with the ramp's pixels or an error
// status, never a hang; ShutDown must close the device, and the camera must
// then open and acquire again. A camera that falls silent is ended by the
// client: CancelWait releases the wait, AbortAcquisition the acquisition.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/acquisition_wait.h"
#include "api/library.h"
#include "api/ramp_scene.h"
#include "api/simulated_camera.h"
#include "api/usb_simulated_camera.h"
#include "sim_control.h"
#include "tarvo.h"
#include "usb_sim_control.h"

namespace tarvo::test {
namespace {

// pci-classic and usb-spectro both have a 1024 x 256 sensor.
const RampArea kSensor{1, 1024, 1, 256};

// The driver's frame information: images and accumulations done.
constexpr std::uint32_t kFrameInformation = 0x2222EC;
// Vendor requests as the USB simulator counts them: the image byte count (out),
// and the I2C burst write (out) that carries the head's program.
constexpr std::uint32_t kByteCountRequest = TARVO_SIM_USB_CALL_VENDOR | 0xBA00;
constexpr std::uint32_t kBurstWriteRequest = TARVO_SIM_USB_CALL_VENDOR | 0xB100;

// How long an acquisition may take before the client gives up on it.
constexpr auto kPatience = std::chrono::seconds(3);

// Calls CancelWait once `limit` has passed, as a client does that no longer
// waits for a camera that fell silent.
class CancelAfter {
 public:
  explicit CancelAfter(std::chrono::milliseconds limit)
      : thread_([this, limit] {
          const auto deadline = std::chrono::steady_clock::now() + limit;
          while (!stop_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (std::chrono::steady_clock::now() > deadline) {
              CancelWait();
              return;
            }
          }
        }) {}
  ~CancelAfter() {
    stop_.store(true);
    thread_.join();
  }
  CancelAfter(const CancelAfter&) = delete;
  CancelAfter& operator=(const CancelAfter&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// How a run of the road ended.
struct RoadEnd {
  std::string failedStep;  // empty: every step succeeded
  TarvoStatus status = ST_SUCCESS;
  bool pixelsRead = false;  // GetAcquiredData answered ST_SUCCESS
};

// Polls GetStatus until the acquisition ends; a camera still acquiring after
// kPatience is aborted, and must then be idle. Answers the acquisition status.
std::int32_t WaitForTheEnd() {
  const std::int32_t status = WaitWhileAcquiring(kPatience);
  if (status == static_cast<std::int32_t>(ST_ACQUIRING)) {  // the client had to end it
    std::int32_t after = ST_ACQUIRING;
    EXPECT_EQ(GetStatus(&after), ST_SUCCESS);
    EXPECT_NE(after, static_cast<std::int32_t>(ST_ACQUIRING)) << "AbortAcquisition left it running";
  }
  return status;
}

// Opens the current camera from `directory`, takes one image of the whole
// sensor, reads it, saves it to `sif` and shuts the camera down. The pixels
// must be the ramp's whenever no step reported a failure.
RoadEnd DriveTheRoad(const std::string& directory, const std::string& sif) {
  RoadEnd end;
  auto failed = [&](const char* step, TarvoStatus status) {
    if (status == ST_SUCCESS) return false;
    if (end.failedStep.empty()) {
      end.failedStep = step;
      end.status = status;
    }
    return true;
  };
  auto acquire = [&] {
    if (failed("Initialize", Initialize(directory.c_str()))) return;
    if (failed("SetAcquisitionMode", SetAcquisitionMode(1)) ||
        failed("SetReadMode", SetReadMode(4)) ||
        failed("SetImage",
               SetImage(1, 1, kSensor.left, kSensor.right, kSensor.bottom, kSensor.top)) ||
        failed("SetExposureTime", SetExposureTime(0.01f)) ||
        failed("StartAcquisition", StartAcquisition())) {
      return;
    }
    {
      CancelAfter client(kPatience);
      WaitForAcquisition();  // an image, the end, or the client's cancel
    }
    const std::int32_t status = WaitForTheEnd();
    if (status != static_cast<std::int32_t>(ST_IDLE)) {
      failed("the acquisition", static_cast<TarvoStatus>(status));
    }
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(kSensor.Pixels()), -1);
    const TarvoStatus read = GetAcquiredData(pixels.data(), static_cast<uint32_t>(pixels.size()));
    end.pixelsRead = read == ST_SUCCESS;
    if (end.pixelsRead && end.failedStep.empty()) {
      // Nothing was reported: the image must be whole and right.
      ExpectRampImage(pixels, kSensor, 1, 1);
    }
    if (failed("GetAcquiredData", read)) return;
    failed("SaveAsSif", SaveAsSif(sif.c_str()));
  };
  acquire();
  EXPECT_EQ(ShutDown(), ST_SUCCESS);
  return end;
}

// One fault: call `nth` of `kind`, only it or every call from it on.
struct Fault {
  std::uint32_t kind;
  std::uint32_t nth;
  bool only;
};

std::string Describe(const Fault& fault) {
  std::ostringstream text;
  text << (fault.only ? "only call " : "every call from ") << fault.nth << " of 0x" << std::hex
       << fault.kind;
  return text.str();
}

// The faults to sweep, from the calls of a clean run: `calls(kind)` is how often
// the clean run made a call of that kind.
std::vector<Fault> FaultsOf(const std::vector<std::uint32_t>& kinds,
                            const std::function<std::uint32_t(std::uint32_t)>& calls) {
  std::vector<Fault> faults;
  for (std::uint32_t kind : kinds) {
    const std::uint32_t n = calls(kind);
    if (n == 0) continue;
    for (bool only : {true, false}) {
      faults.push_back({kind, 1, only});
      if (n > 1) faults.push_back({kind, n, only});
    }
  }
  return faults;
}

// ---- A PCI camera ------------------------------------------------------------------

class PciFaultSweep : public SimulatedCamera {
 protected:
  void Fresh() {
    Attach("pci-classic");
    ASSERT_EQ(tarvo_sim_set_scene(0, TARVO_SIM_SCENE_RAMP), 1);
    ASSERT_EQ(tarvo_sim_set_time_scale(0.001), 1);
    SelectCameraZero();
  }
  std::string Sif() const { return ConfigFile("image.sif").string(); }
};

TEST_F(PciFaultSweep, EveryFailedDriverCallEndsInAnErrorOrTheRightPixelsAndTheCameraOpensAgain) {
  Fresh();
  const RoadEnd clean = DriveTheRoad(ConfigDir(), Sif());
  ASSERT_TRUE(clean.failedStep.empty()) << clean.failedStep << ": " << clean.status;
  ASSERT_TRUE(clean.pixelsRead);
  std::vector<std::uint32_t> codes(tarvo_sim_control_codes(0, nullptr, 0));
  tarvo_sim_control_codes(0, codes.data(), static_cast<uint32_t>(codes.size()));
  ASSERT_GE(codes.size(), 5u) << "the road makes few driver calls";
  // Counted on a fresh card: the clean run's calls of each code.
  std::vector<std::uint32_t> counts;
  for (std::uint32_t code : codes) counts.push_back(tarvo_sim_control_calls(0, code));
  auto calls = [&](std::uint32_t code) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (codes[i] == code) return counts[i];
    }
    return 0u;
  };

  for (const Fault& fault : FaultsOf(codes, calls)) {
    SCOPED_TRACE(Describe(fault));
    Fresh();
    if (fault.only) {
      ASSERT_EQ(tarvo_sim_fail_control_once(0, fault.kind, fault.nth), 1);
    } else {
      ASSERT_EQ(tarvo_sim_fail_control(0, fault.kind, fault.nth), 1);
    }
    const RoadEnd faulty = DriveTheRoad(ConfigDir(), Sif());
    EXPECT_EQ(CardState().open, 0) << "ShutDown left the device open";

    tarvo_sim_fail_control(0, fault.kind, 0);
    tarvo_sim_fail_control_once(0, fault.kind, 0);
    const RoadEnd again = DriveTheRoad(ConfigDir(), Sif());
    EXPECT_TRUE(again.failedStep.empty())
        << "after the fault (" << faulty.failedStep << ": " << faulty.status << "), "
        << again.failedStep << " answered " << again.status;
    EXPECT_TRUE(again.pixelsRead);
    if (HasFatalFailure()) return;
  }
}

TEST_F(PciFaultSweep, AFrameInformationTheDriverCannotGiveEndsTheAcquisitionWithAnError) {
  Fresh();
  ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(tarvo_sim_fail_control_once(0, kFrameInformation, 1), 1);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  EXPECT_EQ(WaitForTheEnd(), static_cast<std::int32_t>(ST_DRIVER_IO_FAILED));
  // The next acquisition is whole again.
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  EXPECT_EQ(WaitForTheEnd(), static_cast<std::int32_t>(ST_IDLE));
}

// ---- A USB camera ------------------------------------------------------------------

class UsbFaultSweep : public UsbSimulatedCameras {
 protected:
  void Fresh() {
    Attach({"usb-spectro"});
    Select(0);
  }
  std::string Sif() const { return (std::filesystem::path(ConfigDir(0)) / "image.sif").string(); }
  TarvoSimUsbCameraState State() {
    TarvoSimUsbCameraState state{};
    EXPECT_EQ(tarvo_sim_usb_camera_state(0, &state), 1);
    return state;
  }
};

TEST_F(UsbFaultSweep, EveryFailedUsbCallEndsInAnErrorOrTheRightPixelsAndTheCameraOpensAgain) {
  Fresh();
  const RoadEnd clean = DriveTheRoad(ConfigDir(0), Sif());
  ASSERT_TRUE(clean.failedStep.empty()) << clean.failedStep << ": " << clean.status;
  ASSERT_TRUE(clean.pixelsRead);
  std::vector<std::uint32_t> kinds(tarvo_sim_usb_call_kinds(0, nullptr, 0));
  tarvo_sim_usb_call_kinds(0, kinds.data(), static_cast<uint32_t>(kinds.size()));
  ASSERT_GE(kinds.size(), 5u) << "the road makes few USB calls";
  std::vector<std::uint32_t> counts;
  for (std::uint32_t kind : kinds) counts.push_back(tarvo_sim_usb_calls(0, kind));
  auto calls = [&](std::uint32_t kind) {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] == kind) return counts[i];
    }
    return 0u;
  };

  for (const Fault& fault : FaultsOf(kinds, calls)) {
    SCOPED_TRACE(Describe(fault));
    Fresh();
    ASSERT_EQ(tarvo_sim_usb_fail_call(0, fault.kind, fault.nth, fault.only ? 1 : 0), 1);
    const RoadEnd faulty = DriveTheRoad(ConfigDir(0), Sif());
    EXPECT_EQ(State().handles_open, 0u) << "ShutDown left a handle open";

    tarvo_sim_usb_fail_call(0, fault.kind, 0, 0);
    const RoadEnd again = DriveTheRoad(ConfigDir(0), Sif());
    EXPECT_TRUE(again.failedStep.empty())
        << "after the fault (" << faulty.failedStep << ": " << faulty.status << "), "
        << again.failedStep << " answered " << again.status;
    EXPECT_TRUE(again.pixelsRead);
    if (HasFatalFailure()) return;
  }
}

// A start the camera could not take, for want of its byte count or of its
// head's program, is reported by StartAcquisition instead of falling silent, and
// the next start, with the fault gone, sends everything again.
TEST_F(UsbFaultSweep, AStartWithoutByteCountOrHeadProgramIsReportedAndTheNextStartWorks) {
  for (const Fault& fault :
       {Fault{kByteCountRequest, 1, true}, Fault{kBurstWriteRequest, 1, false}}) {
    SCOPED_TRACE(Describe(fault));
    Fresh();
    ASSERT_EQ(Initialize(ConfigDir(0).c_str()), ST_SUCCESS);
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(4), ST_SUCCESS);
    ASSERT_EQ(SetImage(1, 1, kSensor.left, kSensor.right, kSensor.bottom, kSensor.top), ST_SUCCESS);
    ASSERT_EQ(tarvo_sim_usb_fail_call(0, fault.kind, fault.nth, fault.only ? 1 : 0), 1);
    EXPECT_EQ(StartAcquisition(), ST_DRIVER_IO_FAILED);
    tarvo_sim_usb_fail_call(0, fault.kind, 0, 0);
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
    EXPECT_EQ(WaitForTheEnd(), static_cast<std::int32_t>(ST_IDLE));
    std::vector<std::int32_t> pixels(static_cast<std::size_t>(kSensor.Pixels()), -1);
    ASSERT_EQ(GetAcquiredData(pixels.data(), static_cast<uint32_t>(pixels.size())), ST_SUCCESS);
    ExpectRampImage(pixels, kSensor, 1, 1);
    ShutDown();
  }
}

}  // namespace
}  // namespace tarvo::test
