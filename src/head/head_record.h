// EEVexaData: the head record of a camera head with the I2C sequencer.
//
// The head carries its own description in an I2C EEPROM: identity texts,
// sensor geometry, shift-speed limits, A/D channel letters, calibration tables
// per pre-amplifier gain set, baselines, amplifier voltages, pattern-file
// prefixes, intensifier data, and one register table per horizontal speed. A
// record is made for one operation: it is filled from the EEPROM image or from
// the record's INI form, applied to the camera's settings, and dropped.
//
// The EEPROM image comes in three forms: eight 256-byte blocks at I2C
// addresses 0x50 to 0x57; one device at 0x51 with two-byte addresses (block
// number, offset); and, for a USB head, one image of 9 or 16 blocks of 255
// bytes that the camera firmware moves at once. Multi-byte numbers are
// little-endian, reals IEEE single precision. head_record_pages.h holds the
// layout of every block, once for both directions.
//
// The operations answer the small codes below; callers turn them into status
// numbers. The record holds references to the controller and the settings it
// works for; neither is owned and both must outlive it. Not thread-safe: it is
// used by the thread that holds the camera's API lock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "settings/record_fields.h"
#include "tarvo.h"

namespace tarvo {

struct ADChannel;
struct AcqData;
class HeadController;

// Results of the head-record operations.
inline constexpr std::int32_t kHeadRecordOk = 0;
// The maker tag is not "Tarvo" (nothing applied or written), or an INI form
// that was asked for does not exist.
inline constexpr std::int32_t kHeadRecordRejected = 1;
// An I2C or USB transfer to or from the EEPROM failed.
inline constexpr std::int32_t kHeadRecordTransferFailed = 2;
// A clock-pattern or master file could not be read (the pattern readers' code).
inline constexpr std::int32_t kHeadRecordPatternMissing = 3;
// The record gives a sensor narrower or lower than one pixel: it is neither
// applied nor written to the head.
inline constexpr std::int32_t kHeadRecordNoSensor = 4;
// A key of the INI form could not be written.
inline constexpr std::int32_t kHeadRecordFileWriteFailed = 5;

// The maker tag of a valid record.
inline constexpr std::string_view kHeadMakerTag = "Tarvo";

inline constexpr std::size_t kEepromPageSize = 256;
using EepromPage = std::array<std::uint8_t, kEepromPageSize>;

// The intensifier's gain calibration: ten gain codes and the photo-electrons
// each gives.
struct IntensifierGainTable {
  static constexpr std::size_t kPoints = 10;
  static constexpr std::size_t kByteSize = kPoints + 4 * kPoints;

  std::array<std::uint8_t, kPoints> Gains{};
  std::array<float, kPoints> PhotoElectrons{};

  void Clear();
  // The ten gain bytes, then the ten reals as little-endian singles. Both
  // answer ST_SUCCESS.
  TarvoStatus FromBytes(std::span<const std::uint8_t, kByteSize> bytes);
  TarvoStatus ToBytes(std::span<std::uint8_t, kByteSize> bytes) const;
  // Keys Gain0..9 and PhotoElectrons0..9 of section "USBPryzm". Both answer
  // ST_ARG1_INVALID without reading or writing when the file does not exist;
  // WriteIni also when a key could not be written.
  TarvoStatus ReadIni(const std::string& path);
  TarvoStatus WriteIni(const std::string& path) const;
};

// The fields of a head record, with their built-in defaults.
struct HeadRecordFields {
  static constexpr std::size_t kChannels = 4;
  static constexpr std::size_t kGainSets = 3;
  static constexpr std::size_t kEntries = 4;
  static constexpr std::size_t kSpeeds = 4;

  // Text capacities, terminator included: a text holds one character fewer.
  static constexpr std::size_t kMakerTagCapacity = 11;
  static constexpr std::size_t kInstrumentVersionCapacity = 9;
  static constexpr std::size_t kOperatorCapacity = 5;
  static constexpr std::size_t kDateCapacity = 11;
  static constexpr std::size_t kModelPartCapacity = 6;
  static constexpr std::size_t kGradeCapacity = 4;
  static constexpr std::size_t kSpecialFeaturesCapacity = 11;
  static constexpr std::size_t kCCDSerialCapacity = 16;
  static constexpr std::size_t kHeadboardCapacity = 6;
  static constexpr std::size_t kRMACapacity = 11;
  static constexpr std::size_t kFriendlyNameCapacity = 30;
  static constexpr std::size_t kPatternPrefixCapacity = 7;
  static constexpr std::size_t kMasterFileNameCapacity = 29;
  static constexpr std::size_t kIntensifierTypeCapacity = 9;
  static constexpr std::size_t kIntensifierSerialCapacity = 8;
  static constexpr std::size_t kPowerSupplyCapacity = 9;

  template <class T>
  using PerChannel = std::array<T, kChannels>;
  template <class T>
  using Calibration = std::array<std::array<std::array<T, kEntries>, kChannels>, kGainSets>;

  template <class T>
  static constexpr Calibration<T> FilledCalibration(T value) {
    Calibration<T> table{};
    for (auto& channels : table) {
      for (auto& entries : channels) entries.fill(value);
    }
    return table;
  }
  // Entry [i][j] is i.
  static constexpr std::array<std::array<float, kSpeeds>, kSpeeds> DefaultSpeedPar() {
    std::array<std::array<float, kSpeeds>, kSpeeds> table{};
    for (std::size_t i = 0; i < kSpeeds; ++i) table[i].fill(static_cast<float>(i));
    return table;
  }

  std::string MakerTag;
  std::string InstrumentVersionInfo;  // its first run of digits is the serial number
  std::string Operator;
  std::string DateManufacture;
  std::string LastModified;
  std::string ModelType;    // the head model's first three characters ("QM3")
  std::string ModelNumber;  // the rest of the model before "_" ("10")
  std::string ModelSuffix;  // after "_"
  std::string Grade;
  std::string SpecialFeatures;
  std::string CCDSerialNumber;
  std::string Headboard;
  std::int32_t DDGAddress = 0;
  std::string RMA;
  std::int32_t EPROMVersion = 0;  // the layout version; later fields depend on it
  std::int32_t Cooling = 2;       // 0 "Single", 1 "Three", 2 "Vacuum", 3 none of these
  std::uint8_t EngineVersion = 0;
  std::uint8_t EngineRevision = 0;
  std::int32_t HeadType = 8;
  std::int32_t InternalShutter = 0;
  float PixelWidth = 16.0f;  // micrometres
  float PixelHeight = 16.0f;
  std::array<std::array<float, kSpeeds>, kSpeeds> SpeedPar =
      DefaultSpeedPar();  // [speed][parameter]
  std::int32_t FormatWidth = 512;
  std::int32_t FormatHeight = 512;
  std::int32_t NoDarkColumnsLeft = 12;
  std::int32_t NoDarkColumnsRight = 12;
  std::int32_t NoDarkRowsTop = 8;
  std::int32_t NoDarkRowsBottom = 8;
  std::int32_t NoOverScanLeft = 16;
  std::int32_t NoOverScanRight = 16;
  std::int32_t FTStorageRows = 528;
  std::int32_t EMCCDRegisterSize = 552;
  std::int32_t BaselineCorrection = 128;
  float VSSpeedMin = 1.0f;  // microseconds
  float NormalVSSpeed = 3.4f;
  float VSSpeedMax = 13.0f;
  std::int32_t EdgeChange = 130;
  float CrystalSpeed = 25.0f;  // sequencer clock period, nanoseconds
  std::array<std::int8_t, 2> TemperatureOffset{};
  std::uint8_t NoSensorOutputs = 2;
  float MaxLSSpeed = 11.0f;  // MHz
  float MaxHRSpeed = 3.4f;
  float MaxHSSpeed = 11.0f;
  PerChannel<char> ADLetter{'\0', 'A', '\0', '\0'};  // '\0': the channel is absent
  PerChannel<std::uint8_t> ADPipeLine{0, 3, 0, 0};
  PerChannel<std::uint32_t> ADFilter{};  // eight two-bit fields each
  Calibration<std::uint32_t> ChNormal = FilledCalibration<std::uint32_t>(1000);
  Calibration<std::uint32_t> ChMin = FilledCalibration<std::uint32_t>(1000);
  Calibration<std::uint32_t> ChMax = FilledCalibration<std::uint32_t>(1000);
  Calibration<std::uint32_t> ChRange = FilledCalibration<std::uint32_t>(1000);
  Calibration<std::int16_t> ChHROffset = FilledCalibration<std::int16_t>(1000);
  Calibration<std::int16_t> ChHRRange = FilledCalibration<std::int16_t>(1000);
  std::int32_t Baseline = 1000;
  std::int32_t Baseline16 = 1000;
  std::int16_t amp_rst_v = 0;
  std::int16_t cds_bias_v = 0;
  std::int16_t r2hv_dr_v = 0;
  std::int16_t TempCal = 0;
  std::int16_t MaxGain = 255;
  std::uint8_t GainDAC = 8;
  std::uint8_t ext_cds_cap = 0;
  std::uint8_t byModelTypeMajor = 0;
  std::uint8_t byModelTypeMinor = 0;
  std::uint8_t byModelTypeRevision = 0;
  std::string szCameraFriendlyName;  // at most 29 characters
  std::int32_t nSerialNumber = 0;
  PerChannel<float> ChHRSensitivity = Filled<float, kChannels>(2.0f);
  PerChannel<float> ChLSSensitivity = Filled<float, kChannels>(15.0f);
  PerChannel<float> PreAmpMult = Filled<float, kChannels>(1.0f);
  PerChannel<std::string> PatternPrefix{"PAT", "PAT", "PAT", "PAT"};
  std::string MasterFileName = "master.txt";
  std::uint8_t KolmMode = 0;  // 1: pattern files named without the channel
  std::uint8_t OffsetRangeAdjust = 0;
  std::uint8_t CompensationRiseDelay = 200;
  std::uint8_t CompensationRiseWidth = 220;
  std::uint8_t CompensationFallDelay = 200;
  std::uint8_t CompensationFallWidth = 220;
  std::uint8_t GalethHCGLow = 0;
  std::uint8_t GalethHCGHigh = 0;
  std::uint8_t GalethRegisterBits = 0;
  std::array<std::uint8_t, 3> GalethReferenceOffset{};
  std::string IntensifierTypeNo;
  std::string IntensifierSerialNo;
  std::string ANVISPowerSupply;
  std::uint8_t LowByteTempOffset = 0;
  std::uint8_t HighByteTempOffset = 32;
  std::uint8_t MCPRawLow = 0;
  std::uint8_t MCPRawHigh = 255;
  std::int32_t MCPVoltageLow = 0;
  std::int32_t MCPVoltageHigh = 1;
  IntensifierGainTable IntensifierGains;
  std::int32_t DeltaX = 0;
  std::int32_t DeltaY = 0;
};

class EEVexaData : public HeadRecordFields {
 public:
  EEVexaData(HeadController& controller, AcqData& settings);

  // Every field back to its built-in default.
  void SetDefaults() { static_cast<HeadRecordFields&>(*this) = HeadRecordFields{}; }

  // ---- Between the head and the record (head_record_eeprom.cpp, _usb.cpp)
  // Fills the record from the head (or from the INI form in the settings'
  // IniPath when MeMeMe of section "System" is 1, or when a head with one-byte
  // addresses has a wrong maker tag and that file exists) and applies it. 0, 1
  // for a wrong tag, 2 for a failed transfer (also of the speed tables), or
  // the code of Apply.
  std::int32_t ReadFromCamera();
  // Fills the record from the head's EEPROM image alone: no INI form, no
  // Apply, no speed tables. 0, 1 for a wrong tag, or 2.
  std::int32_t ReadImage();
  // Writes the record and the speed tables to the head, then applies it. 0,
  // 1 for a wrong tag, 2 when a transfer failed (the write enable is cleared
  // again), 4 for a record without a sensor, or the code of Apply.
  std::int32_t WriteToCamera();
  // Loads the INI form at `path` over the record the head holds and writes
  // the result to the head: the fields that the INI form has no keys for
  // (the MCP points and values, the fourth pre-amplifier multiplier, gain
  // sets 1 and 2 when the multipliers are equal) keep the head's values, or
  // the defaults when the head holds no record. 0, 1 when the file does not
  // exist, or the codes of LoadFromIni and WriteToCamera.
  std::int32_t LoadIniIntoHead(const std::string& path);

  // ---- The INI form (head_record_ini.cpp)
  // ReadIni: 1 when the file does not exist, else 0. WriteIni: 1 for a wrong
  // tag, 5 when a key could not be written, else 0.
  std::int32_t ReadIni(const std::string& path);
  std::int32_t WriteIni(const std::string& path);
  // ReadIni, Apply, the speed sections and the intensifier's temperature
  // offset. 0 (also when a pattern file is missing), 1 when the file does not
  // exist, 4 for a record without a sensor.
  std::int32_t LoadFromIni(const std::string& path);
  // WriteIni, the speed sections and the intensifier's temperature offset. 0,
  // 1 for a wrong tag, 5 when a key could not be written.
  std::int32_t SaveToIni(const std::string& path);
  std::int32_t ReadSpeedTablesIni(const std::string& path);
  std::int32_t WriteSpeedTablesIni(const std::string& path);

  // ---- Into the settings (head_record_apply.cpp)
  // 1 for a wrong tag, 4 for a record without a sensor (nothing applied);
  // otherwise 0, or 3 when the last channel's pattern file or the master file
  // could not be read.
  std::int32_t Apply(AcqData& settings);

  // ---- Pages of the EEPROM image (head_record_pages.cpp)
  // UnpackIdentityPage answers 1 for a wrong tag, the others 0.
  std::int32_t UnpackIdentityPage(std::span<const std::uint8_t> page);
  std::int32_t PackIdentityPage(std::span<std::uint8_t> page);
  std::int32_t UnpackSettingsPage(std::span<const std::uint8_t> page);
  std::int32_t PackSettingsPage(std::span<std::uint8_t> page);
  std::int32_t UnpackChannelCalPage(std::span<const std::uint8_t> page, int gainSet);
  std::int32_t PackChannelCalPage(std::span<std::uint8_t> page, int gainSet);
  std::int32_t UnpackOffsetPage(std::span<const std::uint8_t> page);
  std::int32_t PackOffsetPage(std::span<std::uint8_t> page);
  // The USB head's speed records of output `output` (nameless, 43 bytes each).
  std::int32_t UnpackSpeedTables(std::span<const std::uint8_t> page, int output);
  std::int32_t PackSpeedTables(std::span<std::uint8_t> page, int output);
  std::int32_t UnpackIntensifierPage(std::span<const std::uint8_t> page);
  std::int32_t PackIntensifierPage(std::span<std::uint8_t> page);

  // On USB camera type 10: sends the intensifier's temperature offset bytes.
  void SendIntensifierTempOffset();

  // Whether MakerTag is "Tarvo".
  bool HasMakerTag() const { return MakerTag == kHeadMakerTag; }
  // ModelType + ModelNumber, then "_" + ModelSuffix when the suffix has more
  // than one character: the head model, and the INI form's head section.
  std::string HeadModelText() const;

  // I2C address of block 0: 0x50, or 0x51 for a USB head.
  std::uint8_t EepromAddress = 0x50;

 private:
  std::int32_t ReadFromCamera8();
  std::int32_t ReadFromCamera16();
  std::int32_t ReadFromUsbCamera();
  std::int32_t ReadImage8();
  std::int32_t ReadImage16();
  std::int32_t ReadUsbImage();
  std::int32_t ReadSpeedTables();
  std::int32_t ReadSpeedTables16();
  std::int32_t WriteToCamera8();
  std::int32_t WriteToCamera16();
  std::int32_t WriteToUsbCamera();
  std::int32_t WriteSpeedTables();
  std::int32_t WriteSpeedTables16();
  std::int32_t UnpackRecordPages(std::span<const EepromPage, 6> pages);
  void PackRecordPages(std::span<EepromPage, 6> pages);
  // Which form of EEPROM the head carries.
  enum class EepromForm { kNone, kEightDevices, kTwoByteAddress };
  EepromForm ProbeEeprom();
  bool IsWritable() const;
  void ApplyIdentity(AcqData& settings);
  void ApplyGeometry(AcqData& settings);
  void ApplyElectronics(AcqData& settings);
  void ApplyChannels(AcqData& settings);
  void ApplyChannel(ADChannel& channel, std::size_t d, const std::string& directory);
  std::int32_t LoadPatterns(const AcqData& settings);
  void ApplyVerticalSpeeds(AcqData& settings, std::int32_t rowClocks);
  void ApplyImageArea(AcqData& settings);

  HeadController& controller_;
  AcqData& settings_;
};

}  // namespace tarvo
