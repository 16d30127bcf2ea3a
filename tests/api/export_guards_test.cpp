// One table drives every export of the library through the camera states of a
// simulated PCI camera and checks the answer of its guard: a camera that was
// never initialised (3) answers 20075, one that is only opened (2) 20013 where
// the export talks to the controller, one that is acquiring (1) 20072 where
// the export needs an idle camera, and AbortAcquisition of an idle camera
// 20073. Where the guard lets a call through, the call must not answer with a
// refusal its guard does not have. The table has one row per export, and its
// names are the library's export list.
//
// Each call passes arguments that are valid, or harmless where they are not
// (no device at an I2C address, a file in the test's own folder), so that only
// the guard decides the answers checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "api/library.h"
#include "api/simulated_camera.h"
#include "api/usb_simulated_camera.h"
#include "tarvo.h"

namespace tarvo::test {
namespace {

enum class Guard {
  kIdle,          // 3 -> 20075, 1 -> 20072
  kController,    // 3 -> 20075, 1 -> 20072, 2 -> 20013
  kAnyState,      // 3 -> 20075, 2 -> 20013 (allowed while acquiring)
  kLockedIdle,    // 3 -> 20075, 2 -> 20013, then under the API lock 1 -> 20072
  kAbort,         // 3 -> 20075, 0 -> 20073, 2 -> 20013
  kInitialised,   // 3 -> 20075 only
  kNoneOnCamera,  // no check, but reads the camera: nothing to read in state 3 (20075)
  kDiagnostic,    // no check; the diagnostic gate, closed here (Debug=0), answers 20049
  kNone,          // no check at all
};

constexpr std::array<CameraState, 4> kStates = {CameraState::kNotInitialized, CameraState::kOpened,
                                                CameraState::kIdle, CameraState::kAcquiring};

// The refusal of `guard` in `state`, or ST_SUCCESS where the guard lets the call through.
TarvoStatus Refusal(Guard guard, CameraState state) {
  const bool notInitialised = state == CameraState::kNotInitialized;
  const bool opened = state == CameraState::kOpened;
  const bool acquiring = state == CameraState::kAcquiring;
  switch (guard) {
    case Guard::kIdle:
      if (notInitialised) return ST_NOT_INITIALIZED;
      return acquiring ? ST_ACQUIRING : ST_SUCCESS;
    case Guard::kController:
    case Guard::kLockedIdle:
      if (notInitialised) return ST_NOT_INITIALIZED;
      if (opened) return ST_HARDWARE_ERROR;
      return acquiring ? ST_ACQUIRING : ST_SUCCESS;
    case Guard::kAnyState:
      if (notInitialised) return ST_NOT_INITIALIZED;
      return opened ? ST_HARDWARE_ERROR : ST_SUCCESS;
    case Guard::kAbort:
      if (notInitialised) return ST_NOT_INITIALIZED;
      if (state == CameraState::kIdle) return ST_IDLE;
      return opened ? ST_HARDWARE_ERROR : ST_SUCCESS;
    case Guard::kInitialised:
    case Guard::kNoneOnCamera:
      return notInitialised ? ST_NOT_INITIALIZED : ST_SUCCESS;
    case Guard::kDiagnostic:
      return ST_ERROR;
    case Guard::kNone:
      return ST_SUCCESS;
  }
  return ST_SUCCESS;
}

// Where the work that a guard lets through answers with the number of a refusal.
struct WorkAnswer {
  const char* name;
  CameraState state;
  TarvoStatus status;
};
constexpr WorkAnswer kWorkAnswers[] = {
    // Sent to a controller whose program was never started.
    {"SetTriggerMode", CameraState::kOpened, ST_HARDWARE_ERROR},
    {"SetDDGTriggerMode", CameraState::kOpened, ST_HARDWARE_ERROR},
    {"SetReadMode", CameraState::kOpened, ST_HARDWARE_ERROR},
    {"SetPCIMode", CameraState::kOpened, ST_HARDWARE_ERROR},
    // The 1-Wire bridge is reached over the camera's I2C bus, through the controller.
    {"OWInit", CameraState::kOpened, ST_HARDWARE_ERROR},
    // The ring's length comes from PrepareAcquisition, guard included.
    {"GetSizeOfCircularBuffer", CameraState::kOpened, ST_HARDWARE_ERROR},
    {"GetSizeOfCircularBuffer", CameraState::kAcquiring, ST_ACQUIRING},
    // The head's record is not read while the camera acquires.
    {"SaveEEPROMToFile", CameraState::kAcquiring, ST_ACQUIRING},
};

const WorkAnswer* WorkAnswerOf(const std::string& name, CameraState state) {
  for (const WorkAnswer& answer : kWorkAnswers) {
    if (name == answer.name && state == answer.state) return &answer;
  }
  return nullptr;
}

struct Row {
  const char* name;
  Guard guard;
  std::function<TarvoStatus()> call;
};

// What the calls read and write; large enough for every call's small arguments.
struct Scratch {
  std::array<std::int32_t, 64> ints{};
  std::array<std::uint16_t, 64> shorts{};
  std::array<std::uint16_t, 64> green{};
  std::array<std::uint16_t, 64> blue{};
  std::array<float, 64> floats{};
  std::array<double, 4> doubles{};
  std::array<std::uint32_t, 4> words{};
  std::array<std::uint8_t, 64> bytes{};
  std::array<char, 260> text{};
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::uint32_t u = 0;
  float f = 0;
  float g = 0;
  TarvoCapabilities caps{sizeof(TarvoCapabilities), {}};
  std::string folder;  // the test's own folder, for the files that calls write
  std::string File(const char* name) const { return folder + "/" + name; }
};

// The calls capture `s` by reference and the pointers into it by value.
std::vector<Row> Rows(Scratch& s) {
  using G = Guard;
  std::int32_t* i = s.ints.data();
  float* fl = s.floats.data();
  std::uint8_t* by = s.bytes.data();
  char* tx = s.text.data();
  const std::int32_t tracks[] = {1, 10};
  const std::int32_t areas[] = {1, 1, 10, 100, 1, 1};
  return {
      // Cameras and the older single-device interface.
      {"GetAvailableCameras", G::kNone, [&] { return GetAvailableCameras(&s.a); }},
      {"GetCameraHandle", G::kNone, [&] { return GetCameraHandle(0, &s.a); }},
      {"SetCurrentCamera", G::kNone, [] { return SetCurrentCamera(100); }},
      {"GetCurrentCamera", G::kNone, [&] { return GetCurrentCamera(&s.a); }},
      {"GetNumberDevices", G::kNone, [&] { return GetNumberDevices(&s.a); }},
      {"SelectDevice", G::kNone, [] { return SelectDevice(0); }},
      {"GetID", G::kInitialised, [&] { return GetID(0, &s.a); }},
      {"IdTarvoDll", G::kNone, [] { return static_cast<TarvoStatus>(IdTarvoDll()); }},

      // Information.
      {"GetDetector", G::kIdle, [&] { return GetDetector(&s.a, &s.b); }},
      {"GetHeadModel", G::kIdle, [=] { return GetHeadModel(tx); }},
      {"GetControllerCardModel", G::kNoneOnCamera, [=] { return GetControllerCardModel(tx); }},
      {"GetHardwareVersion", G::kController, [=] { return GetHardwareVersion(i, i, i, i, i, i); }},
      {"GetSoftwareVersion", G::kController, [=] { return GetSoftwareVersion(i, i, i, i, i, i); }},
      {"GetCameraSerialNumber", G::kIdle, [&] { return GetCameraSerialNumber(&s.a); }},
      {"GetDICameraInfo", G::kIdle, [=] { return GetDICameraInfo(by); }},
      {"GetPixelSize", G::kNoneOnCamera, [&] { return GetPixelSize(&s.f, &s.g); }},
      {"GetCapabilities", G::kNoneOnCamera, [&] { return GetCapabilities(&s.caps); }},
      {"GetCameraInformation", G::kNoneOnCamera, [&] { return GetCameraInformation(0, &s.a); }},

      // Acquisition settings.
      {"SetAcquisitionMode", G::kIdle, [] { return SetAcquisitionMode(1); }},
      {"SetFrameTransferMode", G::kIdle, [] { return SetFrameTransferMode(0); }},
      {"SetNumberAccumulations", G::kIdle, [] { return SetNumberAccumulations(1); }},
      {"SetAccumulationCycleTime", G::kIdle, [] { return SetAccumulationCycleTime(0.1f); }},
      {"SetNumberKinetics", G::kIdle, [] { return SetNumberKinetics(1); }},
      {"SetKineticCycleTime", G::kIdle, [] { return SetKineticCycleTime(0.1f); }},
      {"SetExposureTime", G::kIdle, [] { return SetExposureTime(0.01f); }},
      {"SetTriggerMode", G::kIdle, [] { return SetTriggerMode(0); }},
      {"SetFastKineticsEx", G::kIdle, [] { return SetFastKineticsEx(10, 2, 0.1f, 0, 1, 1, 0); }},
      {"SetFastKinetics", G::kIdle, [] { return SetFastKinetics(10, 2, 0.1f, 0, 1, 1); }},
      {"GetNumberFKVShiftSpeeds", G::kIdle, [&] { return GetNumberFKVShiftSpeeds(&s.a); }},
      {"SetFKVShiftSpeed", G::kIdle, [] { return SetFKVShiftSpeed(0); }},
      {"GetFKVShiftSpeedF", G::kIdle, [&] { return GetFKVShiftSpeedF(0, &s.f); }},
      {"GetFKVShiftSpeed", G::kIdle, [&] { return GetFKVShiftSpeed(0, &s.a); }},
      {"GetFKExposureTime", G::kIdle, [&] { return GetFKExposureTime(&s.f); }},
      {"GetAcquisitionTimings", G::kIdle, [=] { return GetAcquisitionTimings(fl, fl, fl); }},
      {"SetAcquisitionType", G::kIdle, [] { return SetAcquisitionType(0); }},
      {"SetDataType", G::kIdle, [] { return SetDataType(1); }},
      {"SetKestrelab", G::kIdle, [] { return SetKestrelab(10, 10); }},
      {"SetVirtualChip", G::kIdle, [] { return SetVirtualChip(0); }},
      {"SetVerticalRowBuffer", G::kNoneOnCamera, [] { return SetVerticalRowBuffer(0); }},
      {"SetFastExtTrigger", G::kNoneOnCamera, [] { return SetFastExtTrigger(0); }},
      {"SetPhotonCounting", G::kController, [] { return SetPhotonCounting(0); }},
      {"SetPhotonCountingThreshold", G::kController,
       [] { return SetPhotonCountingThreshold(10, 20); }},
      {"SetMessageWindow", G::kIdle, [] { return SetMessageWindow(nullptr); }},

      // Read modes and read-out areas.
      {"SetReadMode", G::kIdle, [] { return SetReadMode(4); }},
      {"SetMultiTrack", G::kIdle, [&] { return SetMultiTrack(1, 1, 0, &s.a, &s.b); }},
      {"SetSingleTrack", G::kIdle, [] { return SetSingleTrack(10, 1); }},
      {"SetSingleTrackHBin", G::kIdle, [] { return SetSingleTrackHBin(1); }},
      {"SetMultiTrackHBin", G::kIdle, [] { return SetMultiTrackHBin(1); }},
      {"SetCustomTrackHBin", G::kIdle, [] { return SetCustomTrackHBin(1); }},
      {"SetFVBHBin", G::kIdle, [] { return SetFVBHBin(1); }},
      {"SetFullImage", G::kIdle, [] { return SetFullImage(1, 1); }},
      {"SetImage", G::kIdle, [] { return SetImage(1, 1, 1, 10, 1, 10); }},
      {"SetRandomTracks", G::kIdle, [=] { return SetRandomTracks(1, tracks); }},
      {"SetComplexImage", G::kIdle, [=] { return SetComplexImage(1, areas); }},

      // Speeds, amplifiers and gains.
      {"GetNumberHorizontalSpeeds", G::kIdle, [&] { return GetNumberHorizontalSpeeds(&s.a); }},
      {"SetHorizontalSpeed", G::kIdle, [] { return SetHorizontalSpeed(0); }},
      {"GetHorizontalSpeed", G::kIdle, [&] { return GetHorizontalSpeed(0, &s.a); }},
      {"GetNumberVerticalSpeeds", G::kIdle, [&] { return GetNumberVerticalSpeeds(&s.a); }},
      {"GetVerticalSpeed", G::kIdle, [&] { return GetVerticalSpeed(0, &s.a); }},
      {"SetVerticalSpeed", G::kIdle, [] { return SetVerticalSpeed(0); }},
      {"GetNumberADChannels", G::kNoneOnCamera, [&] { return GetNumberADChannels(&s.a); }},
      {"SetADChannel", G::kNoneOnCamera, [] { return SetADChannel(0); }},
      {"GetBitDepth", G::kNoneOnCamera, [&] { return GetBitDepth(0, &s.a); }},
      {"GetNumberHSSpeeds", G::kIdle, [&] { return GetNumberHSSpeeds(0, 0, &s.a); }},
      {"GetHSSpeed", G::kIdle, [&] { return GetHSSpeed(0, 0, 0, &s.f); }},
      {"SetHSSpeed", G::kIdle, [] { return SetHSSpeed(0, 0); }},
      {"GetNumberVSSpeeds", G::kIdle, [&] { return GetNumberVSSpeeds(&s.a); }},
      {"GetVSSpeed", G::kIdle, [&] { return GetVSSpeed(0, &s.f); }},
      {"GetFastestRecommendedVSSpeed", G::kIdle,
       [&] { return GetFastestRecommendedVSSpeed(&s.a, &s.f); }},
      {"SetVSSpeed", G::kIdle, [] { return SetVSSpeed(0); }},
      {"GetNumberVSAmplitudes", G::kIdle, [&] { return GetNumberVSAmplitudes(&s.a); }},
      {"SetVSAmplitude", G::kIdle, [] { return SetVSAmplitude(0); }},
      {"GetNumberAmp", G::kNoneOnCamera, [&] { return GetNumberAmp(&s.a); }},
      {"GetAmpMaxSpeed", G::kNone, [&] { return GetAmpMaxSpeed(0, &s.f); }},
      {"GetAmpDesc", G::kInitialised, [=] { return GetAmpDesc(0, tx, 64); }},
      {"SetOutputAmplifier", G::kIdle, [] { return SetOutputAmplifier(0); }},
      {"SetBaselineClamp", G::kIdle, [] { return SetBaselineClamp(0); }},
      {"SetHighCapacity", G::kIdle, [] { return SetHighCapacity(0); }},
      {"GetNumberPreAmpGains", G::kIdle, [&] { return GetNumberPreAmpGains(&s.a); }},
      {"IsPreAmpGainAvailable", G::kIdle, [&] { return IsPreAmpGainAvailable(0, 0, 0, 0, &s.a); }},
      {"GetPreAmpGain", G::kIdle, [&] { return GetPreAmpGain(0, &s.f); }},
      {"SetPreAmpGain", G::kIdle, [] { return SetPreAmpGain(0); }},
      {"SetFanMode", G::kIdle, [] { return SetFanMode(0); }},
      // On a PCI camera; some USB camera types pass while acquiring (below).
      {"SetEMCCDGain", G::kController, [] { return SetEMCCDGain(0); }},
      {"GetRegisterDump", G::kNoneOnCamera, [&] { return GetRegisterDump(&s.a); }},
      {"SetRegisterDump", G::kNoneOnCamera, [] { return SetRegisterDump(0); }},

      // Acquisition control. Every wait is cancelled first, so none blocks.
      {"PrepareAcquisition", G::kController, [] { return PrepareAcquisition(); }},
      {"StartAcquisition", G::kController, [] { return StartAcquisition(); }},
      {"AbortAcquisition", G::kAbort, [] { return AbortAcquisition(); }},
      {"GetStatus", G::kInitialised, [&] { return GetStatus(&s.a); }},
      {"WaitForAcquisition", G::kNone,
       [] {
         CancelWait();
         return WaitForAcquisition();
       }},
      {"WaitForAcquisitionByHandle", G::kNone,
       [] {
         CancelWait();
         return WaitForAcquisitionByHandle(100);
       }},
      {"CancelWait", G::kNone,
       [] {
         TarvoStatus status = CancelWait();
         WaitForAcquisition();  // takes the cancel back
         return status;
       }},
      {"FreeInternalMemory", G::kController, [] { return FreeInternalMemory(); }},

      // Data retrieval and the circular buffer.
      {"GetAcquiredData", G::kController, [=] { return GetAcquiredData(i, 64); }},
      {"GetAcquiredData16", G::kController, [&] { return GetAcquiredData16(s.shorts.data(), 64); }},
      {"GetAcquiredFloatData", G::kController, [=] { return GetAcquiredFloatData(fl, 64); }},
      {"GetNewData", G::kAnyState, [=] { return GetNewData(i, 64); }},
      {"GetNewData16", G::kAnyState, [&] { return GetNewData16(s.shorts.data(), 64); }},
      {"GetNewFloatData", G::kAnyState, [=] { return GetNewFloatData(fl, 64); }},
      {"GetAllDMAData", G::kAnyState, [=] { return GetAllDMAData(i, 64); }},
      {"GetMostRecentImage", G::kAnyState, [=] { return GetMostRecentImage(i, 64); }},
      {"GetMostRecentImage16", G::kAnyState,
       [&] { return GetMostRecentImage16(s.shorts.data(), 64); }},
      {"GetNumberNewImages", G::kAnyState, [&] { return GetNumberNewImages(&s.a, &s.b); }},
      {"GetImages", G::kAnyState, [&] { return GetImages(1, 1, s.ints.data(), 64, &s.a, &s.b); }},
      {"GetImages16", G::kAnyState,
       [&] { return GetImages16(1, 1, s.shorts.data(), 64, &s.a, &s.b); }},
      {"GetOldestImage", G::kAnyState, [=] { return GetOldestImage(i, 64); }},
      {"GetOldestImage16", G::kAnyState, [&] { return GetOldestImage16(s.shorts.data(), 64); }},
      {"GetTotalNumberImagesAcquired", G::kInitialised,
       [&] { return GetTotalNumberImagesAcquired(&s.a); }},
      {"GetAcquisitionProgress", G::kInitialised,
       [&] { return GetAcquisitionProgress(&s.a, &s.b); }},
      {"GetSizeOfCircularBuffer", G::kInitialised, [&] { return GetSizeOfCircularBuffer(&s.a); }},
      {"SetSpool", G::kIdle, [&] { return SetSpool(0, 0, s.File("spool").c_str(), 10); }},
      {"GetSpoolProgress", G::kInitialised, [&] { return GetSpoolProgress(&s.a); }},
      {"SetBackground", G::kIdle, [=] { return SetBackground(i, 64); }},
      {"GetBackground", G::kIdle, [=] { return GetBackground(i, 64); }},
      {"GetMostRecentColorImage16", G::kNoneOnCamera,
       [&] {
         return GetMostRecentColorImage16(64, 0, s.shorts.data(), s.green.data(), s.blue.data());
       }},

      // Data filters and the merge of spectral orders.
      {"SetFilterMode", G::kIdle, [] { return SetFilterMode(0); }},
      {"GetFilterMode", G::kIdle, [&] { return GetFilterMode(&s.a); }},
      {"SetFilterParameters", G::kIdle,
       [] { return SetFilterParameters(3, 1.5f, 5, 2.0f, 10, 100); }},
      {"Merge", G::kController,
       [&] {
         return Merge(s.ints.data(), 1, 8, 8, s.floats.data(), 0, 1, s.ints.data() + 32, &s.f,
                      &s.g);
       }},

      // Temperature and cooler.
      {"SetTemperature", G::kLockedIdle, [] { return SetTemperature(-20); }},
      {"GetTemperatureRange", G::kIdle, [&] { return GetTemperatureRange(&s.a, &s.b); }},
      {"CoolerON", G::kController, [] { return CoolerON(); }},
      {"CoolerOFF", G::kController, [] { return CoolerOFF(); }},
      {"GetTemperatureF", G::kLockedIdle, [&] { return GetTemperatureF(&s.f); }},
      {"GetTemperature", G::kLockedIdle, [&] { return GetTemperature(&s.a); }},
      {"SetCoolerMode", G::kIdle, [] { return SetCoolerMode(0); }},

      // Saving.
      {"SaveAsCommentedSif", G::kController,
       [&] { return SaveAsCommentedSif(s.File("a.sif").c_str(), "comment"); }},
      {"SaveAsSif", G::kController, [&] { return SaveAsSif(s.File("b.sif").c_str()); }},
      {"SetSifComment", G::kNone, [] { return SetSifComment("comment"); }},
      {"SaveAsEDF", G::kController, [&] { return SaveAsEDF(s.File("a.edf").c_str(), 0); }},
      {"SaveAsTiff", G::kController,
       [&] { return SaveAsTiff(s.File("a.tif").c_str(), nullptr, 1, 1); }},
      {"SaveAsBmp", G::kController,
       [&] { return SaveAsBmp(s.File("a.bmp").c_str(), nullptr, 0, 0); }},
      {"SaveToClipBoard", G::kController, [] { return SaveToClipBoard(nullptr); }},

      // The head's EEPROM.
      {"SaveEEPROMToFile", G::kNoneOnCamera,
       [&] { return SaveEEPROMToFile(s.File("head.ini").c_str()); }},
      {"LoadEEPROM", G::kDiagnostic, [&] { return LoadEEPROM(s.File("head.ini").c_str()); }},

      // Shutter and auxiliary ports.
      {"SetShutter", G::kController, [] { return SetShutter(1, 0, 0, 0); }},
      {"OutAuxPort", G::kController, [] { return OutAuxPort(1, 0); }},
      {"InAuxPort", G::kController, [&] { return InAuxPort(1, &s.a); }},
      {"IsInternalMechanicalShutter", G::kNoneOnCamera,
       [&] { return IsInternalMechanicalShutter(&s.a); }},

      // Events, PCI and DMA.
      {"SetDriverEvent", G::kNoneOnCamera, [] { return SetDriverEvent(nullptr); }},
      {"GetCameraEventStatus", G::kNoneOnCamera, [&] { return GetCameraEventStatus(&s.u); }},
      {"SetAcqStatusEvent", G::kNoneOnCamera, [] { return SetAcqStatusEvent(nullptr); }},
      {"SetPCIMode", G::kIdle, [] { return SetPCIMode(1, 0); }},
      {"SetUserEvent", G::kIdle, [] { return SetUserEvent(nullptr); }},
      {"SetStorageMode", G::kIdle, [] { return SetStorageMode(0); }},
      {"SetNextAddress", G::kInitialised, [] { return SetNextAddress(0, 0, 0, 0, 0); }},
      {"SetNextAddress16", G::kInitialised, [] { return SetNextAddress16(0, 0, 0, 0, 0); }},
      {"UnMapPhysicalAddress", G::kInitialised, [] { return UnMapPhysicalAddress(); }},
      {"SetDMAParameters", G::kInitialised, [] { return SetDMAParameters(1, 0.01f); }},
      {"GetImagesPerDMA", G::kNoneOnCamera, [&] { return GetImagesPerDMA(&s.u); }},
      {"GetPhysicalDMAAddress", G::kNoneOnCamera,
       [&] { return GetPhysicalDMAAddress(&s.words[0], &s.words[1]); }},
      {"GetSlotBusDeviceFunction", G::kNoneOnCamera,
       [&] {
         return GetSlotBusDeviceFunction(&s.words[0], &s.words[1], &s.words[2], &s.words[3]);
       }},

      // I2C, at an address where no chip answers.
      {"I2CBurstWrite", G::kController, [=] { return I2CBurstWrite(0x7E, 1, by); }},
      {"I2CBurstRead", G::kController, [=] { return I2CBurstRead(0x7E, 1, by); }},
      {"I2CReset", G::kController, [] { return I2CReset(); }},
      // On a PCI camera; some USB camera types pass while acquiring (below).
      {"I2CRead", G::kController, [=] { return I2CRead(0x7E, 0, by); }},
      {"I2CWrite", G::kController, [] { return I2CWrite(0x7E, 0, 0); }},
      {"DisableI2CWritingToVertClockVoltAmp", G::kDiagnostic,
       [] { return DisableI2CWritingToVertClockVoltAmp(0); }},
      {"SetEMClockCompensation", G::kDiagnostic, [] { return SetEMClockCompensation(0); }},
      {"SetPixelMode", G::kNone, [] { return SetPixelMode(0, 0); }},

      // Intensifier gain and gating.
      {"SetGain", G::kController, [] { return SetGain(0); }},
      {"SetMCPGating", G::kController, [] { return SetMCPGating(0); }},
      {"SetGateMode", G::kController, [] { return SetGateMode(0); }},
      {"GetHVflag", G::kIdle, [&] { return GetHVflag(&s.a); }},
      {"GetMCPGain", G::kIdle, [=] { return GetMCPGain(1, i, fl); }},
      {"GetMCPVoltage", G::kIdle, [&] { return GetMCPVoltage(&s.a); }},

      // Delay generator and GPIB.
      {"SetDelayGenerator", G::kController, [] { return SetDelayGenerator(0, 0, 0); }},
      {"SetGate", G::kController, [] { return SetGate(0.0f, 1e-6f, 0.0f); }},
      {"GPIBSend", G::kNone, [] { return GPIBSend(0, 7, "*IDN?"); }},
      {"GPIBReceive", G::kNone, [=] { return GPIBReceive(0, 7, tx, 64); }},
      {"SetDDGTimes", G::kController, [] { return SetDDGTimes(0.0, 0.0, 1e-6); }},
      {"SetDDGTriggerMode", G::kIdle, [] { return SetDDGTriggerMode(0); }},
      {"SetDDGGain", G::kController, [] { return SetDDGGain(0); }},
      {"SetDDGIOC", G::kController, [] { return SetDDGIOC(0); }},
      {"SetDDGColvane", G::kController, [] { return SetDDGColvane(0); }},
      {"SetDDGInsertionDelay", G::kController, [] { return SetDDGInsertionDelay(0); }},
      {"SetDDGIOCFrequency", G::kController, [] { return SetDDGIOCFrequency(1000.0); }},
      {"GetDDGIOCPulses", G::kController, [&] { return GetDDGIOCPulses(&s.a); }},
      {"SetDDGGateStep", G::kController, [] { return SetDDGGateStep(0.0); }},
      {"SetDDGVariableGateStep", G::kController,
       [] { return SetDDGVariableGateStep(1, 0.0, 0.0); }},
      {"SetDDGAddress", G::kNone, [] { return SetDDGAddress(0, 1, 2, 3, 4); }},
      {"GetDDGPulse", G::kController,
       [&] { return GetDDGPulse(1e-6, 1e-9, &s.doubles[0], &s.doubles[1]); }},

      // 1-Wire: the network checks no camera state; without a camera there is
      // nothing to bind it to.
      {"OWInit", G::kNoneOnCamera, [] { return OWInit(0x18); }},
      {"OWGetNbDevices", G::kNone, [] { return OWGetNbDevices(); }},
      {"OWGetDeviceID", G::kNone, [=] { return OWGetDeviceID(0, by); }},
      {"OWWriteMem", G::kNone, [=] { return OWWriteMem(0, 0, 1, by); }},
      {"OWReadMem", G::kNone, [=] { return OWReadMem(0, 0, 1, by); }},
      {"OWLockMemPageRegister", G::kNone, [] { return OWLockMemPageRegister(0, 0, 0); }},
      {"OWPulsePIO", G::kNone, [] { return OWPulsePIO(0, 0); }},
      {"OWReadPIORegister", G::kNone, [=] { return OWReadPIORegister(0, 0, by); }},
      {"OWReadPIO", G::kNone, [=] { return OWReadPIO(0, by); }},
      {"OWResetPIOActivityLatch", G::kNone, [] { return OWResetPIOActivityLatch(0); }},
      {"OWSetMemPageRegister", G::kNone, [] { return OWSetMemPageRegister(0, 0, 0); }},
      {"OWSetPIO", G::kNone, [] { return OWSetPIO(0, 0, 0); }},
      {"OWWritePIORegister", G::kNone, [] { return OWWritePIORegister(0, 0, 0); }},
      {"OWSetTransmissionMode", G::kNone, [] { return OWSetTransmissionMode(0); }},
  };
}

// The life-cycle exports, each with a rule of its own (LifeCycleExportsKeepTheirRules).
const std::set<std::string> kLifeCycle = {"Initialize", "InitializeDevice", "ShutDown"};

std::vector<std::string> ExportList() {
  std::ifstream file(TARVO_TESTS_DIR "/api/export_names.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

const char* StateName(CameraState state) {
  switch (state) {
    case CameraState::kNotInitialized:
      return "not initialised";
    case CameraState::kOpened:
      return "opened";
    case CameraState::kIdle:
      return "idle";
    case CameraState::kAcquiring:
      return "acquiring";
  }
  return "?";
}

class ExportGuards : public SimulatedCamera {
 protected:
  void SetUp() override {
    SimulatedCamera::SetUp();
    Attach("pci-classic");
    SelectCameraZero();
    scratch_.folder = ConfigDir();
  }

  CameraState State() { return TheLibrary().Slot(0).State(); }

  // Brings camera 0 into `target` the way a client does, from a fresh start
  // when it is in another state (a call may have changed its state or settings).
  void Enter(CameraState target) {
    if (State() == target) return;
    ASSERT_EQ(ShutDown(), ST_SUCCESS);
    SelectCameraZero();
    if (target == CameraState::kNotInitialized) return;
    if (target == CameraState::kOpened) {
      ASSERT_EQ(InitializeDevice(ConfigDir().c_str()), ST_SUCCESS);
      return;
    }
    ASSERT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS);
    if (target == CameraState::kIdle) return;
    // Runs until aborted, so that it is still acquiring whenever a call is made.
    ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  }

  // Every row's call in `state`: the guard's refusal where it has one (or the
  // work's answer of kWorkAnswers), else none of the refusals of that state.
  void DriveEveryRowThrough(CameraState state) {
    for (const Row& row : Rows(scratch_)) {
      Enter(state);
      ASSERT_EQ(State(), state);
      const WorkAnswer* work = WorkAnswerOf(row.name, state);
      const TarvoStatus want = work != nullptr ? work->status : Refusal(row.guard, state);
      const TarvoStatus got = row.call();
      if (want != ST_SUCCESS) {
        EXPECT_EQ(got, want) << row.name << " while " << StateName(state);
      } else {
        for (TarvoStatus refusal : {ST_NOT_INITIALIZED, ST_HARDWARE_ERROR, ST_ACQUIRING, ST_IDLE}) {
          if (Refused(state, refusal)) {
            EXPECT_NE(got, refusal) << row.name << " while " << StateName(state);
          }
        }
      }
    }
  }

  // Whether `status` is the refusal that a guard gives in `state`.
  static bool Refused(CameraState state, TarvoStatus status) {
    switch (state) {
      case CameraState::kNotInitialized:
        return status == ST_NOT_INITIALIZED;
      case CameraState::kOpened:
        return status == ST_HARDWARE_ERROR;
      case CameraState::kIdle:
        return status == ST_IDLE;
      case CameraState::kAcquiring:
        return status == ST_ACQUIRING;
    }
    return false;
  }

  Scratch scratch_;
};

TEST_F(ExportGuards, TheTableHasOneRowForEveryExport) {
  std::vector<std::string> rows;
  for (const Row& row : Rows(scratch_)) rows.push_back(row.name);
  rows.insert(rows.end(), kLifeCycle.begin(), kLifeCycle.end());
  std::sort(rows.begin(), rows.end());
  const auto twice = std::adjacent_find(rows.begin(), rows.end());
  if (twice != rows.end()) ADD_FAILURE() << *twice << " has two rows";
  std::vector<std::string> exports = ExportList();
  std::sort(exports.begin(), exports.end());
  ASSERT_EQ(exports.size(), 200u);
  EXPECT_EQ(rows, exports);
}

TEST_F(ExportGuards, ACameraNeverInitialisedAnswersNotInitialised) {
  DriveEveryRowThrough(CameraState::kNotInitialized);
}

TEST_F(ExportGuards, AnOpenedCameraRefusesWhatTalksToTheController) {
  DriveEveryRowThrough(CameraState::kOpened);
}

TEST_F(ExportGuards, AnIdleCameraRefusesOnlyAnAbort) { DriveEveryRowThrough(CameraState::kIdle); }

TEST_F(ExportGuards, AnAcquiringCameraRefusesWhatNeedsItIdle) {
  DriveEveryRowThrough(CameraState::kAcquiring);
}

TEST_F(ExportGuards, LifeCycleExportsKeepTheirRules) {
  // InitializeDevice of a started camera answers at once and changes nothing.
  for (CameraState state : {CameraState::kIdle, CameraState::kAcquiring}) {
    Enter(state);
    EXPECT_EQ(InitializeDevice(ConfigDir().c_str()), ST_SUCCESS) << StateName(state);
    EXPECT_EQ(State(), state) << StateName(state);
  }
  // Initialize completes the start-up of a camera that was never or only opened.
  for (CameraState state : {CameraState::kNotInitialized, CameraState::kOpened}) {
    Enter(state);
    EXPECT_EQ(Initialize(ConfigDir().c_str()), ST_SUCCESS) << StateName(state);
    EXPECT_EQ(State(), CameraState::kIdle) << StateName(state);
  }
  // ShutDown ends every state.
  for (CameraState state : kStates) {
    Enter(state);
    EXPECT_EQ(ShutDown(), ST_SUCCESS) << StateName(state);
    EXPECT_EQ(State(), CameraState::kNotInitialized) << StateName(state);
  }
}

// SetEMCCDGain passes while acquiring on USB camera types 4, 6, 8 and 10, and
// I2CRead on types 4 and 6; other cameras answer 20072 then.
class UsbCameraGuards : public UsbSimulatedCameras {};

TEST_F(UsbCameraGuards, SomeUsbCameraTypesTakeGainAndI2CReadsWhileAcquiring) {
  struct Case {
    const char* profile;  // camera index = position here
    bool gainWhileAcquiring;
    bool i2cReadWhileAcquiring;
  };
  const Case cases[] = {{"usb-em", true, true},       // camera type 6
                        {"usb-gated", true, false}};  // camera type 10
  Attach({cases[0].profile, cases[1].profile});
  for (std::int32_t index = 0; index < 2; ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.profile);
    Select(index);
    ASSERT_EQ(Initialize(ConfigDir(index).c_str()), ST_SUCCESS);
    ASSERT_EQ(SetAcquisitionMode(5), ST_SUCCESS);
    ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
    std::uint8_t value = 0;
    const TarvoStatus gain = SetEMCCDGain(0);
    const TarvoStatus read = I2CRead(0x7E, 0, &value);
    if (c.gainWhileAcquiring) {
      EXPECT_NE(gain, ST_ACQUIRING);
    } else {
      EXPECT_EQ(gain, ST_ACQUIRING);
    }
    if (c.i2cReadWhileAcquiring) {
      EXPECT_NE(read, ST_ACQUIRING);
    } else {
      EXPECT_EQ(read, ST_ACQUIRING);
    }
    EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
    EXPECT_EQ(ShutDown(), ST_SUCCESS);
  }
}

}  // namespace
}  // namespace tarvo::test
