// The record's keys in spectrograph.ini, read in the order below with their
// defaults. File values pass unchanged: the file is the user's own.
#include <fmt/format.h>

#include "accessories/spectrograph_ini.h"
#include "accessories/spectrograph_path.h"
#include "accessories/zpt/eeprom_data.h"
#include "platform/ini_file.h"

namespace tarvo::accessories {

namespace {

constexpr std::size_t kIdStringCapacity = 50;  // 49 characters
constexpr std::size_t kVersionCapacity = 13;   // 12 characters
constexpr double kFirstVersionWithWorm = 3.0;

class FileReader {
 public:
  // Keeps a reference to the path, so the string must outlive the reader.
  explicit FileReader(const std::string& path) : path_(path) {}

  void Text(std::string_view section, std::string_view key, std::string_view fallback,
            std::size_t capacity, std::string& field) const {
    field = platform::ReadIniString(section, key, fallback, capacity, path_);
  }
  void Int(std::string_view section, std::string_view key, std::string_view fallback,
           std::int32_t& field) const {
    // The fallback is for a missing key only: a key that is present but holds no number, such as
    // "auto", gives 0.
    field = ReadIniInteger(section, key, fallback, path_);
  }
  void Float(std::string_view section, std::string_view key, std::string_view fallback,
             float& field) const {
    // Nine characters at most are converted: "1.234e-05" just fits, while "-0.00012345" is cut to
    // "-0.000123".
    field = static_cast<float>(ReadIniNumber(section, key, fallback, path_));
  }
  void Homing(std::string_view section, HomingParameters& homing) const {
    homing = ReadHomingFromIni(section, path_);
  }
  void Speeds(std::string_view section, SpeedSet& set) const {
    // Missing keys take these fixed speeds. Unlike the EEPROM read, nothing is derived from the
    // homing block, whatever the structure version.
    Int(section, "SETMAXDUM", "80000", set.max);
    Int(section, "SETMINDUM", "4000", set.min);
    Int(section, "SETDELTA", "1000", set.delta);
  }

 private:
  const std::string& path_;
};

std::string Numbered(std::string_view stem, int number) {
  // Keys count from 1, so callers pass the index plus one: Lines[0] is "Lines/mm1".
  return fmt::format("{}{}", stem, number);
}

void MapGratingKeys(const FileReader& read, EEPROMData& r) {
  read.Text("General", "ID String", "Tarvo Technology", kIdStringCapacity, r.IdString);
  for (int i = 0; i < kMaxGratings; ++i) {
    const auto g = static_cast<std::size_t>(i);
    read.Float("Grating", Numbered("Lines/mm", i + 1), "1200", r.Lines[g]);
    read.Float("Grating", Numbered("Blaze", i + 1), "300", r.Blaze[g]);
    read.Int("Grating", Numbered("Offset", i + 1), "0", r.GratingOffset[g]);
  }
  read.Int("Grating", "Detector Offset", "0", r.DetectorOffset);
  read.Int("Grating", "No of gratings", "4", r.NumberGratings);
}

void MapWavelengthKeys(const FileReader& read, EEPROMData& r) {
  read.Int("Wavelength", "MaxPos", "150000", r.MaxPos);
  read.Int("Wavelength", "MinPos", "-1000", r.MinPos);
  for (int k = 0; k < kMaxGratings * kPolynomialTerms; ++k) {
    // The coefficients are numbered straight through the gratings, five to each: "Polynomial
    // Coefficient6" is the x^4 coefficient of grating 2.
    read.Float("Wavelength", Numbered("Polynomial Coefficient", k + 1), "0",
               r.Polynomial[static_cast<std::size_t>(k)]);
  }
  std::string version;
  read.Text("General", "Structure Version Number", "1.00", kVersionCapacity, version);
  // Removes the worm values of an earlier record. A file without a version key counts as 1.00, so
  // its worm keys are not read and the correction stays off.
  r.Worm = {};
  if (StructureVersion(version) >= kFirstVersionWithWorm) {
    for (int i = 0; i < 3; ++i) {
      read.Float("Wavelength", Numbered("Worm Coefficient", i + 1), "0",
                 r.Worm[static_cast<std::size_t>(i)]);
    }
  }
}

void MapApertureKeys(const FileReader& read, EEPROMData& r) {
  read.Int("Aperture", "No of Apertures", "8", r.NumberApertures);
  // All sixteen positions are read whatever the number of apertures says, so none of an earlier
  // record survives; the EEPROM read replaces only the first eight.
  for (int i = 0; i < kMaxApertures; ++i) {
    read.Int("Aperture", Numbered("Position", i + 1), "0",
             r.AperturePosition[static_cast<std::size_t>(i)]);
  }
  for (int i = 0; i < kMaxApertures; ++i) {
    // The capacity allows labels of nine characters, where the EEPROM holds five.
    read.Text("Aperture", Numbered("Label", i + 1), "N/A", kIniNumberCapacity,
              r.ApertureLabel[static_cast<std::size_t>(i)]);
  }
}

void MapGeneralKeys(const FileReader& read, EEPROMData& r) {
  std::int32_t address = 0;
  read.Int("General", "I2C Address", "16", address);
  // Only the low eight bits are kept: 272 becomes 16.
  r.I2CAddress = static_cast<std::uint8_t>(address);
  read.Float("General", "Focal Length", "1", r.FocalLength);
  read.Float("General", "Angular Deviation", "1", r.AngularDeviation);
  read.Float("General", "Focal Plane Tilt", "1", r.FocalPlaneTilt);
  read.Int("General", "Minimum dummies", "2", r.MinDummies);
  read.Int("General", "Minimum aperture dummies", "14", r.MinApertureDummies);
  read.Int("General", "Pulse delay", "450", r.PulseDelay);
  std::int32_t sensorFix = 0;
  read.Int("General", "Sensor Fix", "0", sensorFix);
  // The file marks the fix with the number 1, the EEPROM with 'c'. Other numbers, such as 2, count
  // as off.
  r.SensorFix = sensorFix == 1 ? 1 : 0;
}

void MapHomingKeys(const FileReader& read, EEPROMData& r) {
  read.Homing("wave", r.WaveHoming);
  read.Homing("aperture", r.ApertureHoming);
  read.Speeds("wave", r.WaveSet);
  read.Speeds("aperture", r.ApertureSet);
}

}  // namespace

std::int32_t EEPROMData::LoadFromFile(std::string& path) {
  // Completed before the reader is made, since the reader refers to this same string; the caller
  // gets the full path back through it.
  path = CompleteSpectrographPath(path);
  const FileReader read(path);
  MapGratingKeys(read, *this);
  MapWavelengthKeys(read, *this);
  MapApertureKeys(read, *this);
  MapGeneralKeys(read, *this);
  MapHomingKeys(read, *this);
  // There is no early exit above, so the file becomes the record's source whichever keys were
  // found. Clearing FromEEPROM beside setting FromFile keeps the two flags from both being set.
  IniPath = path;
  FromFile = 1;
  FromEEPROM = 0;
  return 0;
}

}  // namespace tarvo::accessories
