// AcqData: the settings record of one camera.
//
// It holds what the caller asked for (modes, times, counts, binning and areas,
// speeds, amplifiers, gains, gating, the cooler set point) together with what
// the camera is (head geometry, A/D channels, speed tables, calibration values,
// capabilities), filled from the configuration file and the head record. One
// record per camera, created when the camera is opened and dropped when it is
// shut down. The record has no lock: the camera's owner serialises access.
//
// Units: times in seconds unless said otherwise; horizontal speeds in MHz for a
// head with the I2C sequencer (Vexa) and in microseconds per pixel for other
// heads; vertical speeds in microseconds per row. Texts that stand for fixed
// fields keep those fields' capacities (the k...Capacity constants, terminator
// included); code that stores into them cuts with CutText.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ad_channel.h"
#include "settings/ad_type_record.h"
#include "settings/readout_area.h"
#include "settings/record_fields.h"
#include "settings/shutter_settings.h"

namespace tarvo {

// The horizontal speeds of one A/D type code.
struct AdSpeedTable {
  std::int32_t Count = 0;
  std::array<float, 4> Speeds{};  // MHz; entries past Count are 0
};

struct AcqData {
  static constexpr int kADChannels = 4;
  static constexpr int kMaxHSSpeeds = 64;
  static constexpr int kMaxVSSpeeds = 16;
  static constexpr int kSpeedRegisterTables = 10;
  static constexpr int kSpeedRegisterBytes = 43;
  static constexpr std::size_t kSpeedRegisterNameCapacity = 10;
  static constexpr std::size_t kTitleTextCapacity = 260;
  static constexpr std::size_t kUserTextCapacity = 260;
  static constexpr std::size_t kDataDirectoryCapacity = 260;
  static constexpr std::size_t kDataStemCapacity = 25;
  static constexpr std::size_t kCompanyCapacity = 30;
  static constexpr std::size_t kHeadTextCapacity = 256;
  static constexpr std::size_t kDeviceDescriptionCapacity = 260;
  static constexpr std::size_t kIniPathCapacity = 260;

  // Title elements, in the order the title composer joins them; each index
  // names its switch in TitleFlags.
  enum TitleElement : int {
    kTitleUserText = 0,
    kTitleComputerName = 1,
    kTitleHeadModel = 2,
    kTitleDate = 3,
    kTitleTime = 4,
    kTitleNumber = 5,
  };

  // Words of SavedSettings: the image area as a ReadoutArea (left, top, right,
  // bottom, vertical binning, horizontal binning), then the exposure time as
  // the bits of its float.
  static constexpr int kSavedAreaLeft = 0;
  static constexpr int kSavedAreaTop = 1;
  static constexpr int kSavedAreaRight = 2;
  static constexpr int kSavedAreaBottom = 3;
  static constexpr int kSavedAreaVBin = 4;
  static constexpr int kSavedAreaHBin = 5;
  static constexpr int kSavedExposureBits = 6;

  // Every default of a new camera. Copying an AcqData copies it field by field.
  AcqData();

  // Stores the path of the configuration file (cut to the field's capacity).
  void SetIniPath(std::string_view path);

  // Merges the channels' horizontal speeds into HSSpeeds: each speed is held
  // once, owned by the channel with the most bits (on equal bits by the channel
  // met first), and removed from the tables of the channels that lose it.
  // Then brings HSSpeedIndex into range and sets HSTime and DummyHSTime.
  void MergeHSSpeeds();

  // The horizontal speeds of the A/D type code `digit` `letter` (letter in
  // either case). Unknown letters of the digits 2 to 4 give four speeds of 0;
  // other digits give no speeds.
  static AdSpeedTable GetSpeedTable(char digit, char letter);

  std::int32_t GetNumberPreAmpGains() const { return NumberPreAmpGains; }

  // Whether the head's calibration offers pre-amplifier gain `gain` at entry
  // `speedIndex` of HSSpeeds, for `channel` and output `amplifier` (0 the
  // normal amplifier, others the high-rate one). Arguments outside the tables
  // give false.
  bool IsPreAmpGainAvailable(int channel, int amplifier, int speedIndex, int gain) const;

  // Entries of HSSpeeds below the head's top speed for `amplifier`.
  int CountHSSpeedsBelowLimit(int amplifier) const;

  // Whether the camera can read out in `mode` (0 to 5): a Vexa head has no
  // full vertical binning (0) nor single track (3); a USB camera offers only
  // 0, 1 and 4.
  bool IsReadModeAvailable(int mode) const;

  // The file title: TitleText followed, each after TitleSeparator, by the
  // elements whose TitleFlags are set. Takes the time of day and computer name
  // as found now.
  std::string ComposeTitle() const;
  // The same for a given moment and computer name (nothing: not known).
  std::string ComposeTitle(const std::optional<std::tm>& localTime,
                           const std::optional<std::string>& computerName) const;

  // Puts back the exposure time and image area kept in SavedSettings.
  void RestoreExposureAndArea();

  // Rebuilds RandomTracks from (first row, last row) pairs: one area per pair
  // over the whole width (rounded down to CustomTrackHBin), binned to one row
  // per track. The pairs are taken as they are; callers check them.
  void BuildRandomTrackAreas(const std::vector<std::int32_t>& rowPairs);

  // --- Modes and counts
  std::uint8_t AcqMode = 0;  // 0 until a mode is chosen
  std::uint8_t TriggerMode = 0;
  std::uint8_t ReadMode = 0;
  std::uint8_t CustomSizeMode = 1;  // 255 once a custom size is set
  std::uint8_t XUnit = 0;
  std::uint16_t AcquisitionType = 0;
  std::int32_t CustomWidth = 100;
  std::int32_t CustomHeight = 35;
  std::int32_t NumberAccumulations = 1;
  std::int32_t NumberKinetics = 1;  // the ring length in the ring modes

  // --- File title
  std::array<std::uint8_t, 7> TitleFlags{};
  std::string TitleText = "Untitled";
  std::string UserText = "Unknown";
  std::int32_t TitleNumber = 1;
  char TitleSeparator = '_';
  std::int32_t TitleDigits = 1;

  // --- Amplifiers, gains and gating
  std::int32_t AmpSwitchPattern = 0;
  std::int32_t GateMode = 0;
  std::int32_t Gain = 0;
  std::int32_t EMGainDacOffset = 0;
  std::uint8_t EMGainAvailable = 0;
  std::int32_t BaselineClamp = 0;
  std::int32_t AmpSwitchOverride = 0;
  std::int32_t AmpSwitchPulse = 0;
  std::int32_t HighCapacity = 0;
  std::uint8_t DDGInsertionDelay = 0;
  std::uint8_t DDGIOC = 0;
  std::uint8_t DDGColvane = 0;
  std::uint8_t MCPRawLow = 0;
  std::uint8_t MCPRawHigh = 255;
  std::int32_t MCPVoltageLow = 0;
  std::int32_t MCPVoltageHigh = 1;
  std::array<std::uint8_t, 10> IntensifierGainRaw{};
  std::array<float, 10> IntensifierGainValue{};
  std::int32_t IntensifierStatus = 0;
  std::array<double, 3> DDGTimes{};
  double DDGGateStep = 0.0;
  double DDGIOCFrequency = 0.0;
  std::array<std::uint8_t, 4> DDGChannelCodes{0x12, 0x10, 0x11, 0x04};
  std::uint8_t DDGI2CAddress = 0x70;

  // --- Head description
  std::uint8_t Vexa = 0;  // 1: the head has the I2C sequencer
  std::string MasterFile;
  std::int32_t NumberADChannels = kADChannels;
  std::int32_t NoSensorOutputs = 1;
  std::int32_t OutputAmplifier = 0;
  std::int32_t Baseline = 1000;
  std::int32_t Baseline16 = 1000;
  std::int32_t BaselineOffsetAdjust = 0;
  std::int32_t HeadVoltage1 = 0;
  std::int32_t HeadVoltage2 = 0;
  std::int32_t AmplifierDac1 = 0;
  std::int32_t AmplifierDac2 = 0;
  std::uint16_t MaxGain = 255;
  std::uint8_t GainDAC = 8;
  std::uint8_t ExtCdsCap = 0;
  std::int32_t CoolingType = 0;  // 1: internal mechanical shutter
  std::array<ADChannel, kADChannels> ADChannels{};
  std::array<std::array<std::uint8_t, kSpeedRegisterBytes>, kSpeedRegisterTables>
      SpeedRegisterTables =
          Filled2D<std::uint8_t, kSpeedRegisterTables, kSpeedRegisterBytes>(std::uint8_t{8});
  std::array<std::string, kSpeedRegisterTables> SpeedRegisterNames{};
  std::array<std::array<float, 4>, 16> SpeedCalibration = Filled2D<float, 16, 4>(-1.0f);
  std::uint8_t KolmMode = 0;
  std::uint8_t EMClockCompensation = 1;
  std::array<float, 4> PreAmpMult = Filled<float, 4>(1.0f);
  float MaxLSSpeed = 11.0f;                // MHz
  float MaxHRSpeed = 3.4f;                 // MHz
  float MaxHSSpeed = 11.0f;                // MHz
  float FastestRecommendedVSIndex = 0.0f;  // microseconds
  std::int32_t PreAmpGainIndex = 0;
  std::int32_t NumberPreAmpGains = 1;
  std::int32_t EdgeChange = 100;
  std::int32_t VerticalRowBuffer = 0;
  std::int32_t RegisterDump = 0;
  std::int32_t RegisterDumpValue = 0;
  std::int32_t EPROMVersion = 0;
  std::array<std::int32_t, 8> SavedSettings{};  // see kSaved...
  std::int32_t BinnedProcessing = 0;
  std::int32_t SequencerOption = 0;
  std::uint8_t SequencerFlag = 0;

  // --- Geometry
  std::int32_t MultiTrackHeight = 1;
  std::int32_t MultiTrackNumber = 1;
  std::int32_t MultiTrackOffset = 0;
  // Dark columns right, dark columns left, dark rows top, dark rows bottom.
  std::array<std::uint32_t, 4> DummyPixels{8, 8, 0, 0};
  std::array<std::uint32_t, 4> SensorDummyPixels{};
  std::int32_t SensorWidth = 0;
  std::int32_t SensorHeight = 0;
  std::int32_t EMCCDRegisterSize = 0;
  std::int32_t FTStorageRows = 0;
  std::int32_t BaselineCorrection = 128;
  std::int32_t NoDarkColumnsLeft = 0;
  std::int32_t NoDarkColumnsRight = 0;
  std::int32_t NoDarkRowsTop = 0;
  std::int32_t NoDarkRowsBottom = 0;
  std::int32_t NoOverScanLeft = 0;
  std::int32_t NoOverScanRight = 0;
  std::int32_t DataType = 1;
  std::int32_t XType = 1;
  std::int32_t SingleTrackHeight = 1;
  std::int32_t SingleTrackCentre = 0;

  // --- Times
  float ExposureTime = 0.0f;
  float ExposureCompare = 0.0f;
  float AccumulationCycleTime = 0.0f;
  float KineticCycleTime = 0.0f;
  float GateDelay = 0.0f;
  float GateWidth = 0.0f;
  float GateStep = 0.0f;
  float PixelWidth = 26.0f;    // micrometres
  float PixelHeight = 26.0f;   // micrometres
  float CrystalSpeed = 25.0f;  // clock period, nanoseconds
  std::array<std::int8_t, 2> TemperatureOffsets{};
  std::array<float, 4> XCal{0.0f, 1.0f, 0.0f, 0.0f};  // c0 + c1 x + c2 x^2 + c3 x^3
  std::int32_t TemperatureShutdown = -50;
  std::int32_t TemperatureRate = 10;
  float DummyHSTime = 0.0f;
  float DummyVSTime = 0.0f;
  float HSTime = 1.6e-5f;  // 1e-6 / the selected horizontal speed
  float VSTime = 1.6e-5f;
  float FKVSTimeCopy = 0.0f;
  std::int32_t VSAmplitude = 0;
  std::int32_t VirtualChip = 0;

  // --- Sensor size and speeds
  std::int32_t DetectorWidth = 1024;
  std::int32_t DetectorHeight = 256;
  std::int32_t NumberHSSpeeds = kMaxHSSpeeds;
  std::array<float, kMaxHSSpeeds> HSSpeeds{};
  std::int32_t NumberFastVSSpeeds = 0;
  std::int32_t VSSpeedIndex = 0;
  std::int32_t HSSpeedIndex = 0;
  std::array<std::int32_t, kMaxHSSpeeds> HSSpeedChannel{};  // owner of each HSSpeeds entry
  std::int32_t NumberVSSpeeds = kMaxVSSpeeds;
  std::array<float, kMaxVSSpeeds> VSSpeeds{};
  std::int32_t NumberFKVSSpeeds = kMaxVSSpeeds;
  std::array<float, kMaxVSSpeeds> FKVSSpeeds{};
  std::uint8_t GalethRegisterBits = 0;
  std::array<std::uint8_t, 3> GalethReferenceOffset{};
  std::uint8_t GalethHCGLow = 0;
  std::uint8_t GalethHCGHigh = 0;

  // --- Read-out areas and binning
  // The areas of the current read mode; NumberReadoutAreas of them are in use.
  std::vector<ReadoutArea> ReadoutAreas;
  std::int32_t NumberReadoutAreas = 0;
  std::int32_t Temperature = 0;  // cooler set point, degrees Celsius; set by the configuration
  std::int32_t SingleTrackHBin = 1;
  std::int32_t MultiTrackHBin = 1;
  std::int32_t CustomTrackHBin = 1;
  std::int32_t ImageVBin = 1;
  std::int32_t ImageHBin = 1;
  std::int32_t ImageVStart = 1;
  std::int32_t ImageHStart = 1;
  std::int32_t ImageVEnd = 0;
  std::int32_t ImageHEnd = 0;
  std::int32_t ImageAreaDefault = 1;  // 1 until the caller sets an image area
  std::int32_t HeadWidth = 0;
  std::int32_t Operation = 4;  // head class 2, 4 or 5 (5 allows photon counting)
  std::string HeadModel;
  AdTypeRecord AdType;

  // --- Fast kinetics
  std::int32_t FKExposedRows = 1;
  std::int32_t FKNumberSeries = 1;
  std::int32_t FKHBin = 1;
  std::int32_t FKVBin = 1;
  std::int32_t FKOffset = 0;
  std::int32_t FKReadMode = 0;  // 0 or 4
  float FKExposureTime = 0.0f;
  float FKVSTime = 1.6e-5f;
  std::int32_t FastExtTrigger = 0;
  std::int32_t FastExtTriggerB = 0;

  // --- Head class, photon counting, files
  std::int32_t Type = 0;
  std::int32_t PhotonCountingThresholdLow = 1000;
  std::int32_t PhotonCountingThresholdHigh = 65535;
  std::int32_t PhotonCounting = 0;
  std::int32_t FVBHBin = 1;
  std::int32_t FTKinetic = 1;  // frame transfer entered from a kinetic series (1) or accumulate (0)
  std::string DataDirectory;   // the current directory followed by "\data"
  std::string DataStem = "data";
  std::uint8_t DisableVertClockVoltAmpI2C = 0;
  std::uint8_t IsUSB = 0;
  std::uint8_t USBModelFlag = 0;
  std::array<std::uint32_t, 8> USBFirmwareIds{};  // one per camera index
  std::int32_t DDGVariableGateStep = 0;
  std::array<float, 6> DDGVariableGateCoefficients = Filled<float, 6>(1.0f);
  std::array<std::uint8_t, 3> DIModelBytes{};
  std::string Company = "Tarvo Technology";
  std::int32_t SerialNumber = 1;
  std::int32_t SlowVerticalSpeedFactor = 1;
  std::int32_t PhotonCountingCCD = 0;  // 1: electron-multiplying head
  std::int32_t Pryzm = 0;              // 1: intensified head
  std::array<std::int32_t, 8> ControllerPipeLine{2, 2, 1, 1, 0, 0, 0, 0};
  // The random tracks; NumberRandomTracks of them are in use.
  std::vector<ReadoutArea> RandomTracks;
  std::int32_t NumberRandomTracks = 0;
  // The areas of read mode 5, as SetComplexImage stored them (at most 30).
  std::vector<ReadoutArea> ComplexImageAreas;
  ShutterSettings Shutter;
  float AltPixelTime = 0.0f;
  std::uint8_t AltPixelTimeValid = 0;
  std::int32_t HeadRecordWidth = 1024;
  std::int32_t HeadRecordHeight = 256;
  std::uint8_t HeadTextFlag = 0;
  std::string HeadText;
  std::string DeviceDescription;
  std::string IniPath;

 private:
  void SetDerivedDefaults();
  void SetShutterDefaults();
  void SaveExposureAndArea();
  void MergeChannelSpeed(int channel, int position);
  float HSSpeedLimit(int amplifier) const;
};

}  // namespace tarvo
