// The Quillbay spectrograph's record: its identity, optics, motor speeds and
// limits, wavelength and slit calibrations, homing parameters, filter wheel,
// shutter settings, gratings and current positions. The spectrograph keeps it
// in its own EEPROM (eequil_eeprom_map.h); a service engineer may keep it in
// "spectrograph.ini" instead. The record also carries the I2C interface through
// which every transfer to the spectrograph goes, and the low-level transfers
// that its owner, Quillbay, builds on.
//
// Indexing: per-motor arrays by axis (0 wavelength drive, 1 input slit,
// 2 filter wheel, 3 flipper mirror, 4 output slit); filter tables by filter
// number - 1; grating tables as [turret - 1][grating - 1]. Counts and turret
// numbers read from an EEPROM or a file are kept inside their tables' ranges.
//
// Transfers: with no interface set, every transfer answers ST_I2C_NO_ACK and
// transfers nothing, as a bus with nothing on it would. Results named "0 or 1"
// are 0 for done and 1 for failed; the I2C forwarders answer status numbers.
//
// No lock: the record is used by the one thread that uses its Quillbay. A
// communication address other than 16 (from the EEPROM or a file) is reported
// in a message box that blocks that thread until it is answered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "accessories/homing_parameters.h"
#include "device/i2c_interface.h"

namespace tarvo::accessories {

// Told when the record has been filled: at the end of a successful EEPROM read
// (whole, or the last step of a stepwise one) and of a file load.
class EEQuilNotifier {
 public:
  virtual ~EEQuilNotifier() = default;
  virtual void RecordLoaded() = 0;
};

// An EEPROM's format version, "major.minor".
struct QuillbayFormatVersion {
  int major = 1;
  int minor = 0;
};

inline constexpr int kQuillbayMotorCount = 5;
inline constexpr int kQuillbayFilterCount = 6;
inline constexpr int kQuillbayTurretCount = 3;
inline constexpr int kQuillbayGratingsPerTurret = 3;

class EEQuilData {
 public:
  template <class T>
  using PerMotor = std::array<T, kQuillbayMotorCount>;
  template <class T>
  using PerFilter = std::array<T, kQuillbayFilterCount>;
  template <class T>
  using PerGrating = std::array<std::array<T, kQuillbayGratingsPerTurret>, kQuillbayTurretCount>;

  // The format version this program writes and the newest it reads.
  static constexpr std::string_view kFormatVersion = "1.3";

  // The record with its built-in defaults; `i2c` is not owned.
  EEQuilData(TI2CInterface* i2c, std::uint8_t adapterFlag);

  // Where the configuration came from: set by a successful EEPROM read or by
  // a file load (each clears the other); the writers change neither.
  std::uint8_t FromEEPROM = 0;
  std::uint8_t FromFile = 0;
  std::string IdString = "Tarvo Technology";
  std::string SerialNo = "ZQ001";  // its first two characters name the model
  std::string DateOfManufacture = "01/01/2001";
  std::string Date = "02/02/2002";
  // The completed path of the last file load; empty when the configuration did
  // not come from a file.
  std::string IniPath;
  PerFilter<std::string> FilterLabel{};  // at most 10 characters each
  std::uint8_t EEPROMAddress = 0x68;     // I2C address of bank 0
  std::uint8_t CommAddress = 16;         // the motor controller; status device at + 1
  std::int32_t Turret = 1;               // current turret, 1 to 3
  std::int32_t DetOffset = 192;          // steps from a grating's zero order to the detector
  std::int32_t NoFilters = 6;            // 0 to 6
  std::int32_t FilterResetOffset = 160;  // steps from where the home search stops to filter 1
  PerFilter<std::uint8_t> FilterSensorBits = {8, 10, 2, 6, 4, 12};  // sensor code at each filter
  PerFilter<std::int32_t> FilterDelta = {0, 800, 1600, 2400, 3200, 4000};  // steps from filter 1
  float FocalLength = 0.25736f;
  float AngularDeviation = 11.83f;
  float FocalTilt = 6.7f;
  PerMotor<std::int32_t> MinDum = {5000, 40000, 20000, 100000, 40000};   // shortest delay
  PerMotor<std::int32_t> MaxDum = {80000, 80000, 30000, 100000, 80000};  // start delay
  PerMotor<std::int32_t> DelDum = {1000, 1000, 1000, 1000, 1000};  // delay change per ramp step
  PerMotor<std::int32_t> MaxSteps = {480000, 4800, 4800, 80, 4800};
  PerMotor<std::int32_t> MinSteps = {0, 0, 0, 0, 0};
  std::int32_t CurrentFilter = 1;
  std::int32_t CurrentMirror = 0;
  float CurrentWavelength = 703.241f;  // normalised to a 1200 lines/mm grating
  float CurrentSlit = 25.0f;
  float CurrentOutputSlit = 25.0f;
  std::array<float, 5> Poly{};  // P0 x^4 + P1 x^3 + ... + P4: the sine of the grating angle
  // Width-to-steps coefficients {a, b, c} of each slit, derived from its two
  // calibration points. Two points of equal width give {0, 0, 0}: no width can
  // be told from another, and a slit move must refuse such a calibration.
  std::array<float, 3> SlitCoef{};
  std::array<float, 3> OutputSlitCoef{};
  std::array<float, 2> Linear = {0.0f, 1.0f};
  std::array<std::array<float, 3>, 3> Quadratic{};
  // Two calibration points {s1, w1, s2, w2}: step position s at width w.
  std::array<std::int32_t, 4> PolySlit = {-80, 10, 800, 2200};
  std::array<std::int32_t, 4> PolyOutputSlit = {-80, 10, 800, 2200};
  // The worm gear's periodic error: amplitude x sin(2 pi steps / frequency + phase).
  float SinPhase = 0.812f;
  float SinFrequency = 2000.0f;
  float SinAmplitude = 0.0f;
  std::int8_t ShutterType = 1;
  std::int8_t ShutterMode = 0;
  std::int8_t ShutterCustomBgMode = 3;
  std::int8_t ShutterCustomAqMode = 0;
  float ShutterOpenTime = 20.0f;   // ms
  float ShutterCloseTime = 20.0f;  // ms
  float ShutterFreqLimit = 10.0f;
  HomingParameters Hole = kDefaultHoming;  // the wavelength drive's homing
  std::int32_t NoTurrets = 1;
  PerGrating<float> GratLines = {
      {{300.0f, 300.0f, 300.0f}, {300.0f, 300.0f, 300.0f}, {300.0f, 300.0f, 300.0f}}};
  // At most 4 characters; "MIRR" marks a mirror in the grating's place.
  PerGrating<std::string> GratBlaze = {
      {{"600", "600", "600"}, {"600", "600", "600"}, {"600", "600", "600"}}};
  PerGrating<std::int32_t> GratOffset{};
  PerGrating<std::int32_t> GratStart = {
      {{1, 160000, 320000}, {1, 160000, 320000}, {1, 160000, 320000}}};
  std::array<std::int32_t, kQuillbayTurretCount> NoGratings = {3, 3, 3};  // 1 to 3 each
  std::string SoftwareVersion{kFormatVersion};  // written as the format version
  std::int32_t StepDirection = 0;               // stepwise transfer: 0 reads, 1 writes
  std::int32_t StepError = 0;                   // first failing result since step 0
  EEQuilNotifier* Notifier = nullptr;           // not owned
  TI2CInterface* I2C = nullptr;                 // not owned
  std::uint8_t AdapterFlag = 0;                 // 1 while I2C is the external adapter's

  // The whole record from the EEPROM: 0; 1 when a transfer failed or the
  // communication address is not 16; 2 when the EEPROM's format is newer than
  // this program's. Only a read that succeeds marks the record as read.
  int ReadEEPROM();
  // Every item with verified writes: 0, or 1 at the first failure.
  int WriteEEPROM();
  // One step (0 to 99) of a stepwise read or write; steps that carry no part of
  // the record do nothing and answer 0. A read step answers as ReadEEPROM does
  // for its part; read steps after a failed version check (step 11) transfer
  // nothing and answer 1. The last step (99) marks the record as read, and
  // tells the Notifier, only when no step since step 0 has failed (StepError).
  int ReadEEPROMStep(int step);
  int WriteEEPROMStep(int step);
  // Runs the read or write step that StepDirection names; step 0 clears
  // StepError, which keeps the first failing result.
  void TransferStep(int step);
  // Completes `path` in place (see spectrograph_path.h) and loads the record
  // from that file; missing keys take their defaults. Answers 0.
  int LoadFromFile(std::string& path);
  // Completes `path` in place and writes the record there: 0, or 1 when a
  // write failed.
  int SaveToFile(std::string& path);

  // The interface's operations; ST_I2C_NO_ACK without a transfer when none is
  // set (read outputs then stay as they were).
  TarvoStatus I2CWrite(std::uint8_t address, std::uint8_t reg, std::uint8_t value);
  TarvoStatus I2CRead(std::uint8_t address, std::uint8_t reg, std::uint8_t& value);
  TarvoStatus I2CBurstWrite(std::uint8_t address, std::span<const std::uint8_t> data);
  TarvoStatus I2CBurstRead(std::uint8_t address, std::span<std::uint8_t> data);

  // I2C address of EEPROM bank `bank` (0 to 7).
  std::uint8_t BankAddress(int bank) const {
    return static_cast<std::uint8_t>(EEPROMAddress + bank);
  }

  // Typed EEPROM reads at `address`, from register `reg` on: 0 or 1. A failed
  // read leaves a number as it was; a text then holds what came before.
  int ReadByte(std::uint8_t& value, std::uint8_t address, std::uint8_t reg);
  int ReadInt32(std::int32_t& value, std::uint8_t address, std::uint8_t reg);
  int ReadFloat(float& value, std::uint8_t address, std::uint8_t reg);
  // At most `n` characters, ending at a zero byte.
  int ReadText(std::string& text, std::size_t n, std::uint8_t address, std::uint8_t reg);
  // A grating's blaze: `n` registers of text; an older form holds a float
  // there (first byte zero), read as its whole number from 1 to 9999, else "".
  int ReadBlazeText(std::string& text, std::size_t n, std::uint8_t address, std::uint8_t reg);

  // Verified EEPROM writes: each byte written is followed by a 15 ms wait; the
  // value is then read back and compared. 0 or 1; WriteFloatVerified answers
  // the status number of a failed write.
  int WriteByteVerified(std::uint8_t value, std::uint8_t address, std::uint8_t reg);
  int WriteInt32Verified(std::int32_t value, std::uint8_t address, std::uint8_t reg);
  int WriteFloatVerified(float value, std::uint8_t address, std::uint8_t reg);
  // `n` registers: the text with its terminator, then zeros; a text of `n`
  // characters or more is cut, and then fails its verification.
  int WriteTextVerified(const std::string& text, std::size_t n, std::uint8_t address,
                        std::uint8_t reg);
  // Lifts the EEPROM's write protection; the status of its last transfer.
  TarvoStatus EnableWrite();
  // "major.minor", digits each, ending the text or followed by a letter; a
  // number with a leading 0 reads as octal. False (outputs unchanged) for any
  // other form.
  static bool ParseVersion(std::string_view text, int& major, int& minor);
  // Waits at least `ms` milliseconds on the library's clock.
  static void DelayMs(float ms);

  // Derives SlitCoef and OutputSlitCoef from PolySlit and PolyOutputSlit.
  void DeriveSlitCoefficients();

  // Motion (defined in eequil_motion.cpp).
  std::int32_t MoveMotor(std::uint8_t address, std::int32_t count, std::int32_t shortestDelay,
                         std::int32_t startDelay, std::int32_t delayChange, bool doubleStep,
                         bool direction, int axis, std::int32_t& ramp, std::int32_t& constantSteps,
                         int homingMode);
  void Write24(std::uint8_t address, std::int32_t value, std::uint8_t firstRegister);
  int IsBusy(int axis);
  void SetI2CInterface(TI2CInterface* i2c, std::uint8_t adapterFlag);
  // Conversions (defined in eequil_conversions.cpp). Gratings are 1 to 3 of
  // the current turret, slits 0 (input) and 1 (output).
  // The drive's step position for `wavelength`; 1 where the calibration gives
  // no grating angle (see HasGratingAngle), which no caller may move to.
  std::int32_t WavelengthToSteps(float wavelength, int grating) const;
  // The middle of the wavelengths that share `wavelength`'s step position.
  float CentreWavelength(float wavelength, int grating) const;
  double WormCorrection(double steps) const;
  std::int32_t SlitWidthToSteps(int slit, float width) const;
  float SlitStepsToWidth(int slit, std::int32_t steps) const;
  // The calibration polynomial's value (the sine of the grating angle); NaN
  // for a turret or grating outside the tables.
  double GratingSine(float wavelength, int grating) const;
  // Whether that value lies in -1 .. 1, so that the grating has an angle.
  bool HasGratingAngle(float wavelength, int grating) const;
  // Whether the slit's two calibration points have different widths.
  bool SlitCalibrated(int slit) const;

 private:
  // The format version found by the last read step 11; none before it or
  // after a failed check.
  std::optional<QuillbayFormatVersion> stepVersion_;
};

}  // namespace tarvo::accessories
