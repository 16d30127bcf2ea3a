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
// Life: made by InitializeDevice, deleted by ShutDown or the library's unload.
// Between construction and OpenDriver no host command is exchanged
// (ST_HARDWARE_ERROR). The device chosen at construction never changes.
//
// Threads: every operation is called with the camera's API lock held, except
// the DeviceOwner operations, which the device threads call, and
// SendHostCommand, which takes the host-command lock itself. Lock order: the
// API lock, then the transfer lock (held by a restart of a long transfer in the
// device thread and by the first step of an abort, so that an abort never falls
// between a restart's stop and its new start), then the host-command lock;
// nothing else is taken while the host-command lock is held. The data members are not locked (the
// API lock serialises their users) except where they say so.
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

#include "accessories/quillbay/quillbay.h"
#include "accessories/zpt/zpt_controller.h"
#include "controller/acquisition_block.h"
#include "controller/coff_reader.h"
#include "controller/host_command.h"
#include "controller/micro_state.h"
#include "controller/versions.h"
#include "device/camera_records.h"
#include "device/device.h"
#include "device/device_owner.h"
#include "device/i2c_interface.h"
#include "device/usb_device_owner.h"
#include "head/galeth_pots.h"
#include "imagefile/image_data_set.h"
#include "patterns/compile_context.h"
#include "patterns/pattern_store.h"
#include "patterns/sequencer_program_timing.h"
#include "platform/event.h"
#include "settings/acq_data.h"
#include "settings/cooler_set_point.h"
#include "settings/readout_area.h"
#include "tarvo.h"

namespace tarvo {

class DevicePCI;
class MicroHeadBus;
class SequencerTiming;
struct BufferPlan;
class TDevaSysI2C;
class TMicroI2C;
class TDevaSysUSBI2CIO;
class TDevaSysUsbI2CIODevice;

// The temperature reading that means none was obtained.
inline constexpr float kNoTemperatureReading = -999.0f;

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

class Micro final : public UsbDeviceOwner, public accessories::ZptController {
 public:
  // The camera's state records (micro_state.h).
  using Identity = MicroIdentity;
  using Temperature = MicroTemperature;
  using Dma = MicroDma;
  using ProcessingCounters = MicroProcessingCounters;

  explicit Micro(const MicroSetup& setup);
  ~Micro() override;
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
  // 1 once PrepareBuffers has handed the device buffers and parameters that
  // match the last controller set-up; see InvalidatePreparation.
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
  TarvoStatus AccessoryI2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) override;
  TarvoStatus AccessoryI2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value) override;
  TarvoStatus AccessoryI2CBurstWrite(std::int32_t device,
                                     std::span<const std::uint8_t> data) override;
  TarvoStatus AccessoryI2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) override;
  TI2CInterface& MicroI2C();
  TI2CInterface& DevaSysI2C();

  // ---- The camera-bus spectrograph's motors (micro_zpt.cpp) -----------------
  // The stepper controller's 24-bit registers, its motors' busy state and one
  // move of stepper motor 0..4: ST_ARG2_INVALID for fewer than 1 step,
  // ST_SPECTROGRAPH_LIMIT for a move of the wavelength motor (0) into its
  // active limit, ST_HARDWARE_ERROR when the motor never became idle, 0 for
  // another motor, else the status of the start.
  void ZPTWriteRegisters(std::int32_t device, std::int32_t value, std::int32_t firstReg) override;
  std::int32_t ZPTMotorBusy(std::int32_t motor) override;
  TarvoStatus ZPTMove(const accessories::StepperMove& request,
                      accessories::StepperMoveResult& result) override;
  // Host commands 34 and 32, the host-command wait stretched to the move's
  // length for that exchange. ST_ARG1_INVALID for a device outside 1..127; a
  // timed move also ST_ARG5_INVALID for a ramp below 1.
  TarvoStatus ZPTTimedMove(std::int32_t device, std::int32_t steps, std::int32_t start,
                           std::int32_t top, std::int32_t ramp, std::uint8_t byte0,
                           std::uint8_t byte1) override;
  TarvoStatus ZPTTimedTransfer(std::int32_t device, std::int32_t delay,
                               std::span<const std::uint8_t> bytes,
                               std::int32_t repetitions) override;
  std::int32_t ControllerProgramVersion() override;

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
  // One per adapter found at open, each on its own adapter instance.
  const std::vector<std::unique_ptr<TDevaSysUsbI2CIODevice>>& DevaSysDevices() const {
    return devaSysDevices_;
  }

  // ---- The Quillbay spectrograph -------------------------------------------
  // Micro holds at most one; nothing in the library makes one. SetAccessory
  // stores it (deleting any held before) and hands its record the bus in use:
  // the adapter's while one is open, else the camera's. The spectrograph's
  // shutter follows SetShutterWord; opening and closing the adapter moves the
  // spectrograph's record to the adapter's bus and back.
  void SetAccessory(std::unique_ptr<accessories::Quillbay> spectrograph);
  accessories::Quillbay* Spectrograph() { return spectrograph_.get(); }

  // ---- The head's digital potentiometers -----------------------------------
  // The potentiometer table of the Galeth head family and its loader, which
  // sends the pots' defaults over this camera's I2C bus. Made and deleted with
  // the Micro; nothing in the library loads or saves the table.
  GalethPotInfo PotInfo;
  TGalethPotsSetup& PotsSetup() { return *potsSetup_; }

  // ---- Controller set-up ---------------------------------------------------
  TarvoStatus SendParameterBlock(const std::array<std::int32_t, 6>& block);
  TarvoStatus SetControllerMode(std::int32_t mode);
  void SetControllerCardModel(std::string_view text);
  const std::string& GetControllerCardModel() const { return identity.ControllerCardModel; }
  std::int32_t GetAccessoryMarker() const override { return identity.AccessoryMarker; }
  double ReadDmaSizeFromRegistry();
  // Waits at least `ms` milliseconds, sleeping on the clock in use.
  void DelayMs(float ms) override;
  // Waits until `ms` milliseconds have passed on the tick count.
  void WaitMs(std::uint32_t ms);

  // ---- Cooler, shutter and ports ------------------------------------------
  // The cooler of a head without the I2C sequencer is run by the controller
  // program; that of a head with it through the cooler's DAC on the head's I2C
  // bus (cooler_conversions.h has both conversions). Set points and readings
  // are degrees Celsius; kCoolerOff as a set point switches the cooler off, and
  // -999.0 as a reading means that none was obtained.

  // The settable range; stored before any set point is accepted. ST_SUCCESS.
  TarvoStatus SetTemperatureRange(std::int32_t maximum, std::int32_t minimum);
  // A new set point, or kCoolerOff. ST_TEMP_OUT_OF_RANGE outside the range,
  // nothing sent. An XR4 head moves by at most the step limit per call, and is
  // warmed towards 20 degrees rather than switched off while it is colder than
  // the idle temperature (the temperature monitor repeats the call); when its
  // temperature can't be read it answers ST_HARDWARE_ERROR and nothing changes.
  // Otherwise the exchange's or the I2C write's status.
  TarvoStatus SetTemperature(std::int32_t celsius);
  // The temperature now. A head without the I2C sequencer answers
  // ST_TEMP_STABILIZED near the set point, ST_TEMP_NOT_REACHED elsewhere, and
  // ST_TEMP_OFF with -999.0 when there is no reading. A head with it answers
  // the monitor's temperature.Status, or ST_HARDWARE_ERROR with -999.0 when the
  // sensor can't be read.
  TarvoStatus GetTemperature(float& celsius);
  // The head record's offset; only its low byte is kept.
  void SetTemperatureOffset(std::int32_t offset);
  // Programs the controller's cooler ramp (SetCoolerLimits, then the ramp
  // command); the exchange's status is not used.
  void SetCoolerRamp(std::int32_t rate, std::int32_t idleCelsius);
  // The XR4 ramp's step limit (a rate outside 1..100 is 10) and idle
  // temperature. Start-up calls it with the settings' values also where no
  // ramp command is sent.
  void SetCoolerLimits(std::int32_t rate, std::int32_t idleCelsius);

  // The shutter (and, on a head with the I2C sequencer, its register) from
  // `settings`, with its opening and closing times; the exchange's status.
  TarvoStatus SetShutterWord(const AcqData& settings);
  // The shutter register of a head with the I2C sequencer, and the shutter
  // times its pattern compiler is given.
  void SetSequencerShutter(const ShutterSettings& shutter);
  // A shutter in mode 1 that is not driven externally is set for one
  // background or custom frame: mode 3 when that frame's mode is 3, else 2, is
  // sent, mode 1 is put back, then the opening time is waited. ST_SUCCESS.
  TarvoStatus PrepareBackgroundShutter(AcqData& settings);
  TarvoStatus PrepareCustomShutter(AcqData& settings);

  // The controller's auxiliary ports; InAuxPort leaves `value` alone on failure.
  TarvoStatus InAuxPort(std::int32_t port, std::int32_t& value);
  TarvoStatus OutAuxPort(std::int32_t port, std::int32_t state);
  TarvoStatus SetBaselineClamp(std::int32_t value);
  TarvoStatus SendCommand23();
  // The head's fan for fan mode 0, 1 or 2 (ST_ARG1_INVALID otherwise). On a
  // head with the I2C sequencer both fan lines first run the fan fully, then,
  // 300 ms later, as asked (the status of the first write); on an intensified
  // head (`pryzmHead`) one register write; elsewhere ST_SUCCESS.
  TarvoStatus SetFanMode(std::int32_t mode, bool pryzmHead);

  // The external delay generator: GPIB board and address, and its model (0
  // DG535, 1 9650A, 2 another, 3 the head's own); the device's status.
  TarvoStatus SetDelayGenerator(std::int32_t board, std::int16_t address, std::int32_t type);
  // The same with the model by name ("DG535", "9650A", "DDG", anything else).
  TarvoStatus SetDelayGeneratorByName(std::int32_t board, std::int16_t address,
                                      std::string_view name);
  std::int32_t DelayGeneratorBoard = -1;  // -1: none
  std::int16_t DelayGeneratorAddress = 0;

  // The column and row shift of a photon-counting head's read mode 4 at the
  // selected pixel time.
  void GetReadoutOffsets(const AcqData& settings, std::int32_t& column, std::int32_t& row) const;
  // Repairs cosmic-ray spikes between two frames of one scene (see
  // spike_rejection.h).
  void RejectSpikes(std::span<std::int32_t> a, std::span<std::int32_t> b) const;
  // Description from the USB camera type.
  void SetDescriptionFromUsbType();

  // ---- Opening a USB camera (micro_usb*.cpp) -------------------------------
  // What InitializeDevice does for a USB camera before its device is opened;
  // `usbDevices` is the number of devices its USB library sees. A camera that
  // runs no firmware yet gets its family's firmware file (from `directory`, or
  // the built-in archive by the TryDir rule) and 3000 ms to enumerate again,
  // until it announces a type that runs firmware. Then the description, the
  // firmware check and the head's serial number (UploadUsbFirmware). Answers
  // ST_SUCCESS (IsUsb set), ST_LOAD_FAILED when three downloads in a row left
  // the camera without firmware, or ST_USB_LIMIT when the connection is not
  // high speed.
  TarvoStatus BringUpUsbCamera(const std::string& directory, AcqData& settings,
                               std::int32_t usbDevices);
  TarvoStatus DownloadMissingUsbFirmware(const std::string& directory, std::int32_t usbDevices);
  // Checks once more that the firmware runs (downloading the host program's
  // copy when it does not, then up to five looks a second apart) and notes
  // the serial number of the head's record in settings.USBFirmwareIds[camera
  // index]: 0 when the record can't be read or holds none. Answers 1.
  std::int32_t UploadUsbFirmware(AcqData& settings);

  // ---- Acquisition ---------------------------------------------------------
  // An acquisition's controller side: the set-up sent to the controller program
  // and the device, the buffers the device fills, the ring counters and the
  // copy-out of images. Called by the exports under the API lock; the device
  // threads write into the buffers between StartAcquisition and the end or
  // abort of the acquisition, and only then.
  //
  // Preparation: PrepareAcquisition (the controller set-up) always clears
  // Prepared, so the buffers and the device's parameter block are prepared
  // again after every set-up; PrepareBuffers sets it on success; every start
  // clears it. Whoever changes a setting, the storage mode or the spool
  // settings calls InvalidatePreparation, so a start never runs with buffers or
  // counts of older settings.

  // The acquisition's state records (micro_state.h).
  using AcquisitionSetup = MicroAcquisitionSetup;
  using AcquisitionBuffers = MicroAcquisitionBuffers;
  using SpoolSettings = MicroSpoolSettings;
  using RingReadCounters = MicroRingReadCounters;
  static constexpr std::size_t kMaxDudColumns = 256;  // of AcquisitionSetup::DudColumns

  AcquisitionSetup acquisition;
  AcquisitionBuffers buffers;
  SpoolSettings spool;
  RingReadCounters ringRead;  // under records().ImageBufferLock
  std::int32_t StorageMode = 0;

  // Stores the pixel count of one image. A different count invalidates the
  // preparation.
  void SetImageSize(std::int32_t pixels);
  // The 32-bit words of one image as the device transfers it.
  std::int32_t ImageWords() const override;
  // The controller set-up of `settings`: frame geometry, acquisition block,
  // gate flag and row-event table to the controller program, counts and
  // options to the device. ST_SUCCESS, the first failing exchange's status,
  // ST_NO_READOUT_ROWS (no table) or ST_MEMORY_ERROR (a frame that needs more
  // table words than the controller takes). Clears Prepared.
  TarvoStatus PrepareAcquisition(const AcqData& settings);
  // Chooses a plain buffer or a ring, allocates them and hands them, the spool
  // settings and the acquisition parameters to the device. ST_SUCCESS,
  // ST_BUFFER_SIZE_ZERO (no image or no images), ST_MEMORY_ERROR (an image
  // larger than the DMA memory, or buffers that can't be had) or a device
  // status. Sets Prepared on success.
  TarvoStatus PrepareBuffers();
  // Frees every buffer and clears Prepared; ST_SUCCESS. Idle camera only.
  TarvoStatus FreeInternalMemory();
  // Prepares the buffers when not Prepared, clears the ring counters and starts
  // the device, then the controller. A failure aborts both. Clears Prepared.
  TarvoStatus StartAcquisition();
  // Stops the controller and the device; the device's status.
  TarvoStatus AbortAcquisition();
  void ClearAcquisitionComplete() { records_.AcquisitionComplete = 0; }
  // The next start prepares buffers and parameters again.
  void InvalidatePreparation() { Prepared = 0; }
  bool IsPrepared() const { return Prepared != 0; }
  // Host command 9 with `table`, one word per entry.
  TarvoStatus SendRowTable(std::span<const std::uint32_t> table, std::int32_t readMode);

  // Ring, spool and progress (any thread that holds the API lock).
  // `path` empty: no stem. Invalidates the preparation. ST_SUCCESS.
  TarvoStatus SetSpool(std::int32_t active, std::int32_t method, std::string_view path,
                       std::int32_t frameBufferSize, std::int32_t extra, std::int32_t toRam);
  TarvoStatus GetSpoolProgress(std::int32_t& count);
  // The ring length of the run-till-abort modes; ST_SUCCESS.
  TarvoStatus GetSizeOfCircularBuffer(std::int32_t& size);
  // The images acquired and not yet read that the ring still holds: first and
  // last (from 1). ST_NO_NEW_DATA when there are none; first and last are then
  // both the last image acquired (0 before any). An image once copied out is
  // never offered again.
  TarvoStatus GetNumberNewImages(std::int32_t& first, std::int32_t& last);
  TarvoStatus GetTotalNumberImagesAcquired(std::int32_t& count);
  TarvoStatus GetAcquisitionProgress(std::int32_t& accumulations, std::int32_t& series);

  // DMA parameters.
  std::int32_t GetImagesPerDma(const AcqData& settings) const;
  std::int32_t SetMaxImagesPerDma(std::int32_t count);  // answers 1
  std::int32_t GetMaxImagesPerDma() const { return dma.MaxImagesPerDma; }
  // A negative value is refused (answers 0); otherwise stored, answers 1.
  std::int32_t SetSecondsPerDma(float seconds);
  float GetSecondsPerDma() const { return dma.SecondsPerDma; }
  TarvoStatus GetPhysicalDMAAddress(std::uint32_t& first, std::uint32_t& second);
  // A change of mode invalidates the preparation.
  TarvoStatus SetStorageMode(std::int32_t mode);
  TarvoStatus SetPCIMode(std::int32_t mode, std::int32_t value);

  // Image copy-out: image n (from 1) of the acquisition into `out`, which
  // takes PixelsPerImage values (32-bit, or the low 16 bits of each). In the
  // run-till-abort modes image n lies in ring slot (n - 1) modulo the ring
  // length and is copied once: ST_NO_NEW_DATA for an image that is not (or no
  // longer) there, that was already read, or whose slot the device overwrote
  // while it was copied. ST_NO_NEW_DATA also for n = 0, n beyond the buffer,
  // or no buffer; ST_ARG1_INVALID when `out` is too short. Takes the
  // image-buffer lock around the choice of the source only.
  TarvoStatus GetImage(std::span<std::int32_t> out, std::int32_t n);
  TarvoStatus GetImage16(std::span<std::uint16_t> out, std::int32_t n);
  // Image n of the current DMA block (run-till-abort modes) or of the buffer.
  TarvoStatus GetAllDMAData(std::span<std::int32_t> out, std::int32_t n);
  TarvoStatus GetImageAlt() const { return ST_SUCCESS; }  // copies nothing

  // ---- Per-image processing ------------------------------------------------
  // A chain that makes each image of a running acquisition a processed frame
  // of a data set: oriented by FlipFlags, dud columns repaired, a raw copy
  // kept, the background subtracted and the values converted by the data
  // type (image_processing.h). Nothing in the library runs it: the data
  // getters hand out the acquired counts and convert them themselves. A step
  // whose data set is absent is left out; a frame that a data set lacks is
  // not touched. Call with the API lock held (micro_processing.cpp). The data
  // sets are a state record (micro_state.h).
  using ProcessingDataSets = MicroProcessingDataSets;
  ProcessingDataSets dataSets;
  std::array<std::int32_t, 2> AuxValues{};  // stored by SetAuxValues, read by nothing

  // While Acquiring: records the progress, and converts and processes every
  // completed image not yet processed, in frame order (in the ring modes and
  // when spooling only the newest, into frame 1). With host accumulation
  // (Operation 99) every image goes to frame 1: spikes are rejected against
  // the image before it, and frame 1 receives the sum of the processed
  // images. An image whose accumulations are still running is converted
  // scaled up to the whole accumulation (and so loses the whole background).
  // After the last image of a series the device is stopped, Acquiring cleared
  // and the host-accumulation buffers freed (a background acquisition's sum
  // halved first); no client window is kept, so none is told.
  void ProcessNewImages(std::uint32_t imagesDone, std::uint32_t accumulationsDone);
  // Frame `frame` (from 0) of the acquisition buffer, or in modes 0, 5 and 7
  // the newest ring slot, as floats into frame frame + 1 of the image data set
  // (frame 1 when AccumulateSingleFrame), oriented; with `scale` times
  // NumberAccumulations / the accumulations done.
  void CopyImageToDataSet(std::int32_t frame, bool scale);
  // Processes frame frame + 1 of the image data set (frame 1 when
  // AccumulateSingleFrame): dud columns, then, unless the data type is 0, 1
  // or 20, the raw copy, the background (with `partial`, scaled to the
  // accumulations done), the reference mean and the data type.
  void ProcessImageData(std::int32_t frame, bool partial);
  // One image of PixelsPerImage acquired words, processed as
  // ProcessImageData does without a partial background, becomes the bits of
  // floats in place. Data types 0 and 1 keep the counts as floats.
  void ConvertFrameInPlace(std::span<std::uint32_t> buffer);
  void SetAuxValues(std::int32_t a, std::int32_t b) { AuxValues = {a, b}; }
  // The data sets the chain works with, replacing any held before (nullptr:
  // none); `pixels` of the calibration's frame 1 are used, again and again.
  void SetBackgroundDataSet(std::unique_ptr<TTarvoImage> set);
  void SetReferenceDataSet(std::unique_ptr<TTarvoImage> set);
  void SetCalibrationDataSet(std::unique_ptr<TTarvoImage> set, std::int32_t pixels);
  void SetRawDataSet(std::unique_ptr<TTarvoImage> set);
  // The divisor of the calibrated data types; a negative one is taken as 1.
  void SetCalibrationScale(float scale);
  // Whether the device threads have posted the end of an acquisition that
  // has not been taken off again (records().AcquisitionComplete). The second
  // asks the same, then calls the device's reserved operation 34.
  bool IsAcquisitionComplete() const { return records_.AcquisitionComplete > 0; }
  bool CheckAcquisitionComplete();
  // The message text of a status number: empty for ST_SUCCESS. The library
  // keeps no texts of its own, so every other number is "Unknown error".
  static std::string StatusMessage(TarvoStatus status);

  // ---- Head electronics of a head with the I2C sequencer ------------------
  // The head's sequencer, pattern memory, shutter, trigger, speed registers,
  // converters and EM amplifier on the camera's I2C bus (micro_head*.cpp,
  // em_*.cpp; head_registers.h holds the register map). Called under the API
  // lock. Register writes after the first of a download are not checked; the
  // EM converter bursts are sent a second time when the first fails.

  // The camera's clock-pattern store and the context its builds compile with.
  // Both belong to the caller and must outlive this object. Until they are
  // attached the head is given no program (ApplyHeadSettings compiles none).
  void AttachPatterns(PatternStore& store, CompileContext& context);
  PatternStore* Patterns() { return head_.Store; }
  // Programs the head from `settings` and downloads the compiled program. Does
  // nothing (ST_SUCCESS) unless I2CSequencerFlag is set. Answers the
  // download's status: ST_SUCCESS also when the head already held the texts.
  TarvoStatus ApplyHeadSettings(AcqData& settings);
  // Sends the compiled texts that differ from those the head was last given:
  // all of them (`full`), or after an exposure change the first four
  // instructions of loop block 1 on a head programmed register by register.
  // Only what reached the head is remembered as sent. ST_SUCCESS, the status
  // of the first failed write, or ST_INVALID_MODE for texts that do not fit
  // the head's memories (nothing sent).
  TarvoStatus ProgramHeadRegisters(bool full);
  TarvoStatus WriteHeadRegisterRanges(int block, std::int32_t first, std::int32_t strobe);
  TarvoStatus WritePatternMemory();
  TarvoStatus ProgramHeadRegistersUsb();
  // USB camera types 5 and 6.
  bool IsGalethCamera();

  // EM gain and amplifier (em_*.cpp).
  // The DAC code of EM gain `gain` from the calibration of the selected
  // speed: -1 for a speed index outside 0..4, -2 for a gain below 1, -3 for a
  // missing calibration (also one that gives no finite code).
  std::int32_t EMGainToDac(const AcqData& settings, std::int32_t gain) const;
  // The EM gain of DAC code `code`: -1 and -3 as above.
  std::int32_t EMDacToGain(const AcqData& settings, std::int32_t code) const;
  // Writes the settings' EM gain by head family; the status of the gain's
  // own write.
  TarvoStatus SetEMCCDGain(const AcqData& settings);
  TarvoStatus SetEMClockVoltage(const AcqData& settings);
  TarvoStatus SetGalethEMGain(std::int32_t gain, const AcqData& settings);
  TarvoStatus SetDexboxEMGain(std::int32_t gain, std::int32_t bits);
  TarvoStatus SetEMGainDac(std::int32_t gain, std::int32_t bits);
  TarvoStatus WriteGalethEMDac(std::int32_t code);
  // Galeth, Dexbox and USB Pryzm heads: switches the amplifier path when
  // `force` is 1 or a cached setting changed, then the pre-amplifier registers.
  void SetEMAmplifier(AcqData& settings, std::int32_t force);
  void ForceEMAmplifierSwitch(AcqData& settings);
  // Rebuilds and downloads the program with the sequencer stopped.
  TarvoStatus ReprogramHeadPattern(AcqData& settings);
  std::int32_t PulseEMReset();  // answers 1
  void SetAmplifierDacs(const AcqData& settings);
  void SetPreAmpRegisterValues(std::uint8_t mode, const std::array<std::uint8_t, 3>& values);
  void WriteSpeedGainRegister(const std::array<std::uint8_t, 3>& values, const AcqData& settings);
  void WriteAmpSelectRegister(std::uint8_t mode, const AcqData& settings);
  void SelectOneMHzReadout(const AcqData& settings);
  std::int32_t GetGainRecordSize() const { return 12; }

  // What the EM operations keep for this camera (micro_state.h).
  using EmState = MicroEmState;
  EmState em;

  // ---- Intensifier ----
  // The gate generator (device 0x2B) of an intensified head, the USB
  // intensified head's status device (0x48) and the internal delay generator
  // in the head logic (0x70) (intensifier_*.cpp, internal_ddg*.cpp). A PCI
  // head is written with I2CWrite; the USB intensified head (UsbModelTypeFlag
  // set by the head-record read) through the device's byte transfers. On a
  // USB camera whose head is not that one the intensifier operations answer
  // ST_NOT_INTENSIFIED_USB; without the USB library ST_NO_DEVICE. Register
  // writes after the first are not checked. Called under the API lock, except
  // SetInternalDelayGenerator (see there).

  // The gate block's eight words: on a PCI head words 2..7 go to the gate
  // generator's registers 2..7; the USB intensified head takes word 0 as its
  // gate mode.
  using GateBlock = std::array<std::int32_t, 8>;

  // The intensifier gain: its low byte on a PCI head; 0..255 on the USB head
  // (ST_ARG1_INVALID otherwise). The first write's status on PCI; on USB
  // ST_SUCCESS once written (the transfer's result is not known).
  TarvoStatus SetGain(std::int32_t gain);
  TarvoStatus SetUsbGaterGain(std::int32_t gain);
  // Gate modes 0..5. Another mode answers ST_ARG1_INVALID: a PCI head then gets
  // only its register 3 cleared, the USB head the "other" row of its table.
  TarvoStatus SetGateMode(std::int32_t mode);
  TarvoStatus SetUsbGateMode(std::int32_t mode);
  // PCI: the first write's status; USB: SetUsbGateMode (block[0]).
  TarvoStatus SetGateRegisters(const GateBlock& block);
  // MCP gating on (non-zero) or off; the write's result is not used.
  void SetMCPGating(std::int32_t on);
  // The gain, then, when it was taken, the mode (whose ST_ARG1_INVALID is
  // answered as ST_ARG2_INVALID).
  TarvoStatus SetUsbGainAndGate(std::int32_t gain, std::int32_t mode);
  // The USB head's status bits, ORed into `bits`: 0x08, 0x10 and 0x20 for
  // the three status registers that read in their ranges. ST_SUCCESS when all
  // three do, else ST_INTENSIFIER_STATUS_SET.
  TarvoStatus GetCameraInformation(std::int32_t& bits);
  // Read until two successive reads of the status register agree, at most
  // kStatusReadPairs pairs: the high-voltage flag 1 or 0, the MCP voltage
  // 0..255; -1 on a head other than the USB Pryzm and when no two reads agree.
  static constexpr std::int32_t kStatusReadPairs = 50;
  std::int32_t GetHVFlag();
  std::int32_t GetMCPVoltage();
  // The USB head's power: ST_HARDWARE_ERROR without the USB library, else the
  // device's answer.
  TarvoStatus SwitchHead(bool on);
  // The internal delay generator of the USB intensified head (device 0x70,
  // its standard codes): t0 in ns (kNoDelayGeneratorT0: left as it is), delay
  // and width in ps, programmed in its 25 ps steps and started; delay and
  // width together end by 25 s. Answers the status of the second of the two
  // opening writes; when it failed nothing more is written. The device's
  // event thread calls it per image of a kinetic series without the API lock:
  // it only writes the head's registers.
  static constexpr double kNoDelayGeneratorT0 = -9999.0;
  TarvoStatus SetInternalDelayGenerator(double t0, double delay, double width);

  // ---- Delay generators ----
  // DeviceOwner: SetInternalDelayGenerator with kNoDelayGeneratorT0 (the
  // device's event thread, per image of a stepped series).
  TarvoStatus StepInternalDelayGenerator(double delayPs, double widthPs) override;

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
  // UsbDeviceOwner: what a USB camera's device reads of its controller.
  std::int32_t GetDemoMode() const override { return identity.DemoMode; }
  std::string GetDescription() const override { return identity.Description; }
  std::string GetIniPath() const override { return identity.IniPath; }

  Device& device() { return *device_; }
  CameraRecords& records() { return records_; }

 private:
  class ScopedHostCommandTimeout;
  // Polls the stepper motor until it is idle; false when it never was.
  bool WaitForStepperIdle(std::int32_t motor);
  TarvoStatus Exchange(const HostWords& cmd, HostWords& reply,
                       std::optional<std::span<std::uint8_t>> data);
  bool UsesI2CCommands(std::int32_t device) const;

  void ReadSystemSwitches();
  // The product ID the USB camera announces now.
  std::int32_t UsbProductId();
  // The head's instrument version text from its EEPROM image; false when the
  // image could not be read.
  bool ReadUsbHeadIdentity(const AcqData& settings, std::string& instrumentVersion);
  void WarnAboutOldUsbDriver();
  void ChooseDevice(const MicroSetup& setup);
  void CreateDevaSysDevices();
  void ConnectDevaSysAdapter();
  void HandSpectrographTheBus();
  void SwitchOffI2CHead();
  void ReleaseDevaSysDevices();
  // The acquisition set-up (micro_acquisition*.cpp).
  std::uint64_t ImageWordCount() const;
  // The timing of a head with the I2C sequencer comes from its compiled
  // program in the attached pattern store; other heads, and a head without a
  // store, give the timing model none.
  SequencerTiming* SequencerProgramTiming();
  bool TimeAcquisition(const AcqData& settings, ControllerTimes& times);
  void CopyAcquisitionCounts(const AcqData& settings);
  void SizeDmaMemory();
  void ApplyModeCounts();
  void CopyReadOutSettings(const AcqData& settings);
  void ReadDudColumns(const AcqData& settings);
  AcquisitionBlockWords FillAcquisitionBlock(const AcqData& settings, const ControllerTimes& times);
  void PassCountsToDevice(const AcqData& settings, const ControllerTimes& times,
                          const AcquisitionBlockWords& block);
  TarvoStatus SendAcquisitionBlock(const AcquisitionBlockWords& block);
  TarvoStatus SetGating(const AcqData& settings);
  void SetPhotonCountingOption(const AcqData& settings);
  TarvoStatus SendReadoutTable(const AcqData& settings, ReadoutShift shift);
  TarvoStatus AllocateBuffers(const BufferPlan& plan);
  TarvoStatus HandBuffersToDevice();
  void ClearBuffers();
  AcquisitionBlock ParameterBlock() const;
  // Tells the device's threads to let go of the buffers before they change.
  void DetachBuffersFromDevice();
  void ResetRingCounters();

  // The ring and the image copy-out (micro_ring.cpp, micro_image_copy.cpp).
  struct ImageLocation {
    const std::uint32_t* Words = nullptr;  // the first pixel to copy
    bool InRing = false;                   // a slot the device comes back to
    std::uint32_t Image = 0;               // the image number of the slot
    std::uint32_t RingLength = 0;
  };
  // Images the reader's ring holds: the ring when spooling, else the buffer.
  std::uint32_t RingLength() const;
  bool SpoolsThroughRing() const;
  const std::vector<std::uint32_t>& RingSource() const;
  std::size_t StoredImageWords() const;
  std::size_t LeadingWords() const;
  std::uint32_t ImagesInFlight(std::uint32_t acquired) const;
  const std::uint32_t* SlotAddress(const std::vector<std::uint32_t>& buffer, std::uint32_t image,
                                   std::uint32_t length, std::size_t frameOffset) const;
  TarvoStatus LocateRingImage(std::uint32_t n, ImageLocation& where);
  TarvoStatus LocateBufferImage(std::uint32_t n, ImageLocation& where);
  bool RingSlotHolds(std::uint32_t image, std::uint32_t length) const;
  bool StillInRing(const ImageLocation& where);
  template <class Pixel>
  TarvoStatus CopyImageOut(std::span<Pixel> out, std::int32_t n);

  // The per-image processing (micro_processing.cpp).
  std::int32_t ProcessedPixels() const;
  std::vector<std::uint32_t> AcquiredWords(std::int32_t frame) const;
  void ConvertIntoDataSet(std::span<const std::uint32_t> words, std::int32_t target, float scale);
  void ApplyCorrections(std::span<float> values, float backgroundScale);
  void ProcessOneImage(std::int32_t frame, bool partial);
  void AccumulateOnHost(std::int32_t frame);
  void FinishProcessing();

  // Frees this camera's clock patterns and compiled texts in the attached
  // pattern store, so that the next camera there loads and sends its own.
  void FreeCompiledPatterns();

  CameraRecords& records_;
  std::mutex hostCommandLock_;
  std::mutex transferLock_;
  // Set at the parameter hand-over, cleared by the abort and at the end of a
  // series; a restart re-arms the transfer only while it is set. Under
  // transferLock_ where a restart or an abort changes or reads it.
  std::atomic<bool> transferArmed_{false};
  std::atomic<bool> driverOpen_{false};  // read by the device threads' exchanges
  // The device has been opened and runs its threads; it is never opened twice.
  bool deviceOpened_ = false;

  std::unique_ptr<TDevaSysUSBI2CIO> devaSysAdapter_;
  std::vector<std::unique_ptr<TDevaSysUsbI2CIODevice>> devaSysDevices_;
  std::int32_t devaSysDeviceIndex_ = -1;  // the open adapter instance; -1 none
  std::unique_ptr<TMicroI2C> microI2C_;
  std::unique_ptr<TDevaSysI2C> devaSysI2C_;
  std::unique_ptr<MicroHeadBus> potBus_;  // the potentiometer loader's bus
  std::unique_ptr<TGalethPotsSetup> potsSetup_;
  // After the buses, so that it goes before them.
  std::unique_ptr<accessories::Quillbay> spectrograph_;

  std::unique_ptr<Device> device_;
  DevicePCI* pciDevice_ = nullptr;  // device_ when it is the PCI card's, else null
  bool isPci_ = false;

  // The attached pattern store and compile context (AttachPatterns), and the
  // timing model's view of the store's program.
  struct HeadPatterns {
    PatternStore* Store = nullptr;
    CompileContext* Context = nullptr;
    std::unique_ptr<tarvo::SequencerProgramTiming> Timing;
  };
  HeadPatterns head_;
  // Steps of ApplyHeadSettings (micro_head_settings.cpp).
  void CompileHeadProgram(AcqData& settings);
  void WriteVerticalClockAmplitude(const AcqData& settings, bool jk, float speed);
  void WriteSpeedRegisters(const AcqData& settings, bool jk, bool f);
  void WriteGainBits(const AcqData& settings, float speed);
  bool DownloadSwitchedOff();
};

}  // namespace tarvo
