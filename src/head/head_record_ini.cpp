// The head record's INI form: reading and writing the whole file, and the
// speed sections, one per horizontal speed and output, each holding the 43
// head registers 64 to 106 of that speed.
#include <algorithm>
#include <filesystem>

#include "head/head_controller.h"
#include "head/head_record.h"
#include "head/head_record_ini_form.h"
#include "head/ini_record.h"
#include "head/speed_tables.h"
#include "platform/path.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

constexpr std::int32_t kFirstSpeedRegister = 64;
constexpr std::int32_t kSpeedRegisterDefault = 8;
constexpr std::size_t kModelTypeLength = 3;

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(platform::NativePath(path), error);
}

// The speed section of a speed name: the first output's has no suffix.
std::string SpeedSection(const std::string& speedName, std::size_t output) {
  return speedName + (output == 0 ? "" : "-HR");
}

std::size_t IniOutputs(const AcqData& settings) {
  return static_cast<std::size_t>(std::clamp(settings.NoSensorOutputs, 0, 2));
}

// "QM310_AB": the model type is the first three characters, the model number
// the rest before "_", the suffix what follows. Answers the head section: the
// text before "_", with "_" and the suffix when that is longer than one.
std::string ReadHeadModel(const IniReader& ini, EEVexaData& r) {
  const std::string head = ini.Value("Head", "QM310");
  const std::size_t underscore = head.find('_');
  const std::string model = head.substr(0, underscore);
  const std::string suffix = underscore == std::string::npos ? "" : head.substr(underscore + 1);
  r.ModelType = CutText(model.substr(0, kModelTypeLength), EEVexaData::kModelPartCapacity);
  r.ModelNumber = CutText(model.substr(std::min(model.size(), kModelTypeLength)),
                          EEVexaData::kModelPartCapacity);
  r.ModelSuffix = CutText(suffix, EEVexaData::kModelPartCapacity);
  return suffix.size() > 1 ? model + "_" + suffix : model;
}

void WriteFixedSections(IniWriter& ini, bool isUsb) {
  ini.SetSection("Cooling");
  ini.Fixed("Single", "28,-30,28,-100");
  ini.Fixed("Three", "20,-60,28,-100");
  ini.Fixed("Vacuum", "20,-100,28,-100");
  if (isUsb) return;
  ini.SetSection("KMX-20");
  ini.Fixed("ReadOutSpeeds", "0.2,0,0,0");
  ini.Fixed("PipeLine", "3,3,0,0,0,0,0,0");
  ini.Fixed("Type", "PCI-vexa");
}

}  // namespace

TarvoStatus IntensifierGainTable::ReadIni(const std::string& path) {
  if (!FileExists(path)) return ST_ARG1_INVALID;
  IniReader ini(path, "USBPryzm");
  ini_form::MapGainTable(ini, *this);
  return ST_SUCCESS;
}

TarvoStatus IntensifierGainTable::WriteIni(const std::string& path) const {
  if (!FileExists(path)) return ST_ARG1_INVALID;
  IniWriter ini(path, "USBPryzm");
  ini_form::MapGainTable(ini, *this);
  return ini.AllWritten() ? ST_SUCCESS : ST_ARG1_INVALID;
}

std::int32_t EEVexaData::ReadIni(const std::string& path) {
  if (!FileExists(path)) return kHeadRecordRejected;
  IniReader ini(path, "System");
  const std::string headSection = ReadHeadModel(ini, *this);
  ini_form::MapSystemTexts(ini, *this);
  ini.SetSection(headSection);
  ini_form::ChannelFiles files;
  ini_form::MapHeadSection(ini, *this, settings_, files);
  ini_form::DerivePatternPrefixes(*this, files);
  MakerTag = kHeadMakerTag;
  ini.SetSection("USBPryzm");
  ini_form::MapPryzmSection(ini, *this);
  IntensifierGains.ReadIni(path);
  ini.SetSection("ColourChip");
  ini_form::MapColourChipSection(ini, *this);
  return kHeadRecordOk;
}

std::int32_t EEVexaData::WriteIni(const std::string& path) {
  if (!HasMakerTag()) return kHeadRecordRejected;
  const bool isUsb = settings_.IsUSB != 0;
  IniWriter ini(path, "System");
  ini.Fixed("Head", HeadModelText());
  ini.Fixed("Controller", isUsb ? "USB" : "KMX-20");
  ini.Fixed("Operation", "4");
  ini_form::MapSystemTexts(ini, *this);
  WriteFixedSections(ini, isUsb);
  ini.SetSection(HeadModelText());
  ini_form::ChannelFiles unused;
  ini_form::MapHeadSection(ini, *this, settings_, unused);
  ini.SetSection("USBPryzm");
  ini_form::MapPryzmSection(ini, *this);
  const bool gainsWritten = IntensifierGains.WriteIni(path) == ST_SUCCESS;
  ini.SetSection("ColourChip");
  ini_form::MapColourChipSection(ini, *this);
  return ini.AllWritten() && gainsWritten ? kHeadRecordOk : kHeadRecordFileWriteFailed;
}

std::int32_t EEVexaData::LoadFromIni(const std::string& path) {
  const std::int32_t read = ReadIni(path);
  if (read != kHeadRecordOk) return read;
  // A missing pattern file does not keep the record from its head.
  if (Apply(settings_) == kHeadRecordNoSensor) return kHeadRecordNoSensor;
  ReadSpeedTablesIni(path);
  SendIntensifierTempOffset();
  return kHeadRecordOk;
}

std::int32_t EEVexaData::LoadIniIntoHead(const std::string& path) {
  if (ReadImage() != kHeadRecordOk) SetDefaults();
  const std::int32_t loaded = LoadFromIni(path);
  if (loaded != kHeadRecordOk) return loaded;
  return WriteToCamera();
}

std::int32_t EEVexaData::SaveToIni(const std::string& path) {
  const std::int32_t written = WriteIni(path);
  if (written != kHeadRecordOk) return written;
  const std::int32_t tables = WriteSpeedTablesIni(path);
  SendIntensifierTempOffset();
  return tables;
}

// Entry o N + s comes from the section of speed s.
std::int32_t EEVexaData::ReadSpeedTablesIni(const std::string& path) {
  const std::size_t speeds = SpeedCount(settings_);
  for (std::size_t o = 0; o < IniOutputs(settings_); ++o) {
    for (std::size_t s = 0; s < speeds; ++s) {
      const auto entry = SpeedTableEntry(settings_, o, s);
      if (!entry) break;
      IniReader ini(path, SpeedSection(SpeedName(settings_, s), o));
      auto& table = settings_.SpeedRegisterTables[*entry];
      for (std::size_t i = 0; i < table.size(); ++i) {
        ini.Int(fmt::format("{}", kFirstSpeedRegister + static_cast<std::int32_t>(i)), table[i],
                kSpeedRegisterDefault);
      }
    }
  }
  return kHeadRecordOk;
}

// A PCI head's entry o N + s holds the table of speed N - 1 - s (see
// WriteSpeedTables) and is saved under that speed. A USB head holds entry s
// under speed s, so the file gives back the tables in their own order.
std::int32_t EEVexaData::WriteSpeedTablesIni(const std::string& path) {
  const std::size_t speeds = SpeedCount(settings_);
  bool written = true;
  for (std::size_t o = 0; o < IniOutputs(settings_); ++o) {
    for (std::size_t s = 0; s < speeds; ++s) {
      const auto entry = SpeedTableEntry(settings_, o, s);
      if (!entry) break;
      const std::size_t speed = settings_.IsUSB != 0 ? s : speeds - 1 - s;
      IniWriter ini(path, SpeedSection(SpeedName(settings_, speed), o));
      const auto& table = settings_.SpeedRegisterTables[*entry];
      for (std::size_t i = 0; i < table.size(); ++i) {
        ini.Int(fmt::format("{}", kFirstSpeedRegister + static_cast<std::int32_t>(i)), table[i],
                kSpeedRegisterDefault);
      }
      written = written && ini.AllWritten();
    }
  }
  return written ? kHeadRecordOk : kHeadRecordFileWriteFailed;
}

}  // namespace tarvo
