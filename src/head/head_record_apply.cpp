// Applying a head record to the camera's settings: sensor geometry and dark
// areas, baselines and voltages, the A/D channels with their speeds,
// calibration and clock-pattern files, the vertical speeds that the loaded
// patterns allow, and the image area clamped to the new sensor.
#include <algorithm>
#include <string_view>

#include <fmt/printf.h>

#include "head/head_controller.h"
#include "head/head_models.h"
#include "head/head_record.h"
#include "head/number_lists.h"
#include "imagefile/calib_image.h"
#include "platform/path.h"
#include "platform/text.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

constexpr std::int32_t kUsbTypeWithTwoGains = 4;
constexpr std::int32_t kThreeGainsAfter = 4;
constexpr std::int32_t kEmGainAfter = 8;
constexpr std::int32_t kMaxImageHBin = 64;
constexpr std::string_view kNoFile = "ERROR";

// The vertical shift divisors the sequencer offers, fastest first.
constexpr std::array<std::int32_t, 16> kVerticalDivisors = {
    0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 768, 1024, 1280, 1536, 1792};

// A name that stays inside the directory it is put in: no separators, no
// drive, no way up.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos && name != "." &&
         name != "..";
}

// The configuration directory, ending in a backslash, or empty.
std::string ConfigDirectory(const std::string& iniPath) {
  std::string directory = platform::DriveAndDirectory(iniPath);
  if (!directory.empty() && (directory.back() == '/' || directory.back() == '\\')) {
    directory.back() = '\\';
  }
  return directory;
}

std::string InDirectory(const std::string& directory, const std::string& name) {
  return IsPlainFileName(name) ? directory + name : std::string(kNoFile);
}

// The bit depth and horizontal speeds of an A/D channel of type digit + letter.
struct ChannelKind {
  std::int32_t bits = 16;
  bool knownSpeeds = false;     // speeds from the settings' table of the type
  bool fourSpeedsOnly = false;  // keep the values, count four of them
};

ChannelKind KindOf(char digit, char letter) {
  const char upper = ToUpperAscii(letter);
  auto known = [upper](std::string_view letters) {
    return letters.find(upper) != std::string_view::npos;
  };
  switch (digit) {
    case '1':
      return {upper == 'B' ? 16 : 14, true, false};
    case '2':
      return {14, known("ABCDEFJK"), false};
    case '3':
      return {16, known("ABG"), false};
    default:
      return {upper == 'B' ? 18 : 16, known("ABCDEFG"), !known("ABCDEFG")};
  }
}

void SetChannelSpeeds(ADChannel& channel, char digit, char letter) {
  const ChannelKind kind = KindOf(digit, letter);
  channel.BitDepth = kind.bits;
  if (kind.fourSpeedsOnly) channel.NumberHSSpeeds.fill(4);
  if (!kind.knownSpeeds) return;
  const AdSpeedTable table = AcqData::GetSpeedTable(digit, letter);
  for (std::size_t t = 0; t < ADChannel::kSpeedTables; ++t) {
    channel.NumberHSSpeeds[t] = table.Count;
    channel.HSSpeeds[t].fill(0.0f);
    std::copy(table.Speeds.begin(), table.Speeds.begin() + table.Count,
              channel.HSSpeeds[t].begin());
  }
}

// Raises `end` to hold whole bins from `start` within `size` (all from 1).
void ClampAxis(std::int32_t& start, std::int32_t& end, std::int32_t& bin, std::int32_t size,
               std::int32_t maxBin) {
  if (bin < 1 || bin > maxBin) bin = 1;
  if (start < 1 || start > size) start = 1;
  std::int64_t last = std::clamp<std::int64_t>(end, std::int64_t{start} + bin - 1, size);
  const std::int64_t spare = (last - start + 1) % bin;
  if (spare != 0) {
    last += bin - spare;
    if (last > size) last -= bin;
  }
  end = static_cast<std::int32_t>(last);
}

}  // namespace

std::int32_t EEVexaData::Apply(AcqData& settings) {
  if (!HasMakerTag()) return kHeadRecordRejected;
  if (!IsWritable()) return kHeadRecordNoSensor;
  ApplyIdentity(settings);
  ApplyGeometry(settings);
  ApplyElectronics(settings);
  ApplyChannels(settings);
  const std::int32_t result = LoadPatterns(settings);
  ApplyVerticalSpeeds(settings, controller_.VerticalShiftRowCount());
  ApplyImageArea(settings);
  settings.KolmMode = KolmMode;
  settings.EMGainAvailable =
      EPROMVersion > kEmGainAfter && controller_.EMGainToDac(MaxGain) >= 0 ? 1 : 0;
  return result;
}

void EEVexaData::ApplyIdentity(AcqData& settings) {
  controller_.SetHeadIdentity(EngineVersion, EngineRevision,
                              FirstNumber<std::int32_t>(InstrumentVersionInfo));
  settings.EPROMVersion = EPROMVersion;
  const std::int32_t family = ModelType.size() > 2 ? LeadingInteger(ModelType.substr(2)) : 0;
  settings.Operation = family == 2 ? 2 : (family == 5 || family == 7) ? 5 : 4;
  settings.HeadModel = HeadModelText();
  settings.Type = 1;
  if (settings.IsUSB != 0) {
    if (controller_.IsGalethCamera()) {
      settings.HeadTextFlag = 1;
      SetHeadModelString(settings, settings.HeadModel);
      settings.Type = HeadModelIsKT226(settings.HeadText) ? 1 : 0;
    } else {
      settings.Type = 0;
    }
  }
  if (EqualsIgnoringCase(ModelNumber, "4240")) settings.Type = 0;
}

void EEVexaData::ApplyGeometry(AcqData& settings) {
  settings.CrystalSpeed = CrystalSpeed;
  settings.TemperatureOffsets = TemperatureOffset;
  controller_.SetTemperatureOffset(TemperatureOffset[1]);
  settings.PixelWidth = PixelWidth;
  settings.PixelHeight = PixelHeight;
  TCalibImage::SetDefaultPixelSize(PixelWidth, PixelHeight);
  settings.DetectorWidth = settings.HeadRecordWidth = FormatWidth;
  settings.DetectorHeight = settings.HeadRecordHeight = FormatHeight;
  settings.DummyPixels = {
      static_cast<std::uint32_t>(NoDarkColumnsRight), static_cast<std::uint32_t>(NoDarkColumnsLeft),
      static_cast<std::uint32_t>(NoDarkRowsTop), static_cast<std::uint32_t>(NoDarkRowsBottom)};
  settings.NoSensorOutputs = NoSensorOutputs;
  settings.EMCCDRegisterSize = EMCCDRegisterSize;
  settings.FTStorageRows = FTStorageRows;
  settings.BaselineCorrection = BaselineCorrection;
  settings.NoDarkColumnsLeft = NoDarkColumnsLeft;
  settings.NoDarkColumnsRight = NoDarkColumnsRight;
  settings.NoDarkRowsTop = NoDarkRowsTop;
  settings.NoDarkRowsBottom = NoDarkRowsBottom;
  settings.NoOverScanLeft = NoOverScanLeft;
  settings.NoOverScanRight = NoOverScanRight;
  settings.SensorDummyPixels = settings.DummyPixels;
  settings.SensorWidth = settings.DetectorWidth;
  settings.SensorHeight = settings.DetectorHeight;
}

void EEVexaData::ApplyElectronics(AcqData& settings) {
  settings.Baseline = Baseline;
  settings.Baseline16 = Baseline16;
  settings.HeadVoltage1 = amp_rst_v;
  settings.HeadVoltage2 = cds_bias_v;
  settings.AmplifierDac1 = r2hv_dr_v;
  settings.AmplifierDac2 = TempCal;
  settings.MaxGain = static_cast<std::uint16_t>(MaxGain);
  settings.GainDAC = GainDAC;
  settings.ExtCdsCap = ext_cds_cap;
  settings.DIModelBytes = {byModelTypeMajor, byModelTypeMinor, byModelTypeRevision};
  settings.Company = CutText(szCameraFriendlyName, AcqData::kCompanyCapacity);
  settings.SerialNumber = nSerialNumber;
  settings.CoolingType = InternalShutter;
  settings.MCPRawLow = MCPRawLow;
  settings.MCPRawHigh = MCPRawHigh;
  settings.MCPVoltageLow = MCPVoltageLow;
  settings.MCPVoltageHigh = MCPVoltageHigh;
  settings.IntensifierGainRaw = IntensifierGains.Gains;
  settings.IntensifierGainValue = IntensifierGains.PhotoElectrons;
  settings.GalethHCGLow = GalethHCGLow;
  settings.GalethHCGHigh = GalethHCGHigh;
  settings.GalethRegisterBits = GalethRegisterBits;
  settings.GalethReferenceOffset = GalethReferenceOffset;
  controller_.SetPreAmpRegisterValues(GalethRegisterBits, GalethReferenceOffset);
}

// One ADChannels entry per channel letter present, in channel order.
void EEVexaData::ApplyChannels(AcqData& settings) {
  const std::string directory = ConfigDirectory(settings.IniPath);
  settings.MasterFile = InDirectory(directory, MasterFileName);
  settings.BaselineOffsetAdjust = OffsetRangeAdjust;
  settings.NumberADChannels = 0;
  for (std::size_t d = 0; d < kChannels; ++d) {
    if (ADLetter[d] == '\0') continue;
    ADChannel& channel = settings.ADChannels[static_cast<std::size_t>(settings.NumberADChannels++)];
    ApplyChannel(channel, d, directory);
  }
  settings.MergeHSSpeeds();
  settings.MaxLSSpeed = MaxLSSpeed;
  settings.MaxHRSpeed = MaxHRSpeed;
  settings.MaxHSSpeed = MaxHSSpeed;
  settings.PreAmpMult = PreAmpMult;
  settings.NumberPreAmpGains = 1;
  if (PreAmpMult[0] != PreAmpMult[1]) {
    if (controller_.UsbCameraType() == kUsbTypeWithTwoGains) {
      settings.NumberPreAmpGains = 2;
    } else if (EPROMVersion > kThreeGainsAfter) {
      settings.NumberPreAmpGains = 3;
    }
  }
}

void EEVexaData::ApplyChannel(ADChannel& channel, std::size_t d, const std::string& directory) {
  channel.PipeLineLength = ADPipeLine[d];
  for (std::size_t g = 0; g < kGainSets; ++g) {
    for (std::size_t j = 0; j < kEntries; ++j) {
      channel.ChNormal[g][j] = static_cast<std::int32_t>(ChNormal[g][d][j]);
      channel.ChMin[g][j] = static_cast<std::int32_t>(ChMin[g][d][j]);
      channel.ChMax[g][j] = static_cast<std::int32_t>(ChMax[g][d][j]);
      channel.ChRange[g][j] = static_cast<std::int32_t>(ChRange[g][d][j]);
      // The record names these two the other way round; heads in the field
      // and the programming of their amplifiers rely on the exchange.
      channel.ChHRRange[g][j] = ChHROffset[g][d][j];
      channel.ChHROffset[g][j] = ChHRRange[g][d][j];
    }
  }
  // Entry 0 takes the filter word's top two bits.
  for (std::size_t k = 0; k < 8; ++k) {
    channel.Pipeline[7 - k] = static_cast<std::int32_t>((ADFilter[d] >> (2 * k)) & 3u);
  }
  const char digit = static_cast<char>('1' + d);
  channel.ADType = std::string{digit, ADLetter[d]};
  const std::string name =
      KolmMode != 0 ? fmt::sprintf("%s%s.txt", PatternPrefix[d], ModelNumber)
                    : fmt::sprintf("%s%s_%s.txt", PatternPrefix[d], ModelNumber, channel.ADType);
  channel.PatternFile = InDirectory(directory, name);
  SetChannelSpeeds(channel, digit, ADLetter[d]);
}

// The pattern file of every channel in order, then the master file when the
// last of them was read. A file that names none gives the readers' code 3.
std::int32_t EEVexaData::LoadPatterns(const AcqData& settings) {
  constexpr std::int32_t kUnreadable = kHeadRecordPatternMissing;
  controller_.BeginPatternLoading();
  std::int32_t result = kHeadRecordOk;
  const int channels = std::clamp(settings.NumberADChannels, 0, AcqData::kADChannels);
  for (int n = 0; n < channels; ++n) {
    const std::string& file = settings.ADChannels[static_cast<std::size_t>(n)].PatternFile;
    result = file == kNoFile ? kUnreadable : controller_.ReadPatternFile(n, file, settings.IniPath);
  }
  if (result == kHeadRecordOk) {
    result = settings.MasterFile == kNoFile
                 ? kUnreadable
                 : controller_.ReadMasterFile(settings.MasterFile, settings.IniPath);
  }
  return result;
}

// Vertical speeds: the times R (v + 1) CrystalSpeed of the divisors v, with R
// clock words per row. Those below VSSpeedMin count as fast speeds, those up
// to VSSpeedMax are listed, longer ones are dropped.
void EEVexaData::ApplyVerticalSpeeds(AcqData& settings, std::int32_t rowClocks) {
  settings.EdgeChange = EdgeChange;
  settings.FastestRecommendedVSIndex = NormalVSSpeed;
  settings.NumberFastVSSpeeds = 0;
  settings.NumberVSSpeeds = 0;
  settings.VSSpeeds.fill(0.0f);
  for (std::int32_t divisor : kVerticalDivisors) {
    // In microseconds; exact for whole nanoseconds, so the limits are kept.
    const double time = static_cast<double>(rowClocks) * (divisor + 1) * CrystalSpeed / 1000.0;
    if (time < VSSpeedMin) {
      ++settings.NumberFastVSSpeeds;
    } else if (time <= VSSpeedMax) {
      settings.VSSpeeds[static_cast<std::size_t>(settings.NumberVSSpeeds++)] =
          static_cast<float>(time);
    }
  }
  for (std::size_t i = 0; i < kSpeeds; ++i) settings.SpeedCalibration[i] = SpeedPar[i];

  const std::int32_t count = settings.NumberVSSpeeds;
  if (settings.VSSpeedIndex < 0 || settings.VSSpeedIndex >= count)
    settings.VSSpeedIndex = count - 1;
  settings.VSTime =
      count > 0 ? settings.VSSpeeds[static_cast<std::size_t>(settings.VSSpeedIndex)] * 1e-6f : 0.0f;
  settings.DummyVSTime = settings.VSTime;
  settings.FKVSSpeeds = settings.VSSpeeds;
  settings.NumberFKVSSpeeds = count;
  settings.FKVSTime =
      count > 0 ? settings.FKVSSpeeds[static_cast<std::size_t>(count - 1)] * 1e-6f : 0.0f;
}

// Until the caller chooses an image area it is the whole sensor, so the
// head is programmed for the pixels the buffers are made for.
void EEVexaData::ApplyImageArea(AcqData& settings) {
  if (settings.ImageAreaDefault != 0) {
    settings.ImageHStart = settings.ImageVStart = 1;
    settings.ImageHEnd = settings.DetectorWidth;
    settings.ImageVEnd = settings.DetectorHeight;
  }
  ClampAxis(settings.ImageVStart, settings.ImageVEnd, settings.ImageVBin, settings.DetectorHeight,
            settings.DetectorHeight);
  ClampAxis(settings.ImageHStart, settings.ImageHEnd, settings.ImageHBin, settings.DetectorWidth,
            kMaxImageHBin);
}

}  // namespace tarvo
