// Construction and destruction of the controller object.
#include "controller/micro.h"

#include "controller/head_link.h"
#include "controller/micro_i2c_interfaces.h"
#include "device/devasys_adapter.h"
#include "device/device_pci.h"
#include "device/device_usb.h"
#include "device/head_registers.h"
#include "device/usb_library.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/system.h"

namespace tarvo {
namespace {

constexpr char kSystemSection[] = "System";
// The Debug bit that keeps the cooler running when the camera is shut down.
constexpr std::int32_t kDebugKeepCooler = 0x2;
constexpr std::int32_t kCoolerSetPointSecondValue = -20;
constexpr std::uint32_t kFanSettleMs = 300;

// The descriptions of the older USB camera driver, which this library cannot use.
constexpr char kOldUsbDriver[] = "Tarvo Spectroscopy";
constexpr char kOldUsbDriverV2[] = "Tarvo Spectroscopy V2";

std::unique_ptr<Device> MakeLibraryDevice(DeviceKind kind, CameraRecords& records,
                                          UsbDeviceOwner& owner, std::int32_t cameraIndex,
                                          std::int32_t usbCameraCount) {
  if (kind == DeviceKind::kPci) {
    return std::make_unique<DevicePCI>(records, owner, cameraIndex, usbCameraCount);
  }
  return std::make_unique<DeviceUSB>(records, owner, GetCypressWindows(), cameraIndex);
}

}  // namespace

Micro::Micro(const MicroSetup& setup) : records_(*setup.Records) {
  identity.CameraIndex = setup.CameraIndex;
  identity.IniPath = setup.IniPath;
  identity.Option = setup.Option;
  CreateDevaSysDevices();
  microI2C_ = std::make_unique<TMicroI2C>(*this);
  devaSysI2C_ = std::make_unique<TDevaSysI2C>(*this);
  potBus_ = std::make_unique<MicroHeadBus>(*this);
  potsSetup_ = std::make_unique<TGalethPotsSetup>(PotInfo, *potBus_);
  ReadSystemSwitches();
  records_.AcquisitionComplete = 0;
  AcquisitionFinishedMessage = platform::RegisterWindowMessage("KARVE_MICROACQUISITIONFINISHED");
  identity.IsUsb = setup.UsbCameraCount >= 1;
  WarnAboutOldUsbDriver();
  ChooseDevice(setup);
  processing = {};
  ConnectDevaSysAdapter();
}

void Micro::ReadSystemSwitches() {
  const std::string& ini = identity.IniPath;
  const std::int32_t debug = platform::ReadIniInt(kSystemSection, "Debug", 0, ini);
  identity.DemoMode = platform::ReadIniInt(kSystemSection, "DemoMode", 0, ini);
  identity.MSTimings = platform::ReadIniInt(kSystemSection, "MSTimings", 0, ini);
  identity.CoolerMode = (debug & kDebugKeepCooler) != 0 ? 1 : 0;
}

// The older driver is only worth a warning: construction goes on.
void Micro::WarnAboutOldUsbDriver() {
  const bool oldDriver =
      FindDeviceByDescription(kOldUsbDriver) || FindDeviceByDescription(kOldUsbDriverV2);
  if (oldDriver && !identity.IsUsb) {
    platform::ShowMessageBox("Please install new USB driver for this software", "USB Status",
                             platform::MessageBoxButtons::kOk);
  }
}

// A camera index below the number of USB cameras that the USB library can open
// gets the USB camera device; every other one the PCI card device.
void Micro::ChooseDevice(const MicroSetup& setup) {
  auto make = [&](DeviceKind kind) {
    return setup.MakeDevice ? setup.MakeDevice(kind, records_, *this, identity.CameraIndex)
                            : MakeLibraryDevice(kind, records_, *this, identity.CameraIndex,
                                                setup.UsbCameraCount);
  };
  if (identity.IsUsb) {
    device_ = make(DeviceKind::kUsb);
    std::int32_t usbDevices = 0;
    if (device_) device_->GetNumberUSBDevices(usbDevices);
    if (!device_ || !device_->IsUSBLibraryLoaded() || usbDevices <= identity.CameraIndex) {
      identity.IsUsb = false;
      device_.reset();
    }
  }
  if (!identity.IsUsb) {
    device_ = make(DeviceKind::kPci);
    isPci_ = true;
    pciDevice_ = dynamic_cast<DevicePCI*>(device_.get());
  }
}

bool Micro::FindDeviceByDescription(const std::string& name) {
  if (identity.DemoMode == 1) {
    const std::string controller =
        platform::ReadIniString(kSystemSection, "Controller", "ERROR", 260, identity.IniPath);
    if (controller == "USB" && name == "Tarvo Omro") {
      identity.Description = name;
      return true;
    }
  }
  // Only Windows NT 5 installs the older driver under a device description.
  const platform::SystemVersion system = platform::GetSystemVersion();
  if (system.platform == platform::SystemVersion::Platform::kWindowsNT && system.major == 5 &&
      platform::HasPresentDeviceWithDescription(name)) {
    identity.Description = name;
    return true;
  }
  return false;
}

Micro::~Micro() {
  // The spectrograph's record uses the buses below; it goes before them.
  spectrograph_.reset();
  if (identity.I2CSequencerFlag != 0) SwitchOffI2CHead();
  CloseDriver();
  if (identity.CoolerMode == 0) ResetCard();
  // The device's threads call back into this object: they end with the device.
  device_.reset();
  pciDevice_ = nullptr;
  microI2C_.reset();
  devaSysI2C_.reset();
  ReleaseDevaSysDevices();
}

// Leaves a head with the I2C sequencer cool-down safe and its sequencer
// stopped. The results are not checked: the camera is going away either way.
void Micro::SwitchOffI2CHead() {
  if (identity.CoolerMode == 0) {
    device_->SetCoolerSetPoint(temperature.SetPoint, kCoolerSetPointSecondValue);
    I2CWrite(head::kCoolerDevice, head::kCoolerDacRegister, 0);
    I2CWrite(head::kSequencerDevice, head::kFanControlA, 0);
    I2CWrite(head::kSequencerDevice, head::kFanControlB, 0);
    platform::SleepMs(kFanSettleMs);
    I2CWrite(head::kSequencerDevice, head::kFanControlA, 1);
    I2CWrite(head::kSequencerDevice, head::kFanControlB, 1);
  }
  FreeCompiledPatterns();
  const std::uint8_t stopRun[] = {head::kSequencerRun, 0x00};
  const std::uint8_t clearControl[] = {head::kSequencerControl, 0x00};
  I2CBurstWrite(head::kSequencerDevice, stopRun);
  I2CBurstWrite(head::kSequencerDevice, clearControl);
}

}  // namespace tarvo
