// Quillbay: a motorised spectrograph on the camera's I2C bus, or on an external
// USB-to-I2C adapter. It has a wavelength drive that turns a turret of up to
// three gratings (480000 steps a turn), an input and an output slit, a
// six-position filter wheel, a flipper mirror with two positions, a shutter
// and accessory ports.
//
// The configuration comes from the spectrograph's EEPROM or from
// "spectrograph.ini" (the record, eequil_data.h), and the current positions are
// kept where it came from: the EEPROM when the record was read from it, the
// file when it was loaded from one, nowhere before either.
//
// Results are small codes, not status numbers of the exported interface:
// kDone, kFailed (a transfer, a verification or a store failed, a wait ran out,
// or an argument lay outside the range the operation names), kOutOfRange where
// an operation says so, kNoConfiguration before any configuration was read.
//
// A position that is not known is kUnknownPosition. A move of an axis whose
// position is not known homes that axis first. A move that fails leaves the
// position stored as not known, so that the next move homes again; a wait for a
// motor gives up after the longest real move (quillbay_waits.h).
//
// Micro holds at most one Quillbay; nothing in the library makes one. It hands
// the record its bus (EEQuilData::SetI2CInterface) and works the shutter;
// every other operation is offered to the object's owner. No lock: one thread
// at a time, which each operation blocks for the whole move.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "accessories/quillbay/eequil_data.h"
#include "device/i2c_interface.h"

namespace tarvo::accessories {

namespace quillbay {
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kOutOfRange = 2;
inline constexpr int kNoConfiguration = 5;

inline constexpr std::int32_t kUnknownPosition = -999999;

// Indices into an axis's control bytes.
inline constexpr std::size_t kSensorSelect = 1;  // 1: the status register's sensor form
inline constexpr std::size_t kDirection = 4;     // 1: towards higher step positions
inline constexpr std::size_t kDoubleStep = 5;    // 1: the count runs in double steps

struct StoreItem;
}  // namespace quillbay

class Quillbay {
 public:
  using StatusFlags = std::array<bool, 6>;  // bits 0 to 5 of the last status read
  using ControlBytes = std::array<std::uint8_t, 6>;

  // `i2c` is not owned; it may be null until Micro hands the record a bus.
  Quillbay(TI2CInterface* i2c, std::uint8_t adapterFlag);
  Quillbay(const Quillbay&) = delete;
  Quillbay& operator=(const Quillbay&) = delete;

  std::unique_ptr<EEQuilData> Record;
  StatusFlags SlitStatus{};
  StatusFlags OutputSlitStatus{};
  ControlBytes SlitControl{};
  ControlBytes OutputSlitControl{};
  StatusFlags WaveStatus{};
  ControlBytes WaveControl{};
  StatusFlags FilterStatus{};
  ControlBytes FilterControl{};
  StatusFlags FlipperStatus{};
  ControlBytes FlipperControl{};
  std::uint8_t CommAddress = 0;  // the motor controller's address, from the record
  std::uint8_t FirstHoming = 1;  // 1 until the wavelength drive's first homing
  std::int32_t CurrentGrating = 1;
  std::uint32_t PortBits = 0;        // accessory outputs last written
  std::int32_t WaveStepsCache = -1;  // -1: read the drive's position from the store

  // ---- Identity and configuration (quillbay.cpp) ----
  // True when the EEPROM names a spectrograph of this kind (letter case aside).
  bool CheckID();
  // Reads the configuration: from the EEPROM with no path (the record's
  // answer), else from that file (completed as the record completes it; 1
  // when it does not exist). Then, whatever the answer, takes the record's
  // communication address and selects each axis's status register.
  int Initialise(const std::optional<std::string>& path = std::nullopt);
  // One step (0 to 99) of a stepwise EEPROM transfer; step 99 ends it as
  // Initialise does, marking the record as read when no step failed.
  void InitialiseStep(int step);
  // At most 10 characters from the EEPROM, cut to length - 1 when length < 20.
  int GetSerialNumber(std::string& text, int length);
  int GetOpticalParameters(float& focalLength, float& angularDeviation, float& focalTilt);
  int GetFixedLimits(bool choice, float& low, float& high, std::uint8_t& flag);

  // ---- Wavelength drive and gratings (quillbay_wavelength.cpp, _gratings.cpp) ----
  int GetTurret(int& turret);
  int SetTurret(int turret);
  int GetNumberGratings(int& count);
  int GetGratingInfo(int grating, float& lines, std::string& blaze);
  int GetGratingCalibration(int grating, float& lines, std::string& blaze, float& start,
                            float& offset);
  int GetGrating(int& grating);
  int SetGrating(int grating);
  // grating -1: the current one.
  int GetWavelengthLimits(int grating, float& min, float& max);
  int GetWavelength(float& wavelength);
  int SetWavelength(float wavelength);
  int GotoZeroOrder(int grating);
  int AtZeroOrder(bool& atZeroOrder);
  int MoveWavelengthBy(std::int32_t steps);
  int SetDetectorOffset(std::int32_t offset);
  int SetGratingOffset(int grating, std::int32_t offset);
  // quillbay_homing.cpp. With `reset`, the drive then stands at the zero order
  // of grating 1 and that position is stored.
  int HomeWavelengthDrive(bool reset);
  int GetWavelengthSteps(std::int32_t& steps);
  int SetWavelengthSteps(std::int32_t steps);

  // ---- Moves, status registers and presence (quillbay_moves.cpp) ----
  // Starts a move of `count` steps with the axis's control bytes and speeds;
  // it runs on after the call. kFailed, without a transfer, for a count below
  // 1 or another axis.
  int Move(int axis, std::int32_t count, int homingMode);
  int WaitUntilIdle(int axis);
  int SelectStatusRegister(int axis);
  int ReadStatus(int axis);
  // which 1: status bit 0, 2: bit 1.
  int ReadSensor(int which, int& value, int axis);
  // Devices 0 to 4 are the axes, 5 the accessory port.
  bool IsPresent(int device);
  int SeekWavelengthSensor(int homingMode, std::int32_t count, std::int32_t shortestDelay,
                           std::int32_t startDelay, bool doubleStep, bool direction, int bit,
                           int level, std::int32_t delayChange);
  // Condition 1: bit 0 at 0, 2: bit 0 at 1, 3: bit 1 at 1, 4: bit 1 at 0.
  // kDone when reached, kOutOfRange when `limit` single steps did not reach it.
  int MoveUntilSensor(std::int32_t count, int condition, std::int32_t limit, int axis);

  // ---- Slits, 0 input and 1 output (quillbay_slits.cpp) ----
  int GetStoredSlitWidth(int slit, float& width);
  int GetSlitWidth(int slit, float& width);
  int SetSlitWidth(int slit, float width);
  int HomeSlit(int slit, bool thenNarrowest);
  int GetSlitSteps(int slit, std::int32_t& steps);
  int SetSlitSteps(int slit, std::int32_t steps);

  // ---- Filter wheel, positions 1 to 6 (quillbay_filter_wheel.cpp) ----
  int ReadFilterSensor(int& position);  // 0: the code matches no position
  int HomeFilterWheel();
  int SetFilter(int position);
  int GetNumberFilters(int& count);
  int GetFilterLabel(int position, std::string& label);
  int SetFilterLabel(int position, const std::string& label);

  // ---- Flipper mirror, shutter and ports (quillbay_flipper_shutter_ports.cpp) ----
  int GetFlipperPort(bool& port);
  int SetFlipperPort(bool port);
  int ResetFlipper();
  // mode 1 opens the shutter, any other closes it.
  int SetShutter(int mode);
  // Times in seconds.
  int GetShutterSettings(int& type, int& mode, int& customBgMode, int& customAqMode,
                         float& closingTime, float& openingTime, float& frequencyLimit);
  int SetShutterSettings(std::int8_t type, std::int8_t mode, std::int8_t customBgMode,
                         std::int8_t customAqMode, float closingTime, float openingTime,
                         float frequencyLimit);
  int SetPort(int port, bool on);
  int GetPort(int port, bool& on);
  bool IsAccessoryPresent();

 private:
  bool HasConfiguration() const;
  StatusFlags& StatusOf(int axis);
  ControlBytes& ControlOf(int axis);
  std::uint8_t StatusCode(int axis);
  void TakeConfiguration();
  std::uint8_t StatusDevice() const { return static_cast<std::uint8_t>(CommAddress + 1); }

  // The store of current positions (quillbay_store.cpp): the EEPROM or the
  // file, whichever the configuration came from; false also with neither.
  bool LoadInteger(const quillbay::StoreItem& item, std::int32_t& value);
  bool LoadNumber(const quillbay::StoreItem& item, float& value);
  bool StoreInteger(const quillbay::StoreItem& item, std::int32_t value);
  bool StoreNumber(const quillbay::StoreItem& item, float value);
  // Writes `steps` and reads it back, up to five times, until the store holds
  // it; false also with no store.
  bool StorePosition(const quillbay::StoreItem& item, std::int32_t steps);

  // The wavelength drive (quillbay_wavelength.cpp, quillbay_gratings.cpp).
  static std::int32_t ShortWay(std::int64_t difference);
  std::size_t TurretIndex() const;
  int NoGratingsOfTurret() const;
  float LinesOf(int grating) const;
  std::int32_t ZeroOrderOf(int grating) const;
  // The drive's position, homing it first when it is not known.
  int KnownWavelengthSteps(std::int32_t& steps);
  bool RunDriveMove(std::int32_t difference);
  // Moves the drive by `difference` (at most half a turn), always arriving
  // forwards, waits for it and stores `arrival` as its position (not known
  // after a failed move).
  int DriveBy(std::int32_t difference, std::int32_t arrival);
  int DriveToWavelength(float wavelength, int grating);
  bool StoreCurrentWavelength(float wavelength, int grating);
  // quillbay_homing.cpp.
  int RunHomingPreamble();
  int SeekHome();
  // quillbay_slits.cpp.
  bool MoveSlitBy(int axis, std::int64_t difference);
  bool SeekSlitHome(int axis, int onSensor);
};

}  // namespace tarvo::accessories
