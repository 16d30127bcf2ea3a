// Micro: the controller object of one camera.
//
// Every hardware action of the library goes through a camera's Micro: the
// exported functions call it under the camera's API lock, the temperature
// monitor thread under the same lock, and the camera's device threads (through
// DeviceOwner) without it. Micro owns the camera's Device, the two I2C
// interfaces it hands to accessories, the USB-to-I2C adapter binding and the
// host-command lock. It is a front: the mailbox exchange, the program-file
// reader, the version records and the cooler conversions live in their own
// files; Micro strings them together under the operations' names.
//
// Life: made by InitializeDevice, deleted by ShutDown. Between construction and
// OpenDriver no host command is exchanged (ST_HARDWARE_ERROR). The device chosen
// at construction never changes.
//
// Threads: every operation is called with the camera's API lock held, except
// the DeviceOwner operations, which the device threads call, and
// SendHostCommand, which takes the host-command lock itself. Lock order: the
// API lock, then the host-command lock; nothing else is taken while the
// host-command lock is held. The data members are not locked (the API lock
// serialises their users) except where they say so.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "controller/coff_reader.h"
#include "controller/host_command.h"
#include "controller/versions.h"
#include "device/camera_records.h"
#include "device/device.h"
#include "device/device_owner.h"
#include "device/i2c_interface.h"
#include "platform/event.h"
#include "tarvo.h"

namespace tarvo {

class DevicePCI;
class TDevaSysI2C;
class TMicroI2C;
class TDevaSysUSBI2CIO;
class TDevaSysUsbI2CIODevice;

// The accessory marker that means "no camera-bus spectrograph".
inline constexpr std::int32_t kNoAccessory = -999;
// The cooler set point that means "off".
inline constexpr std::int32_t kCoolerOff = -999;

enum class DeviceKind { kUsb, kPci };

// Makes the camera's device of `kind`; nullptr when there is none of that kind
// (the USB path then falls back to the PCI card).
using DeviceFactory = std::function<std::unique_ptr<Device>(
    DeviceKind kind, CameraRecords& records, DeviceOwner& owner, std::int32_t cameraIndex)>;

// What a Micro is built from.
struct MicroSetup {
  std::string IniPath;  // detector.ini; every key Micro reads comes from it
  std::int32_t CameraIndex = 0;
  std::int32_t Option = 0;  // kept, never read
  // The camera's device records (held by the process-wide owner). Required;
  // they must outlive the Micro.
  CameraRecords* Records = nullptr;
  // USB cameras counted when the library was loaded.
  std::int32_t UsbCameraCount = 0;
  // Makes the device; empty: the library's own USB camera and PCI card devices.
  // Tests put a fake card here.
  DeviceFactory MakeDevice;
};

class Micro final : public DeviceOwner {
 public:
  // Identity and configuration.
  struct Identity {
    std::int32_t CameraIndex = 0;
    // The head's sequencer, registers, cooler DAC and EEPROM are programmed
    // over I2C. Set by InitializeDevice right after construction; read by the
    // device threads.
    std::int32_t I2CSequencerFlag = 0;
    std::string IniPath;
    std::string HeadModel;
    bool IsUsb = false;       // the device is a USB camera's
    std::string Description;  // the device description; empty until found
    std::int32_t DemoMode = 0;
    std::int32_t MSTimings = 0;  // 1: the PCI event thread takes frame time stamps
    // 0: ShutDown, the library's detach and the destructor switch the cooler off.
    std::int32_t CoolerMode = 0;
    std::int32_t AccessoryMarker = kNoAccessory;
    std::int32_t SerialNumber = 0;
    std::uint8_t EngineVersion = 0;
    std::uint8_t EngineRevision = 0;
    std::uint8_t CardType1 = 0;  // the card has the doorbell and its own program
    std::int32_t HighSpeedController = 0;
    std::array<std::uint32_t, 4> PciLocation{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::string ControllerCardModel;  // at most 10 characters
    std::int32_t Option = 0;
  };

  // Temperature and cooler.
  struct Temperature {
    std::int32_t Status = ST_TEMP_OFF;
    std::int32_t StepLimit = 0;        // CoolerStepLimit, set by SetCoolerRamp
    std::int32_t IdleTemperature = 0;  // CoolerIdleTemperature, set by SetCoolerRamp
    std::int32_t Max = 20;
    std::int32_t Min = -80;
    std::int32_t SetPoint = 0;
    std::int8_t Offset = 0;
  };

  // The images-per-DMA values and the DMA memory.
  struct Dma {
    double SizeBytes = 0.0;  // DmaSizeBytes, from the registry
    std::int32_t MaxImagesPerDma = 0x7FFFFFFF;
    float SecondsPerDma = 0.03f;
    std::atomic<std::uint32_t> ImagesInDmaMemory{0};  // read by the device threads
  };

  // The per-image processing counters, cleared with the card.
  struct ProcessingCounters {
    std::uint32_t ImagesDone = 0;
    std::uint32_t AccumulationsDone = 0;
    std::uint32_t ImagesProcessed = 0;
    std::uint32_t Fourth = 0;
  };

  explicit Micro(MicroSetup setup);
  ~Micro();
  Micro(const Micro&) = delete;
  Micro& operator=(const Micro&) = delete;

  Identity identity;
  Temperature temperature;
  Dma dma;
  ProcessingCounters processing;
  CoffHeaders Coff;  // of the last controller program read
  FirmwareVersion FirmwareVersionTable;
  std::uint32_t DriverVersionTable = 0;
  std::uint8_t UsbModelTypeFlag = 0;
  std::int32_t Prepared = 0;
  std::uint32_t AcquisitionFinishedMessage = 0;  // registered window message
  // Closed by CloseDriver, cleared when the driver is opened or its version read.
  bool DriverClosed = false;
  std::vector<std::uint32_t> DeviceBackgroundBuffer;

  // ---- Host commands -------------------------------------------------------
  // One exchange with the controller program (see mailbox_exchange.h). On a
  // USB camera nothing is sent and the answer is ST_SUCCESS, with `reply` left
  // as it was; before the driver is open the answer is ST_HARDWARE_ERROR. Any
  // thread; takes the host-command lock.
  TarvoStatus SendHostCommand(const HostWords& cmd, HostWords& reply);
  TarvoStatus SendHostCommand(const HostWords& cmd, HostWords& reply, std::span<std::uint8_t> data);
  // The time-out of each mailbox wait; raised for one long exchange at a time.
  std::atomic<std::uint32_t> HostCommandTimeoutMs{500};

  bool IsUsb() const { return identity.IsUsb; }
  void SetIsUsb(bool flag) { identity.IsUsb = flag; }
  // True when the system has a present device with exactly this description;
  // it then becomes Description.
  bool FindDeviceByDescription(const std::string& name);

  // ---- Driver and card -----------------------------------------------------
  TarvoStatus OpenDriver(std::uint8_t option);
  TarvoStatus CloseDriver();
  TarvoStatus AllocateDmaBuffer(std::uint32_t width, std::uint32_t height);
  TarvoStatus SendScatterGatherList(std::uint32_t width, std::uint32_t height);
  // The raw device status 0..4.
  TarvoStatus GetDeviceStatus(std::int32_t& status);
  TarvoStatus ResetCard();
  bool DriverOpen() const { return driverOpen_; }

  // ---- Boot and versions (PCI) ---------------------------------------------
  TarvoStatus LoadControllerProgram(const std::string& path);
  // Reads the program's headers into Coff: ST_SUCCESS, or ST_LOAD_FAILED when
  // the file is shorter than its headers or sections claim.
  TarvoStatus ParseCoffHeader(std::span<const std::uint8_t> file);
  TarvoStatus LoadTextSection(std::span<const std::uint8_t> block);
  TarvoStatus LoadDataSection(std::span<const std::uint8_t> block);
  static std::uint32_t SwapBytes32(std::uint32_t value);
  static std::uint16_t SwapBytes16(std::uint16_t value);
  TarvoStatus LoadFpgaImage(const std::string& path);
  // Failed reads give zeros. The firmware and driver versions are also kept in
  // FirmwareVersionTable and DriverVersionTable.
  HardwareVersion GetHardwareVersion();
  FirmwareVersion GetFirmwareVersion();
  std::uint32_t GetDriverVersion();

  // ---- I2C on the camera's bus ---------------------------------------------
  TarvoStatus I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) override;
  TarvoStatus I2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value);
  TarvoStatus I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data);
  TarvoStatus I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data);
  TarvoStatus I2CReset();
  // Multi-byte transfers to consecutive registers from `firstReg`, each byte
  // after a 10 ms pause. Answer 0 on success, 1 on the first failure.
  // I2CWriteString writes `length` bytes: the text, then zeros from its end
  // (or its first zero byte) on. I2CReadString reads until a zero byte,
  // `length` bytes or a failure; `text` gets the bytes before the zero.
  std::int32_t I2CWriteString(std::string_view text, std::size_t length, std::int32_t device,
                              std::int32_t firstReg);
  std::int32_t I2CReadString(std::string& text, std::size_t length, std::int32_t device,
                             std::int32_t firstReg);
  // 32-bit values as four bytes, least significant first.
  std::int32_t I2CWriteInt32(std::int32_t value, std::int32_t device, std::int32_t firstReg);
  std::int32_t I2CReadInt32(std::int32_t& value, std::int32_t device, std::int32_t firstReg);
  std::int32_t I2CWriteFloat(float value, std::int32_t device, std::int32_t firstReg);
  std::int32_t I2CReadFloat(float& value, std::int32_t device, std::int32_t firstReg);
  // The spectrograph's entry points: the single-byte ones after a 10 ms pause.
  TarvoStatus AccessoryI2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value);
  TarvoStatus AccessoryI2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value);
  TarvoStatus AccessoryI2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data);
  TarvoStatus AccessoryI2CBurstRead(std::int32_t device, std::span<std::uint8_t> data);
  TI2CInterface& MicroI2C();
  TI2CInterface& DevaSysI2C();

  // ---- The USB-to-I2C adapter ----------------------------------------------
  // ST_I2C_NO_ACK while no adapter is open.
  TarvoStatus DevaSysWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value);
  TarvoStatus DevaSysReadByte(std::int32_t device, std::int32_t reg, std::uint8_t& value);
  TarvoStatus DevaSysBurstWrite(std::int32_t device, std::span<const std::uint8_t> data);
  TarvoStatus DevaSysBurstRead(std::int32_t device, std::span<std::uint8_t> data);
  // close 0: opens the first adapter unless one is open; otherwise closes the
  // open one. Answers 0.
  std::int32_t OpenDevaSysAdapter(std::int32_t close);
  bool IsDevaSysAdapterPresent();
  std::int32_t DevaSysDeviceIndex() const { return devaSysDeviceIndex_; }
  std::int32_t DevaSysDeviceCount() const;

  // ---- Controller set-up ---------------------------------------------------
  TarvoStatus SetTemperatureRange(std::int32_t maximum, std::int32_t minimum);
  // Programs the controller's cooler ramp; the exchange's status is not used.
  void SetCoolerRamp(std::int32_t rate, std::int32_t idleCelsius);
  TarvoStatus SendParameterBlock(const std::array<std::int32_t, 6>& block);
  TarvoStatus SetControllerMode(std::int32_t mode);
  void SetControllerCardModel(std::string_view text);
  const std::string& GetControllerCardModel() const { return identity.ControllerCardModel; }
  std::int32_t GetAccessoryMarker() const { return identity.AccessoryMarker; }
  double ReadDmaSizeFromRegistry();
  // Waits at least `ms` milliseconds, sleeping on the clock in use.
  void DelayMs(float ms);
  // Waits until `ms` milliseconds have passed on the tick count.
  void WaitMs(std::uint32_t ms);

  // ---- Forwarded to the device ---------------------------------------------
  void LoadUsbFirmware(const std::string& fileName, const std::string& directory);
  bool IsFirmwareRunning(std::int32_t arg);
  std::int32_t GetMaxPacketSize();
  void RefreshUsb();
  void WriteHeadData(const std::string& fileName);
  void ReadHeadData(std::uint32_t length, std::vector<std::uint8_t>& destination);
  void ProgramFpga(const std::string& fileName, ProgressSink* progress);
  std::uint16_t ReadIoWord(std::uint32_t port);
  std::uint8_t ReadIoByte(std::uint32_t port);
  TarvoStatus WriteIoWord(std::uint32_t port, std::uint32_t value);
  TarvoStatus WriteIoByte(std::uint32_t port, std::uint32_t value);
  TarvoStatus ReadCardMemory(std::span<std::uint32_t> words);
  TarvoStatus WriteCardMemory(std::span<const std::uint32_t> words);
  TarvoStatus ReadPortByte(std::uint32_t port, std::uint8_t& value);
  TarvoStatus WritePortByte(std::uint32_t port, std::uint32_t value);
  TarvoStatus ResetDriver();
  TarvoStatus CallReserved22(std::uint32_t& value);
  bool RearmTransferAvailable();
  std::span<std::uint32_t> GetDeviceBackgroundBuffer() { return DeviceBackgroundBuffer; }
  TarvoStatus SetDriverEvent(platform::Event* event);
  TarvoStatus SetAcqStatusEvent(platform::Event* event);
  TarvoStatus GetCameraEventStatus(std::uint32_t& status);
  std::int32_t SetAcquisitionEvent(platform::Event* event);
  TarvoStatus SetNextAddress(const std::array<std::int32_t, 6>& values);
  TarvoStatus SetUserEvent(platform::Event* event);
  TarvoStatus UnMapPhysicalAddress();
  std::int32_t GetCapabilities();
  std::int32_t GetNumberUSBDevices(std::int32_t& count);
  std::int32_t GetNumberZPTDevices(std::int32_t& count);
  TarvoStatus VendorRequest(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                            std::uint8_t direction, std::span<std::uint8_t> data);
  TarvoStatus GetUSBDriverVersion(std::uint32_t& version);
  bool IsOldUSBDriver();
  TarvoStatus ReadRequestBB(std::int8_t& value);
  TarvoStatus VerifyFlash(const std::string& fileName);
  TarvoStatus GetUsbFirmwareVersion(std::int8_t& a, std::int8_t& b, std::int8_t& c);
  TarvoStatus SendRequestC3(std::uint16_t value);
  TarvoStatus CloseUSBDevice();
  TarvoStatus OpenUSBDevice();
  void ResetHead();
  // The PCI card's only; false on a USB camera.
  bool GetFrameTimeStamps(std::span<std::uint64_t> stamps, WallClockTime& firstFrame,
                          std::uint32_t& count);
  TarvoStatus ReadReserved32(std::uint32_t& value);
  std::int32_t GetUsbCameraType(std::int32_t& productId);
  bool IsUsbLibraryLoaded();

  // Operations that answer fixed values.
  std::int32_t ReservedAnswer0() const { return 0; }
  std::int32_t ReservedAnswer23() const { return 23; }
  TarvoStatus ReservedSuccessA() const { return ST_SUCCESS; }
  TarvoStatus ReservedSuccessB() const { return ST_SUCCESS; }

  // ---- DeviceOwner: what the device and its threads use --------------------
  void SetCardType1() override { identity.CardType1 = 1; }
  std::int32_t I2CSequencerFlag() const override { return identity.I2CSequencerFlag; }
  std::int32_t MSTimings() const override { return identity.MSTimings; }
  std::uint32_t ImagesInDmaMemory() const override { return dma.ImagesInDmaMemory; }
  TarvoStatus RestartTransfer() override;
  TarvoStatus KeepAliveUsb() override;

  Device& device() { return *device_; }
  CameraRecords& records() { return records_; }

 private:
  TarvoStatus Exchange(const HostWords& cmd, HostWords& reply,
                       std::optional<std::span<std::uint8_t>> data);
  bool UsesI2CCommands(std::int32_t device) const;

  void ReadSystemSwitches();
  void WarnAboutOldUsbDriver();
  void ChooseDevice(const MicroSetup& setup);
  void CreateDevaSysDevices();
  void ConnectDevaSysAdapter();
  void SwitchOffI2CHead();
  void ReleaseDevaSysDevices();
  // Frees this camera's compiled clock patterns, which the pattern compiler
  // keeps. The library compiles no patterns yet, so there is nothing to free.
  void FreeCompiledPatterns() {}

  CameraRecords& records_;
  std::mutex hostCommandLock_;
  std::atomic<bool> driverOpen_{false};  // read by the device threads' exchanges
  // The device has been opened and runs its threads; it is never opened twice.
  bool deviceOpened_ = false;

  std::unique_ptr<TDevaSysUSBI2CIO> devaSysAdapter_;
  std::vector<std::unique_ptr<TDevaSysUsbI2CIODevice>> devaSysDevices_;
  std::int32_t devaSysDeviceIndex_ = -1;  // the open adapter instance; -1 none
  std::unique_ptr<TMicroI2C> microI2C_;
  std::unique_ptr<TDevaSysI2C> devaSysI2C_;

  std::unique_ptr<Device> device_;
  DevicePCI* pciDevice_ = nullptr;  // device_ when it is the PCI card's, else null
  bool isPci_ = false;
};

}  // namespace tarvo
