#include "api/life_cycle.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include "accessories/zpt/zpt_control.h"
#include "api/acquisition_control.h"
#include "api/cooler_control.h"
#include "api/guard.h"
#include "api/intensified_head.h"
#include "api/library.h"
#include "api/sequencer_head.h"
#include "api/temperature_monitor.h"
#include "controller/micro.h"
#include "head/config_path.h"
#include "head/detector_config.h"
#include "patterns/acq_timings.h"
#include "patterns/pattern_store.h"
#include "platform/event.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "platform/system.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

// FPGA images and controller card models chosen by the hardware version.
constexpr std::uint16_t kHighSpeedHardware = 38;
constexpr const char* kHighSpeedFpga = "vexa40.rbf";
constexpr const char* kHighSpeedSecondFpga = "vexa10.rbf";
constexpr const char* kDefaultFpga = "vexa.rbf";
constexpr const char* kCardType1Model = "KMX-23";
constexpr const char* kHighSpeedModel = "KMX-22";
constexpr const char* kDefaultModel = "KMX-20";
constexpr std::size_t kFlexFileCapacity = 49;   // 48 characters
constexpr std::size_t kCardModelCapacity = 10;  // 9 characters

// Controller program versions with special rules.
constexpr std::uint16_t kFirstVersionWithCoolerRamp = 54;
constexpr std::uint16_t kFirstAltPixelTimeVersion = 501;
constexpr std::uint16_t kLastAltPixelTimeVersion = 519;
constexpr std::uint16_t kFirstVersionNeedingNewDriver = 30;
constexpr std::uint32_t kFirstSufficientDriverBuild = 1024;

constexpr std::uint32_t kSettleAfterStartUpMs = 2000;

// Head electronics on the camera's I2C bus that the shut-down touches.
constexpr std::uint8_t kGateControlRegister = 0x0D;  // of the intensifier's delay generator

// The controller object chose the camera's device: a USB camera is one whose
// index lies below the number of USB cameras that its USB library can open.
bool IsUsbCamera(Library& library, std::int32_t index) {
  const CameraSlot& slot = library.Slot(index);
  return slot.micro && slot.micro->IsUsb();
}

// A USB camera's firmware and head serial number, before its device is opened.
// A camera that can't be brought up stays not initialised.
TarvoStatus BringUpUsbCamera(Library& library, std::int32_t index, const char* directory) {
  CameraSlot& slot = library.Slot(index);
  Micro& micro = *slot.micro;
  std::int32_t usbDevices = 0;
  if (micro.IsUsbLibraryLoaded()) micro.GetNumberUSBDevices(usbDevices);
  FreePatternData(library.PatternData().Store(index));
  library.PatternData().SelectPatternCamera(index);
  slot.settings->IsUSB = 1;
  return micro.BringUpUsbCamera(directory != nullptr ? directory : "", *slot.settings, usbDevices);
}

// --- Opening --------------------------------------------------------------------

TarvoStatus OpenSlot(Library& library, std::int32_t index, const char* directory) {
  CameraSlot& slot = library.Slot(index);
  if (slot.State() == CameraState::kNotInitialized) slot.opened = true;
  if (!slot.settings) {
    slot.settings = std::make_unique<AcqData>();
    ApplyHeadGeneratorAddressing(library.HeadGenerator(), *slot.settings);
  }
  AcqData& acq = *slot.settings;

  library.SetConfigFilePath(MakeConfigFilePath(directory, platform::OwnModulePath()));
  const std::string& configPath = library.ConfigFilePath();
  acq.SetIniPath(configPath);

  if (!slot.micro) {
    MicroSetup setup;
    setup.IniPath = configPath;
    setup.CameraIndex = index;
    setup.Records = &library.DeviceRecords(index);
    setup.UsbCameraCount = library.UsbCameraCount();
    slot.micro = std::make_unique<Micro>(std::move(setup));
  }
  Micro& micro = *slot.micro;
  // A head with the I2C sequencer compiles its programs into this camera's store.
  micro.AttachPatterns(library.PatternData().Store(index), slot.compileContext);

  // A missing or incomplete file does not stop the opening: the head record then
  // describes the head. The reset compensation of intensified heads is one value
  // for the process: the camera opened last sets it.
  const DetectorConfigResult config =
      ReadDetectorConfig(configPath, micro.IsUsb(), acq, slot.config);
  SetIOCResetCompensation(static_cast<float>(config.IocResetCompensationMs));
  if (micro.IsUsb()) {
    const TarvoStatus usb = BringUpUsbCamera(library, index, directory);
    if (usb != ST_SUCCESS) return usb;
  }

  micro.identity.I2CSequencerFlag = acq.Vexa;
  micro.identity.IniPath = configPath;
  slot.state.store(CameraState::kOpened);
  return micro.OpenDriver(0);
}

// --- Start-up of a PCI controller --------------------------------------------------

std::string ChooseFpgaFile(Micro& micro, const HardwareVersion& hardware,
                           const std::string& configPath) {
  if (hardware.Numbers[1] == kHighSpeedHardware) {
    micro.identity.HighSpeedController = 1;
    return kHighSpeedFpga;
  }
  if (micro.identity.HighSpeedController == 1) return kHighSpeedSecondFpga;
  std::string head =
      platform::ReadIniString("System", "Head", "ERROR", kFlexFileCapacity, configPath);
  return platform::ReadIniString(head, "FlexFile", kDefaultFpga, kFlexFileCapacity, configPath);
}

std::string ChooseCardModel(const Micro& micro, const HardwareVersion& hardware,
                            const std::string& configPath) {
  if (micro.identity.CardType1 != 0) return kCardType1Model;
  if (hardware.Numbers[1] == kHighSpeedHardware) return kHighSpeedModel;
  return platform::ReadIniString("System", "Controller", kDefaultModel, kCardModelCapacity,
                                 configPath);
}

// Loads the controller program and the FPGA image; card type 1 runs its own.
TarvoStatus BootController(Library& library, CameraSlot& slot) {
  Micro& micro = *slot.micro;
  const std::string& configPath = library.ConfigFilePath();
  TarvoStatus status = ST_SUCCESS;
  if (micro.identity.CardType1 == 0)
    status = micro.LoadControllerProgram(slot.config.ControllerProgramPath);

  HardwareVersion hardware = micro.GetHardwareVersion();
  std::string fpgaFile = ChooseFpgaFile(micro, hardware, configPath);
  micro.SetControllerCardModel(ChooseCardModel(micro, hardware, configPath));
  slot.fpgaPath = platform::DriveAndDirectory(configPath) + fpgaFile;

  if (status == ST_SUCCESS && micro.identity.CardType1 == 0)
    status = micro.LoadFpgaImage(slot.fpgaPath);
  return status;
}

// The rules that the controller program's version sets, and the driver check.
TarvoStatus ApplyVersionRules(Library& library, std::int32_t index, CameraSlot& slot) {
  Micro& micro = *slot.micro;
  AcqData& acq = *slot.settings;
  micro.GetHardwareVersion();
  std::uint16_t version = micro.GetFirmwareVersion().ProgramVersion;
  // The XR4 ramp steps by the settings' limits whether or not the controller
  // program ramps its own cooler.
  micro.SetCoolerLimits(acq.TemperatureRate, acq.TemperatureShutdown);
  if (version >= kFirstVersionWithCoolerRamp) {
    micro.SetCoolerRamp(acq.TemperatureRate, acq.TemperatureShutdown);
  }
  if (version >= kFirstAltPixelTimeVersion && version <= kLastAltPixelTimeVersion) {
    acq.AltPixelTimeValid = 1;
    acq.AltPixelTime = 1.0e-6f;
  }
  if (!IsUsbCamera(library, index)) {
    std::uint32_t build = micro.GetDriverVersion() & 0xFFFFu;
    if (version >= kFirstVersionNeedingNewDriver && build < kFirstSufficientDriverBuild) {
      return ST_MEMORY_ERROR;
    }
  }
  return ST_SUCCESS;
}

TarvoStatus AllocateDmaBuffer(CameraSlot& slot) {
  AcqData& acq = *slot.settings;
  std::int32_t height = acq.DetectorHeight;
  if (acq.PhotonCountingCCD != 0 && acq.Vexa == 0) height += 1;
  TarvoStatus status = slot.micro->AllocateDmaBuffer(static_cast<std::uint32_t>(acq.DetectorWidth),
                                                     static_cast<std::uint32_t>(height));
  return status == ST_SUCCESS ? ST_SUCCESS : ST_MEMORY_ERROR;
}

// A sensor without rows or columns, or a slow-speed factor below 1, would divide by
// zero in every later frame computation.
bool HasUsableGeometry(const AcqData& acq) {
  return acq.DetectorWidth >= 1 && acq.DetectorHeight >= 1 && acq.SlowVerticalSpeedFactor >= 1;
}

std::array<std::int32_t, 6> MakeParameterBlock(const AcqData& acq) {
  std::int32_t s = acq.SlowVerticalSpeedFactor;
  auto dummy = [&](int i) { return static_cast<std::int32_t>(acq.DummyPixels[i]); };
  return {dummy(3) * s, acq.DetectorHeight * s, dummy(2) * s,
          dummy(1),     acq.DetectorWidth,      dummy(0)};
}

// The start-up under the API lock; answers the first failing status.
TarvoStatus StartUpLocked(Library& library, std::int32_t index) {
  CameraSlot& slot = library.Slot(index);
  Micro& micro = *slot.micro;
  AcqData& acq = *slot.settings;

  TarvoStatus status = ST_SUCCESS;
  if (!IsUsbCamera(library, index)) status = BootController(library, slot);
  if (status == ST_SUCCESS) {
    status = ApplyVersionRules(library, index, slot);
    // The one spectrograph of the process hangs on the first camera that marks it.
    if (!library.Spectrograph() && micro.GetAccessoryMarker() != kNoAccessory) {
      library.Spectrograph() = std::make_unique<accessories::ZPTControl>(micro);
    }
    if (acq.Pryzm != 0) {
      Camera camera{library, slot, index};
      StartUpIntensifiedHead(camera);
    }
    if (acq.Vexa != 0 && status == ST_SUCCESS) {
      Camera camera{library, slot, index};
      status = SetUpSequencerHead(camera);
    }
    micro.identity.HeadModel = acq.HeadModel;
    // Judged once any head record has been applied, before anything is sized by it.
    if (status == ST_SUCCESS && !HasUsableGeometry(acq)) status = ST_LOAD_FAILED;
    if (status == ST_SUCCESS) status = AllocateDmaBuffer(slot);
  }

  std::array<std::int32_t, 6> block = MakeParameterBlock(acq);
  slot.config.Cooler.SetPoint = 0;
  if (status == ST_SUCCESS) status = micro.SendParameterBlock(block);
  micro.SetTemperatureRange(slot.config.Cooler.ControllerHighest,
                            slot.config.Cooler.ControllerLowest);
  if (status == ST_SUCCESS) status = micro.SetControllerMode(acq.Operation);
  if (status == ST_SUCCESS) slot.state.store(CameraState::kIdle);
  library.Filter().Reset();
  return status;
}

// ShutDown switches the cooler off unless the client asked to keep it running,
// with CoolerOFF's guard: nothing is sent to a camera that is acquiring or was
// only opened.
void SwitchCoolerOffForShutDown(Library& library, std::int32_t index) {
  CameraSlot& slot = library.Slot(index);
  if (!slot.micro || slot.micro->identity.CoolerMode != 0) return;
  if (CheckGuard(Needs::kController, slot.State()) != ST_SUCCESS) return;
  Camera camera{library, slot, index};
  SwitchCoolerOff(camera);
}

}  // namespace

TarvoStatus OpenCamera(Library& library, std::int32_t index, const char* directory) {
  CameraState state = library.Slot(index).State();
  if (state == CameraState::kIdle || state == CameraState::kAcquiring) return ST_SUCCESS;
  return OpenSlot(library, index, directory);
}

TarvoStatus StartUpCamera(Library& library, std::int32_t index, const char* directory) {
  CameraSlot& slot = library.Slot(index);
  // A started camera keeps its controller program, events and monitor.
  CameraState state = slot.State();
  if (state == CameraState::kIdle || state == CameraState::kAcquiring) return ST_SUCCESS;

  TarvoStatus status = OpenCamera(library, index, directory);
  if (status != ST_SUCCESS) return status;
  {
    std::lock_guard<std::recursive_mutex> held(slot.apiLock);
    status = StartUpLocked(library, index);
  }
  slot.settingsChanged.store(true);
  slot.micro->InvalidatePreparation();
  OpenAcquisitionEvent(slot);
  slot.micro->DelayMs(kSettleAfterStartUpMs);
  if (status == ST_SUCCESS) StartMonitorThread(library, index);
  return status;
}

namespace {

// The 1-Wire network must not keep using the I2C bus of a controller object
// that is about to be deleted.
void ForgetOneWireBus(Library& library, Micro& micro) {
  std::lock_guard<std::mutex> held(library.OneWireLock());
  library.OneWire().ForgetBus(micro.MicroI2C());
}

}  // namespace

void TearDownCamera(Library& library, std::int32_t index) {
  // The spectrograph goes first, whatever camera it hangs on.
  library.Spectrograph().reset();
  CameraSlot& slot = library.Slot(index);
  SwitchCoolerOffForShutDown(library, index);
  StopMonitorThread(slot);
  {
    std::lock_guard<std::recursive_mutex> held(slot.apiLock);
    // A thread in WaitForAcquisition is released with ST_NO_NEW_DATA.
    CloseAcquisitionEvent(slot);
    if (slot.micro) {
      if (slot.State() == CameraState::kAcquiring) slot.micro->AbortAcquisition();
      if (slot.settings && slot.settings->Pryzm != 0) {
        slot.micro->I2CWrite(slot.settings->DDGI2CAddress, kGateControlRegister, 0);
      }
      ForgetOneWireBus(library, *slot.micro);
      slot.micro.reset();  // closes the device and joins its threads
    }
    slot.settings.reset();
    library.Frames().Clear();
    slot.state.store(CameraState::kNotInitialized);
    slot.opened = false;
  }
}

void LeaveAtProcessEnd(Library& library) {
  const std::int32_t index = library.CurrentIndex();
  CameraSlot& slot = library.Slot(index);
  if (!slot.micro) return;
  // A thread that was ended while it held the lock (the monitor, an export)
  // may have left the camera half way through an exchange: then nothing is sent.
  // A free lock stays free, as no other thread is left to take it. The
  // controller's own locks below it are free too, as the device threads of an
  // idle camera do not talk to it; only an export that works without the API
  // lock, ended at that very moment, could hold one.
  try {
    std::unique_lock<std::recursive_mutex> held(slot.apiLock, std::try_to_lock);
    if (held.owns_lock()) SwitchCoolerOffForShutDown(library, index);
  } catch (...) {
    // Best effort: the process ends either way.
  }
  // The stop requests alone: the threads have already ended, and waking them
  // would take a lock.
  if (!slot.monitorThread.joinable()) return;
  for (std::int32_t camera = 0; camera < kMaxCameras; ++camera) {
    library.Slot(camera).monitorStopRequest.store(true);
  }
}

}  // namespace tarvo
