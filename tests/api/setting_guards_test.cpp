// The state guards of the setting, read-mode, speed and information exports:
// a camera that was never opened answers 20075; one that is acquiring 20072
// where the export needs an idle camera; one that is only opened 20013 where
// the export talks to the controller. The guard comes before the arguments,
// so each call below passes arguments that would be valid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/library.h"
#include "api/settings_fixture.h"
#include "api/simulated_camera.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

// The numbers in the rows are camera states and the answers they lead to: 3 is never opened, 1 is
// acquiring and 2 is opened without being started. A state that a row leaves out must not be
// refused by the guard itself.
enum class Guard {
  kIdle,        // 3 -> 20075, 1 -> 20072
  kController,  // 3 -> 20075, 1 -> 20072, 2 -> 20013
  kOpened,      // 3 -> 20075 only
};

// One row of the table. The call takes no arguments, so the same row can be run in whatever state
// a test has put the camera in; the name only labels a failure.
struct GuardedCall {
  std::string name;
  Guard guard;
  std::function<TarvoStatus()> call;
};

// The table that the three tests below share. A new export needs one row here, with the guard that
// it is expected to have and arguments that are valid in themselves, since the tests tell the
// guard's answer from other answers by the status alone.
std::vector<GuardedCall> AllCalls() {
  // These are static because the lambdas run after this function has returned, and the exports
  // write through their addresses. The rows share them and overwrite each other's results, so a
  // test may look at the returned status but not at the values.
  static int32_t i;
  static float f;
  static int32_t i2;
  static char text[64];
  static unsigned char record[37];
  // The first member carries the size of the structure; the rest starts as zeros.
  static TarvoCapabilities caps{sizeof(TarvoCapabilities), {}};
  // One track of two values and one area of six, to match the count of 1 that SetRandomTracks and
  // SetComplexImage are given below.
  static const int32_t tracks[] = {1, 10};
  static const int32_t areas[] = {1, 1, 10, 100, 1, 1};
  return {
      {"SetAcquisitionMode", Guard::kIdle, [] { return SetAcquisitionMode(1); }},
      {"SetFrameTransferMode", Guard::kIdle, [] { return SetFrameTransferMode(0); }},
      {"SetNumberAccumulations", Guard::kIdle, [] { return SetNumberAccumulations(1); }},
      {"SetAccumulationCycleTime", Guard::kIdle, [] { return SetAccumulationCycleTime(0.1f); }},
      {"SetNumberKinetics", Guard::kIdle, [] { return SetNumberKinetics(1); }},
      {"SetKineticCycleTime", Guard::kIdle, [] { return SetKineticCycleTime(0.1f); }},
      {"SetExposureTime", Guard::kIdle, [] { return SetExposureTime(0.1f); }},
      {"SetTriggerMode", Guard::kIdle, [] { return SetTriggerMode(0); }},
      {"SetFastKineticsEx", Guard::kIdle,
       [] { return SetFastKineticsEx(10, 2, 0.1f, 0, 1, 1, 0); }},
      {"SetFastKinetics", Guard::kIdle, [] { return SetFastKinetics(10, 2, 0.1f, 0, 1, 1); }},
      {"GetNumberFKVShiftSpeeds", Guard::kIdle, [] { return GetNumberFKVShiftSpeeds(&i); }},
      {"SetFKVShiftSpeed", Guard::kIdle, [] { return SetFKVShiftSpeed(0); }},
      {"GetFKVShiftSpeedF", Guard::kIdle, [] { return GetFKVShiftSpeedF(0, &f); }},
      {"GetFKVShiftSpeed", Guard::kIdle, [] { return GetFKVShiftSpeed(0, &i); }},
      {"GetFKExposureTime", Guard::kIdle, [] { return GetFKExposureTime(&f); }},
      {"GetAcquisitionTimings", Guard::kIdle, [] { return GetAcquisitionTimings(&f, &f, &f); }},
      {"SetAcquisitionType", Guard::kIdle, [] { return SetAcquisitionType(0); }},
      {"SetDataType", Guard::kIdle, [] { return SetDataType(1); }},
      {"SetKestrelab", Guard::kIdle, [] { return SetKestrelab(10, 10); }},
      {"SetVirtualChip", Guard::kIdle, [] { return SetVirtualChip(0); }},
      {"SetVerticalRowBuffer", Guard::kOpened, [] { return SetVerticalRowBuffer(0); }},
      {"SetFastExtTrigger", Guard::kOpened, [] { return SetFastExtTrigger(0); }},
      {"SetReadMode", Guard::kIdle, [] { return SetReadMode(4); }},
      {"SetMultiTrack", Guard::kIdle, [] { return SetMultiTrack(1, 1, 0, &i, &i2); }},
      {"SetSingleTrack", Guard::kIdle, [] { return SetSingleTrack(10, 1); }},
      {"SetSingleTrackHBin", Guard::kIdle, [] { return SetSingleTrackHBin(1); }},
      {"SetMultiTrackHBin", Guard::kIdle, [] { return SetMultiTrackHBin(1); }},
      {"SetCustomTrackHBin", Guard::kIdle, [] { return SetCustomTrackHBin(1); }},
      {"SetFVBHBin", Guard::kIdle, [] { return SetFVBHBin(1); }},
      {"SetFullImage", Guard::kIdle, [] { return SetFullImage(1, 1); }},
      {"SetImage", Guard::kIdle, [] { return SetImage(1, 1, 1, 10, 1, 10); }},
      {"SetRandomTracks", Guard::kIdle, [] { return SetRandomTracks(1, tracks); }},
      {"SetComplexImage", Guard::kIdle, [] { return SetComplexImage(1, areas); }},
      {"SetPhotonCounting", Guard::kController, [] { return SetPhotonCounting(0); }},
      {"SetPhotonCountingThreshold", Guard::kController,
       [] { return SetPhotonCountingThreshold(10, 20); }},
      {"GetNumberHorizontalSpeeds", Guard::kIdle, [] { return GetNumberHorizontalSpeeds(&i); }},
      {"SetHorizontalSpeed", Guard::kIdle, [] { return SetHorizontalSpeed(0); }},
      {"GetHorizontalSpeed", Guard::kIdle, [] { return GetHorizontalSpeed(0, &i); }},
      {"GetNumberVerticalSpeeds", Guard::kIdle, [] { return GetNumberVerticalSpeeds(&i); }},
      {"GetVerticalSpeed", Guard::kIdle, [] { return GetVerticalSpeed(0, &i); }},
      {"SetVerticalSpeed", Guard::kIdle, [] { return SetVerticalSpeed(0); }},
      {"GetNumberADChannels", Guard::kOpened, [] { return GetNumberADChannels(&i); }},
      {"SetADChannel", Guard::kOpened, [] { return SetADChannel(0); }},
      {"GetBitDepth", Guard::kOpened, [] { return GetBitDepth(0, &i); }},
      {"GetNumberHSSpeeds", Guard::kIdle, [] { return GetNumberHSSpeeds(0, 0, &i); }},
      {"GetHSSpeed", Guard::kIdle, [] { return GetHSSpeed(0, 0, 0, &f); }},
      {"SetHSSpeed", Guard::kIdle, [] { return SetHSSpeed(0, 0); }},
      {"GetNumberVSSpeeds", Guard::kIdle, [] { return GetNumberVSSpeeds(&i); }},
      {"GetVSSpeed", Guard::kIdle, [] { return GetVSSpeed(0, &f); }},
      {"GetFastestRecommendedVSSpeed", Guard::kIdle,
       [] { return GetFastestRecommendedVSSpeed(&i, &f); }},
      {"SetVSSpeed", Guard::kIdle, [] { return SetVSSpeed(0); }},
      {"GetNumberVSAmplitudes", Guard::kIdle, [] { return GetNumberVSAmplitudes(&i); }},
      {"SetVSAmplitude", Guard::kIdle, [] { return SetVSAmplitude(0); }},
      {"GetNumberAmp", Guard::kOpened, [] { return GetNumberAmp(&i); }},
      {"GetAmpDesc", Guard::kOpened, [] { return GetAmpDesc(0, text, sizeof text); }},
      {"SetOutputAmplifier", Guard::kIdle, [] { return SetOutputAmplifier(0); }},
      {"SetBaselineClamp", Guard::kIdle, [] { return SetBaselineClamp(0); }},
      {"SetHighCapacity", Guard::kIdle, [] { return SetHighCapacity(0); }},
      {"GetNumberPreAmpGains", Guard::kIdle, [] { return GetNumberPreAmpGains(&i); }},
      {"IsPreAmpGainAvailable", Guard::kIdle, [] { return IsPreAmpGainAvailable(0, 0, 0, 0, &i); }},
      {"GetPreAmpGain", Guard::kIdle, [] { return GetPreAmpGain(0, &f); }},
      {"SetPreAmpGain", Guard::kIdle, [] { return SetPreAmpGain(0); }},
      {"SetFanMode", Guard::kIdle, [] { return SetFanMode(0); }},
      {"GetRegisterDump", Guard::kOpened, [] { return GetRegisterDump(&i); }},
      {"SetRegisterDump", Guard::kOpened, [] { return SetRegisterDump(0); }},
      {"GetCameraSerialNumber", Guard::kIdle, [] { return GetCameraSerialNumber(&i); }},
      {"GetDICameraInfo", Guard::kIdle, [] { return GetDICameraInfo(record); }},
      {"GetPixelSize", Guard::kOpened, [] { return GetPixelSize(&f, &f); }},
      {"GetCapabilities", Guard::kOpened, [] { return GetCapabilities(&caps); }},
      {"GetCameraInformation", Guard::kOpened, [] { return GetCameraInformation(0, &i); }},
  };
}

// Attaches nothing by itself, so a test can also run with no camera at all.
class SettingGuards : public SimulatedCamera {};

// No Attach and no Initialize here: the library is in the state that a reset leaves, with no
// camera opened.
TEST_F(SettingGuards, ACameraNeverOpenedAnswersNotInitialised) {
  // The guard column is not consulted, because the three kinds agree in this state. EXPECT lets
  // the loop go on, so one run names every export that answers differently.
  for (const GuardedCall& c : AllCalls()) EXPECT_EQ(c.call(), ST_NOT_INITIALIZED) << c.name;
  // Neither of these needs a camera.
  EXPECT_EQ(IdTarvoDll(), 1);
  // A valid pointer is passed, so the answer can't come from a null argument.
  float speed = 0.0f;
  EXPECT_EQ(GetAmpMaxSpeed(0, &speed), ST_NOT_SUPPORTED);
}

// InitializeDevice without the rest of Initialize leaves the camera opened but not started, the
// one state in which kController and kIdle differ.
TEST_F(SettingGuards, AnOpenedCameraRefusesOnlyWhatTalksToTheController) {
  Attach("pci-classic");
  SelectCameraZero();
  ASSERT_EQ(InitializeDevice(ConfigDir().c_str()), ST_SUCCESS);
  // The rows run in table order on one camera, so what an earlier setter stored is still in force
  // for the later calls.
  for (const GuardedCall& c : AllCalls()) {
    TarvoStatus status = c.call();
    // Only the two photon counting exports are of this kind.
    if (c.guard == Guard::kController) {
      EXPECT_EQ(status, ST_HARDWARE_ERROR) << c.name;
    } else {
      // Success is not asked for, because an export may get past its guard and still refuse for a
      // reason of its own. On a started pci-classic, for example, SetFKVShiftSpeed(0) answers
      // ST_ARG1_INVALID, as that head has no such speeds.
      EXPECT_NE(status, ST_NOT_INITIALIZED) << c.name;
    }
  }
}

// Starts from a fully initialised camera, so being opened or not can't be the reason for a
// refusal. It is a separate class because gtest wants one fixture class for each suite name.
class SettingGuardsWhileAcquiring : public StartedCamera {};

TEST_F(SettingGuardsWhileAcquiring, SettingsWaitForTheEndOfTheAcquisition) {
  // The guard reads the camera state only; the acquisition itself is not needed.
  Slot().state.store(CameraState::kAcquiring);
  // No call in this loop may end the test early, which is why the checks are EXPECT: the state has
  // to be put back after it.
  for (const GuardedCall& c : AllCalls()) {
    TarvoStatus status = c.call();
    if (c.guard == Guard::kOpened) {
      // These exports have no idle check, so any answer but ST_ACQUIRING will do, a refusal of the
      // argument included.
      EXPECT_NE(status, ST_ACQUIRING) << c.name;
    } else {
      // Covers kController as well as kIdle: both refuse an acquiring camera with the same status.
      EXPECT_EQ(status, ST_ACQUIRING) << c.name;
    }
  }
  // TearDown shuts the camera down, and it should find the idle state that Initialize left rather
  // than an acquisition that was never started.
  Slot().state.store(CameraState::kIdle);
}

}  // namespace
}  // namespace tarvo::test
