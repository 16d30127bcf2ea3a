// The keys of the head record's INI form whose reading and writing differ.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "head/head_record_ini_form.h"
#include "platform/text.h"

namespace tarvo::ini_form {
namespace {

constexpr std::int32_t kCalibrationMissing = -1;
constexpr std::int32_t kOnePrefixUpTo = 3;  // layouts with one prefix for every channel

constexpr std::array<std::string_view, 3> kCoolingNames = {"Single", "Three", "Vacuum"};

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

std::string Reals(std::initializer_list<float> values) {
  std::vector<std::string> parts;
  for (float value : values) parts.push_back(fmt::sprintf("%g", value));
  return Join(parts);
}

// "2A": the channel's digit and letter.
std::string ChannelToken(std::size_t channel, char letter) {
  return std::string{static_cast<char>('1' + channel), letter};
}

// The bit depth and speeds written for a channel; nothing reads them back.
struct WrittenChannel {
  std::int32_t bits = 16;
  std::vector<float> speeds;
};

WrittenChannel WrittenChannelOf(std::size_t channel, char letter) {
  const char l = ToUpperAscii(letter);
  switch (channel) {
    case 0:
      return {14, {5}};
    case 1:
      switch (l) {
        case 'A':
          return {14, {5}};
        case 'B':
          return {14, {10}};
        case 'C':
          return {14, {5, 3, 1}};
        case 'D':
        case 'E':
          return {14, {10, 5, 3, 1}};
        case 'F':
          return {14, {25, 18.75f, 12.5f, 6.25f}};
        case 'J':
          return {14, {35, 27, 13, 5}};
        case 'K':
          return {14, {54, 35, 27, 13}};
        default:
          return {14, {}};
      }
    case 2:
      if (l == 'A') return {16, {1}};
      if (l == 'B') return {16, {5, 3, 1, 0.5f}};
      return {16, {}};
    default:
      return {l == 'B' ? 18 : 16, {0.2f, 0.1f, 0.05f, 0.025f}};
  }
}

// The first speed, then every speed of the list ("5,5"; "10,10,5,3,1").
std::string SpeedKeyText(const std::vector<float>& speeds) {
  std::vector<std::string> parts;
  if (!speeds.empty()) parts.push_back(fmt::sprintf("%g", speeds.front()));
  for (float speed : speeds) parts.push_back(fmt::sprintf("%g", speed));
  return Join(parts);
}

std::vector<std::string_view> Tokens(std::string_view list) {
  std::vector<std::string_view> tokens;
  while (true) {
    const std::size_t comma = list.find(',');
    tokens.push_back(TrimBlanks(list.substr(0, comma)));
    if (comma == std::string_view::npos) return tokens;
    list.remove_prefix(comma + 1);
  }
}

// Three gain sets with three-digit keys when the first three multipliers
// differ, else gain set 0 with two-digit keys; per entry the six tables.
template <class Ini>
void MapCalibrationKeys(Ini& ini, EEVexaData& r, bool threeGainSets) {
  const std::size_t gainSets = threeGainSets ? EEVexaData::kGainSets : 1;
  for (std::size_t g = 0; g < gainSets; ++g) {
    for (std::size_t i = 0; i < EEVexaData::kChannels; ++i) {
      for (std::size_t j = 0; j < EEVexaData::kEntries; ++j) {
        auto key = [&](const char* table) {
          return threeGainSets ? fmt::sprintf("%s%d%d%d", table, g + 1, i + 1, j + 1)
                               : fmt::sprintf("%s%d%d", table, i + 1, j + 1);
        };
        ini.Int(key("ChNormal"), r.ChNormal[g][i][j], kCalibrationMissing);
        ini.Int(key("ChMin"), r.ChMin[g][i][j], kCalibrationMissing);
        ini.Int(key("ChMax"), r.ChMax[g][i][j], kCalibrationMissing);
        ini.Int(key("ChRange"), r.ChRange[g][i][j], kCalibrationMissing);
        ini.Int(key("ChHROffset"), r.ChHROffset[g][i][j], kCalibrationMissing);
        ini.Int(key("ChHRRange"), r.ChHRRange[g][i][j], kCalibrationMissing);
      }
    }
  }
}

bool AllEqual(const EEVexaData::PerChannel<float>& m) { return m[0] == m[1] && m[1] == m[2]; }

// The first three multipliers from the key; the fourth has no key.
void ReadMultipliers(const IniReader& ini, EEVexaData::PerChannel<float>& multipliers) {
  const std::vector<double> values = ReadCommaRealList(ini.Value("PreAmpMult", "1,1,1"), 3);
  for (std::size_t k = 0; k < values.size(); ++k) multipliers[k] = static_cast<float>(values[k]);
}

}  // namespace

void MapFormat(IniReader& ini, EEVexaData& r) {
  const auto format = ReadCommaIntegerList(ini.Value("Format", "512,512"), 2);
  if (!format.empty()) r.FormatWidth = static_cast<std::int32_t>(format[0]);
  if (format.size() > 1) r.FormatHeight = static_cast<std::int32_t>(format[1]);
  const auto pixel = ReadCommaRealList(ini.Value("Pixel", "16,16"), 2);
  if (!pixel.empty()) r.PixelWidth = static_cast<float>(pixel[0]);
  if (pixel.size() > 1) r.PixelHeight = static_cast<float>(pixel[1]);
  // DummyPixels holds the four dark keys that follow, which replace it.
}

void MapFormat(IniWriter& ini, EEVexaData& r) {
  ini.Fixed("Format", fmt::format("{},{}", r.FormatWidth, r.FormatHeight));
  ini.Fixed("Pixel", Reals({r.PixelWidth, r.PixelHeight}));
  ini.Fixed("DummyPixels", fmt::format("{},{},{},{}", r.NoDarkColumnsRight, r.NoDarkColumnsLeft,
                                       r.NoDarkRowsTop, r.NoDarkRowsBottom));
}

void MapVerticalSpeeds(IniReader& ini, EEVexaData& r) {
  const auto speeds = ReadCommaRealList(ini.Value("DataVSSpeed", "13,1.8,13"), 2);
  if (!speeds.empty()) r.VSSpeedMax = static_cast<float>(speeds[0]);
  if (speeds.size() > 1) r.VSSpeedMin = static_cast<float>(speeds[1]);
}

void MapVerticalSpeeds(IniWriter& ini, EEVexaData& r) {
  const std::string speeds = Reals({r.VSSpeedMax, r.VSSpeedMin, r.VSSpeedMax});
  ini.Fixed("DataVSSpeed", speeds);
  ini.Fixed("DummyVSSpeed", speeds);
  ini.Fixed("FKVSSpeed", speeds);
}

void MapMaster(IniReader& ini, EEVexaData& r, ChannelFiles& files) {
  const std::string list = ini.Value("ADChannels", "2A,2A");
  const std::string_view first = Tokens(list).front();
  files.firstChannel = first.empty() ? '\0' : first.front();
  r.ADPipeLine.fill(3);
  r.ADFilter.fill(0);
  r.KolmMode = 0;
  const std::string master = ini.Value("KolmMaster", "ERROR");
  r.MasterFileName = CutText(master, EEVexaData::kMasterFileNameCapacity);
  if (!IsMissingValue(master)) return;
  // Heads whose pattern files name no channel give their master file here.
  const std::string loop = ini.Value("KolmLoop1", "ERROR");
  r.MasterFileName = CutText(loop, EEVexaData::kMasterFileNameCapacity);
  if (!IsMissingValue(loop)) r.KolmMode = 1;
}

void MapMaster(IniWriter& ini, EEVexaData& r, ChannelFiles&) {
  ini.Fixed("KOLMMaster", r.MasterFileName);
}

void MapChannels(IniReader& ini, EEVexaData& r, ChannelFiles& files) {
  if (r.KolmMode != 0) {
    // One pattern file, taken as channel 2's; the channel letters stay.
    files.names[1] = ini.Value("KolmFunction", "pat10.txt");
    return;
  }
  r.ADLetter.fill('\0');
  const std::string list = ini.Value("ADChannels", "2A,2A");
  const std::vector<std::string_view> tokens = Tokens(list);
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const std::string_view token = tokens[k];
    if (token.size() != 2 || token[0] < '1' || token[0] > '4') continue;
    if (!IsAsciiLetter(token[1])) continue;
    const auto c = static_cast<std::size_t>(token[0] - '1');
    const std::string name(token);
    r.ADLetter[c] = token[1];
    r.ADPipeLine[c] = static_cast<std::uint8_t>(
        LeadingInteger(ini.Value(fmt::sprintf("AD%sPipeLine", name), "4,3,0")));
    ini.Int(fmt::sprintf("AD%sFilter", name), r.ADFilter[c], 0);
    files.names[c] = ini.Value(fmt::sprintf("KolmAD%s", name), "pat10.txt");
  }
}

void MapChannels(IniWriter& ini, EEVexaData& r, ChannelFiles&) {
  std::vector<std::string> present;
  for (std::size_t c = 0; c < EEVexaData::kChannels; ++c) {
    if (r.ADLetter[c] == '\0') continue;
    const std::string token = ChannelToken(c, r.ADLetter[c]);
    present.push_back(token);
    ini.Fixed(fmt::sprintf("AD%sPipeLine", token), fmt::format("{},3,0", +r.ADPipeLine[c]));
    ini.Fixed(fmt::sprintf("KolmAD%s", token),
              fmt::sprintf("%s%s_%s.txt", r.PatternPrefix[c], r.ModelNumber, token));
    ini.Int(fmt::sprintf("AD%sFilter", token), r.ADFilter[c], 0);
    const WrittenChannel written = WrittenChannelOf(c, r.ADLetter[c]);
    ini.Fixed(fmt::sprintf("AD%sBits", token), fmt::format("{}", written.bits));
    if (written.speeds.empty()) continue;
    const std::string speeds = SpeedKeyText(written.speeds);
    for (const char* use : {"Data", "Dump", "Bin"}) {
      ini.Fixed(fmt::sprintf("AD%s%sHSSpeed", token, use), speeds);
    }
  }
  if (!present.empty()) present.insert(present.begin(), present.front());
  ini.Fixed("ADChannels", Join(present));
}

void MapCooling(IniReader& ini, EEVexaData& r) {
  const std::string kind = ini.Value("Cooling", "Vacuum");
  const auto* const found = std::find(kCoolingNames.begin(), kCoolingNames.end(), kind);
  r.Cooling = static_cast<std::int32_t>(found - kCoolingNames.begin());
}

void MapCooling(IniWriter& ini, EEVexaData& r) {
  const bool named = r.Cooling >= 0 && r.Cooling < static_cast<std::int32_t>(kCoolingNames.size());
  ini.Fixed("Cooling", named ? kCoolingNames[static_cast<std::size_t>(r.Cooling)] : "Unknown");
}

void MapCalibration(IniReader& ini, EEVexaData& r) {
  EEVexaData::PerChannel<float> multipliers = r.PreAmpMult;
  ReadMultipliers(ini, multipliers);
  MapCalibrationKeys(ini, r, !AllEqual(multipliers));
}

void MapCalibration(IniWriter& ini, EEVexaData& r) {
  MapCalibrationKeys(ini, r, !AllEqual(r.PreAmpMult));
}

void MapPreAmpMult(IniReader& ini, EEVexaData& r) { ReadMultipliers(ini, r.PreAmpMult); }

void MapPreAmpMult(IniWriter& ini, EEVexaData& r) {
  ini.Fixed("PreAmpMult", Reals({r.PreAmpMult[0], r.PreAmpMult[1], r.PreAmpMult[2]}));
}

// A pattern file is named prefix + model number + "_" + channel + ".txt";
// early layouts give one prefix, from the file of the channel listed first.
void DerivePatternPrefixes(EEVexaData& r, const ChannelFiles& files) {
  if (r.EPROMVersion > kOnePrefixUpTo) {
    const std::string marker = r.ModelNumber + "_";
    for (std::size_t c = 0; c < EEVexaData::kChannels; ++c) {
      if (!files.names[c]) continue;
      const std::size_t at = files.names[c]->find(marker);
      if (at != std::string::npos) {
        r.PatternPrefix[c] =
            CutText(files.names[c]->substr(0, at), EEVexaData::kPatternPrefixCapacity);
      }
    }
    return;
  }
  if (files.firstChannel < '1' || files.firstChannel > '4') return;
  const auto& name = files.names[static_cast<std::size_t>(files.firstChannel - '1')];
  if (!name) return;
  const std::size_t at = name->find(r.ModelNumber);
  if (at == std::string::npos) return;
  r.PatternPrefix.fill(CutText(name->substr(0, at), EEVexaData::kPatternPrefixCapacity));
}

}  // namespace tarvo::ini_form
