/*
 * Fills a camera's settings record and tables from an INI file, falling back to defaults for what
 * is absent. Read runs the steps in a fixed order: defaults, the System section, geometry, speeds,
 * code file, temperature limits and cooling. The Head value from the System section names the
 * section in which most later keys are looked up. The steps share the settings record, and later
 * ones depend on what earlier ones wrote there, such as the head model, the shift times and the
 * speed counts. A missing mandatory text only sets a mark in the shared result, and reading goes
 * on.
 */
#include "head/detector_config.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "head/head_models.h"
#include "head/number_lists.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "settings/acq_data.h"
#include "settings/cooler_set_point.h"

namespace tarvo {
namespace {

constexpr std::size_t kValueCapacity = 49;  // 48 characters of a value count
constexpr std::string_view kMissing = "ERROR";
constexpr std::string_view kSystem = "System";
constexpr std::string_view kCooling = "Cooling";

// Searches the whole text, so a value that merely contains "ERROR" also counts as missing.
bool IsMissing(std::string_view value) { return value.find(kMissing) != std::string_view::npos; }

// One pass over the file, keeping the incomplete mark of the whole reading.
class DetectorConfigReader {
 public:
  DetectorConfigReader(const std::string& path, bool isUsb, AcqData& acq,
                       CameraConfigTables& tables)
      : path_(path), isUsb_(isUsb), acq_(acq), tables_(tables) {}

  DetectorConfigResult Read();

 private:
  std::string Text(std::string_view section, std::string_view key, std::string_view fallback) {
    return platform::ReadIniString(section, key, fallback, kValueCapacity, path_);
  }
  std::int32_t Int(std::string_view section, std::string_view key, std::int32_t fallback) {
    return platform::ReadIniInt(section, key, fallback, path_);
  }
  // A mandatory text: its absence marks the file incomplete.
  std::string Mandatory(std::string_view section, std::string_view key) {
    std::string value = Text(section, key, kMissing);
    // Only the mark is set here; the caller still gets "ERROR" and parses it like any other text,
    // so it must cope with a list that comes back empty.
    if (IsMissing(value)) result_.Incomplete = 1;
    return value;
  }

  void SetDefaults();
  void ReadSystem();
  void ReadHeadGeometry();
  void ReadHeadDarkAreas();
  void ResetSpeedLists();
  void ReadDataHorizontalSpeeds();
  void ReadVerticalSpeeds();
  void ReadFastKineticsSpeeds();
  void ReadControllerSpeeds();
  void ReadCodeFile();
  void ReadTemperatureLimits();
  void ReadCooling();

  // Held by reference, like the record and the tables, so a reader must not outlive the call that
  // made it.
  const std::string& path_;
  bool isUsb_;
  AcqData& acq_;
  CameraConfigTables& tables_;
  // Without a Head key this stays "ERROR", and the later lookups then go to a section of that name
  // and end in their fallbacks.
  std::string head_ = std::string(kMissing);
  DetectorConfigResult result_;
};

void DetectorConfigReader::SetDefaults() {
  acq_.Temperature = kCoolerOff;
  acq_.AcquisitionType = 0;
  acq_.DataType = 1;
  acq_.PixelWidth = acq_.PixelHeight = 26.0f;
  acq_.DetectorWidth = 1024;
  acq_.DetectorHeight = 256;
  acq_.DummyPixels = {8, 8, 0, 0};
  // ResetSpeedLists takes this count as the number of horizontal speeds to clear, so it must be
  // set before that step.
  acq_.NumberHSSpeeds = 4;
}

void DetectorConfigReader::ReadSystem() {
  acq_.Operation = Int(kSystem, "Operation", 1);
  // The fallback is 1 too, so a file without the Operation key is marked just like one that states
  // 1.
  if (acq_.Operation == 1) result_.Incomplete = 1;
  head_ = Mandatory(kSystem, "Head");
  acq_.HeadModel = head_;
}

template <class T>
T FirstOr(const std::vector<T>& values, T fallback) {
  return values.empty() ? fallback : values.front();
}

// Leading non-zero entries among `values`.
template <class T>
std::int32_t LeadingNonZero(const std::vector<T>& values) {
  // A zero ends the count: 16, 8, 0, 4 gives 2, and the 4 is not counted. An empty list gives 0.
  std::int32_t count = 0;
  while (count < static_cast<std::int32_t>(values.size()) && values[count] != 0) ++count;
  return count;
}

void DetectorConfigReader::ReadHeadGeometry() {
  // An absent key gives 5 ms through the fallback text, but a key that is present without a
  // readable number gives 0.
  result_.IocResetCompensationMs =
      FirstOr(ReadRealList(Text(head_, "IOCResetCompensationTimeMS", "5"), 1), 0.0);

  std::string pixel = Mandatory(head_, "Pixel");
  std::vector<double> size = ReadRealList(pixel, 2);
  // Each dimension is replaced on its own: a single number 16 sets the width and leaves the height
  // at the default 26.
  if (!size.empty()) acq_.PixelWidth = static_cast<float>(size[0]);
  if (size.size() > 1) acq_.PixelHeight = static_cast<float>(size[1]);

  std::string format = Mandatory(head_, "Format");
  std::vector<std::int64_t> pixels = ReadIntegerList(format, 2);
  if (!pixels.empty()) acq_.DetectorWidth = static_cast<std::int32_t>(pixels[0]);
  if (pixels.size() > 1) acq_.DetectorHeight = static_cast<std::int32_t>(pixels[1]);
  acq_.HeadWidth = acq_.DetectorWidth;

  acq_.Type = LeadingInteger(Text(head_, "Type", "0"));
  acq_.Pryzm = LeadingInteger(Text(head_, "Pryzm", "0"));
  // Only a non-zero Pryzm touches the gate mode; otherwise the record keeps the one it came with.
  if (acq_.Pryzm != 0) acq_.GateMode = 5;
  acq_.PhotonCountingCCD = LeadingInteger(Text(head_, "PhotonCountingCCD", "0"));
  if (acq_.PhotonCountingCCD == 0) {
    acq_.EMCCDRegisterSize = 0;
  } else {
    ReadHeadDarkAreas();
  }

  // Read twice: the first reading describes the sensor, the second (mandatory) the image.
  std::vector<std::int64_t> sensor = ReadIntegerList(Text(head_, "DummyPixels", kMissing), 4);
  for (std::size_t i = 0; i < sensor.size(); ++i) {
    acq_.SensorDummyPixels[i] = static_cast<std::uint32_t>(sensor[i]);
  }
  // Entries the key does not give keep their defaults: "10,10" yields 10, 10, 0, 0.
  std::vector<std::int64_t> dummy = ReadIntegerList(Mandatory(head_, "DummyPixels"), 4);
  for (std::size_t i = 0; i < dummy.size(); ++i) {
    acq_.DummyPixels[i] = static_cast<std::uint32_t>(dummy[i]);
  }
  acq_.EdgeChange = LeadingInteger(Text(head_, "EdgeChange", "13"));
}

// The nine keys that only electron-multiplying heads carry.
void DetectorConfigReader::ReadHeadDarkAreas() {
  acq_.EMCCDRegisterSize = LeadingInteger(Text(head_, "EMCCDRegisterSize", "0"));
  acq_.FTStorageRows = LeadingInteger(Text(head_, "FTStorageRows", "0"));
  acq_.BaselineCorrection = LeadingInteger(Text(head_, "BaselineCorrection", "128"));
  acq_.NoDarkColumnsLeft = LeadingInteger(Text(head_, "NoDarkColumnsLeft", "0"));
  acq_.NoDarkColumnsRight = LeadingInteger(Text(head_, "NoDarkColumnsRight", "0"));
  acq_.NoDarkRowsTop = LeadingInteger(Text(head_, "NoDarkRowsTop", "0"));
  acq_.NoDarkRowsBottom = LeadingInteger(Text(head_, "NoDarkRowsBottom", "0"));
  acq_.NoOverScanLeft = LeadingInteger(Text(head_, "NoOverScanLeft", "0"));
  acq_.NoOverScanRight = LeadingInteger(Text(head_, "NoOverScanRight", "0"));
}

// Must run before the speed readers, which leave these values in place when a key gives no
// numbers. The counts used for clearing are those already in the record, and the clamp keeps a
// negative or oversized one inside the table.
void DetectorConfigReader::ResetSpeedLists() {
  auto clear = [](auto& table, std::int32_t count) {
    std::fill_n(table.begin(), std::clamp<std::int32_t>(count, 0, table.size()), 0.0f);
  };
  clear(acq_.HSSpeeds, acq_.NumberHSSpeeds);
  clear(acq_.VSSpeeds, acq_.NumberVSSpeeds);
  clear(acq_.FKVSSpeeds, acq_.NumberFKVSSpeeds);
  acq_.NumberADChannels = 4;
  // In seconds, that is 16 microseconds; the readers scale the file's microseconds by 1e-6 to
  // match.
  acq_.HSTime = acq_.VSTime = acq_.FKVSTime = 1.6e-5f;
  acq_.DummyHSTime = acq_.HSTime;
  acq_.DummyVSTime = acq_.VSTime;
  acq_.FKVSTimeCopy = acq_.VSTime;
  acq_.MasterFile = std::string(kMissing);
}

// DataHShiftSpeed: the shift time in microseconds, then up to four speeds.
void DetectorConfigReader::ReadDataHorizontalSpeeds() {
  // Traced for "2,16,8,4,2": the shift time is 2e-6 s, the speeds are 16, 8, 4, 2, their count is
  // 4, and the selected index is 3, where the speed equals the leading 2. The limit of five values
  // keeps the writes within the first four speeds.
  std::vector<double> values = ReadCommaRealList(Mandatory(head_, "DataHShiftSpeed"), 5);
  std::fill_n(acq_.HSSpeeds.begin(), 4, 0.0f);
  if (values.empty()) return;  // the file is already marked incomplete; HSTime stays
  float time = static_cast<float>(values[0]);
  acq_.HSTime = static_cast<float>(values[0] * 1e-6);
  std::vector<float> speeds;
  for (std::size_t i = 1; i < values.size(); ++i) {
    acq_.HSSpeeds[i - 1] = static_cast<float>(values[i]);
    speeds.push_back(static_cast<float>(values[i]));
  }
  while (speeds.size() < 4) speeds.push_back(0.0f);
  acq_.NumberHSSpeeds = LeadingNonZero(speeds);
  for (std::int32_t i = 0; i < acq_.NumberHSSpeeds; ++i) {
    // Exact comparison works here because both sides are parsed numbers narrowed to float in the
    // same way. Without a match the index keeps its earlier value.
    if (acq_.HSSpeeds[i] == time) {
      acq_.HSSpeedIndex = i;
      break;
    }
  }
}

void DetectorConfigReader::ReadVerticalSpeeds() {
  std::vector<std::int64_t> data = ReadIntegerList(Mandatory(head_, "DataVShiftSpeed"), 5);
  // The guard also protects `data.begin() + 1` below, which would be invalid on an empty list.
  if (!data.empty()) {
    acq_.VSTime = static_cast<float>(static_cast<double>(data[0]) * 1e-6);
    // The table keeps microseconds while VSTime is in seconds: 16 is stored as 16 here and as
    // 1.6e-5 there.
    tables_.VerticalSpeedTable[0] = static_cast<float>(data[0]);
    std::vector<std::int64_t> speeds(data.begin() + 1, data.end());
    acq_.NumberVSSpeeds = LeadingNonZero(speeds);
    for (std::int32_t i = 0; i < acq_.NumberVSSpeeds; ++i) {
      acq_.VSSpeeds[i] = static_cast<float>(speeds[i]);
    }
  }
  // ResetSpeedLists made this copy from the default, so it has to be renewed once VSTime is read.
  acq_.FKVSTimeCopy = acq_.VSTime;

  std::vector<std::int64_t> dummyV = ReadIntegerList(Mandatory(head_, "DummyVShiftSpeed"), 5);
  if (!dummyV.empty()) acq_.DummyVSTime = static_cast<float>(static_cast<double>(dummyV[0]) * 1e-6);
  // The dummy horizontal shift time always equals the data one; the key's numbers
  // are not used, but it must be present.
  Mandatory(head_, "DummyHShiftSpeed");
  // Relies on ReadDataHorizontalSpeeds having run, since that is where HSTime gets its value from
  // the file.
  acq_.DummyHSTime = acq_.HSTime;
}

void DetectorConfigReader::ReadFastKineticsSpeeds() {
  std::string text = Text(head_, "FKVShiftSpeed", kMissing);
  if (IsMissing(text)) {
    acq_.NumberFKVSSpeeds = 0;
    // A head without this key is still complete. It borrows the vertical shift time, so this step
    // must follow ReadVerticalSpeeds.
    acq_.FKVSTime = acq_.VSTime;
    return;
  }
  std::vector<double> values = ReadRealList(text, 5);
  std::fill_n(acq_.FKVSSpeeds.begin(), 4, 0.0f);
  if (values.empty()) return;
  acq_.FKVSTime = static_cast<float>(values[0] * 1e-6);
  std::vector<float> speeds;
  for (std::size_t i = 1; i < values.size(); ++i) {
    acq_.FKVSSpeeds[i - 1] = static_cast<float>(values[i]);
    speeds.push_back(static_cast<float>(values[i]));
  }
  acq_.NumberFKVSSpeeds = LeadingNonZero(speeds);
}

// Heads without the I2C sequencer take their read-out speeds and pipeline from the
// controller section; the speed list then belongs to one A/D channel.
void DetectorConfigReader::ReadControllerSpeeds() {
  // The value names another section of the file, where the read-out speeds and the pipeline are
  // then looked up.
  std::string controller = Mandatory(kSystem, "Controller");
  std::vector<std::int64_t> readout = ReadIntegerList(Mandatory(controller, "ReadOutSpeeds"), 4);
  readout.resize(4, 0);
  std::int32_t count = LeadingNonZero(readout);

  std::string pipeline = Text(controller, "PipeLine", kMissing);
  if (IsMissing(pipeline)) pipeline = count == 4 ? "3,3,3,3,0,0,0,0" : "0,0,0,0,0,0,0,0";
  std::vector<std::int64_t> stages = ReadIntegerList(pipeline, 8);
  // Padding to eight keeps the copy below in bounds when the key lists fewer stages.
  stages.resize(8, 0);
  for (std::size_t i = 0; i < 8; ++i)
    acq_.ControllerPipeLine[i] = static_cast<std::int32_t>(stages[i]);

  // The controller's list wins only when it is shorter. With four speeds from DataHShiftSpeed and
  // "10,5" here, the list becomes 10, 5 with a count of 2; with four or more on this side the
  // earlier list stays.
  if (count < acq_.NumberHSSpeeds) {
    for (std::int32_t i = 0; i < count; ++i) acq_.HSSpeeds[i] = static_cast<float>(readout[i]);
    acq_.NumberHSSpeeds = count;
  }
  acq_.NumberADChannels = 1;
  ADChannel& channel = acq_.ADChannels[0];
  // Copied last, so that the channel gets the list as the controller section may have shortened
  // it.
  channel.NumberHSSpeeds[0] = acq_.NumberHSSpeeds;
  for (std::int32_t i = 0; i < acq_.NumberHSSpeeds && i < 16; ++i) {
    channel.HSSpeeds[0][i] = acq_.HSSpeeds[i];
  }
}

void DetectorConfigReader::ReadCodeFile() {
  std::string codeFile = Text(head_, "CodeFile", "vexa.cof");
  if (isUsb_ && IsMissing(codeFile)) result_.Incomplete = 1;
  // The program is looked for beside the configuration file: "C:\cfg\detector.ini" with the
  // fallback name gives "C:\cfg\vexa.cof".
  tables_.ControllerProgramPath = platform::DriveAndDirectory(path_) + codeFile;
}

void DetectorConfigReader::ReadTemperatureLimits() {
  std::int32_t shutdown = -20;
  std::int32_t rate = 10;
  // Needs Vexa and HeadModel already set, as both choose the fallbacks: -20 and 10 without Vexa,
  // 10 and 3 for an XR4 head with it, -50 and 10 for other heads with it.
  if (acq_.Vexa != 0) {
    const bool xr4 = HeadModelIsXR4(acq_.HeadModel);
    shutdown = xr4 ? 10 : -50;
    rate = xr4 ? 3 : 10;
  }
  // Values from the file are limited as well: -80 becomes -50, and 25 becomes 10.
  acq_.TemperatureShutdown = std::clamp(Int(head_, "TemperatureShutdown", shutdown), -50, 10);
  acq_.TemperatureRate = std::clamp(Int(head_, "TemperatureRate", rate), 1, 50);
}

void DetectorConfigReader::ReadCooling() {
  std::string kind = Text(head_, "Cooling", "Vacuum");
  // Looked up in two steps: the head section names a kind of cooling, and that name is the key in
  // the Cooling section. If it is absent there, the settable range is 20 down to -100 and the
  // controller's 28 down to -100.
  std::vector<std::int64_t> values = ReadIntegerList(Text(kCooling, kind, "20,-100,28,-100"), 4);
  // Missing numbers become 0, so "20,-80" leaves both controller limits at 0.
  values.resize(4, 0);
  tables_.Cooler.Highest = static_cast<std::int32_t>(values[0]);
  tables_.Cooler.Lowest = static_cast<std::int32_t>(values[1]);
  tables_.Cooler.ControllerHighest = static_cast<std::int32_t>(values[2]);
  tables_.Cooler.ControllerLowest = static_cast<std::int32_t>(values[3]);
}

DetectorConfigResult DetectorConfigReader::Read() {
  SetDefaults();
  ReadSystem();
  ReadHeadGeometry();
  ResetSpeedLists();
  // Comes after ReadHeadGeometry, which would otherwise overwrite PhotonCountingCCD and Type with
  // its fallbacks of 0. With Vexa set to 1 the speed readers are skipped, and the shift times from
  // ResetSpeedLists remain.
  if (!std::filesystem::exists(platform::NativePath(path_))) {
    acq_.PhotonCountingCCD = 1;
    acq_.Type = 1;
    acq_.Vexa = 1;
  } else {
    acq_.Vexa = static_cast<std::uint8_t>(Int(head_, "Vexa", 0));
    // The order of these four matters: the fast kinetics step may borrow VSTime, and the
    // controller step compares its count with that of the horizontal speeds.
    if (acq_.Vexa == 0) {
      ReadDataHorizontalSpeeds();
      ReadVerticalSpeeds();
      ReadFastKineticsSpeeds();
      ReadControllerSpeeds();
    }
  }
  // The image area ends at the full detector size, so the geometry must be read by now.
  acq_.ImageVEnd = acq_.DetectorHeight;
  acq_.ImageHEnd = acq_.DetectorWidth;
  acq_.SlowVerticalSpeedFactor = Int(head_, "SlowVerticalSpeedFactor", 1);
  ReadCodeFile();
  ReadTemperatureLimits();
  ReadCooling();
  return result_;
}

}  // namespace

DetectorConfigResult ReadDetectorConfig(const std::string& configPath, bool isUsb, AcqData& acq,
                                        CameraConfigTables& tables) {
  return DetectorConfigReader(configPath, isUsb, acq, tables).Read();
}

}  // namespace tarvo
