// The record's place in the EEPROM, read field by field. The map below is the
// one description of the EEPROM's layout; it stops at the first transfer that
// fails, which makes the whole read fail.
#include "accessories/zpt/eeprom_data.h"

namespace tarvo::accessories {

namespace {

using namespace zpt_eeprom;

constexpr std::uint8_t kLinesFirst = 0x51;
constexpr std::uint8_t kBlazeFirst = 0x61;
constexpr std::uint8_t kOffsetFirst = 0x71;
// Twenty floats take 80 registers, 0x9A to 0xE9, and end just before kCurrentPosition at 0xEA, so
// the table cannot grow in place.
constexpr std::uint8_t kPolynomialFirst = 0x9A;
constexpr std::uint8_t kWormFirst = 0xF2;
constexpr std::uint8_t kApertureLabelFirst = 0x42;
constexpr std::size_t kApertureLabelWidth = 5;
// Half of kMaxApertures: an EEPROM read leaves AperturePosition[8] to [15] as they were.
constexpr int kAperturePositionsInEeprom = 8;
constexpr std::uint8_t kWaveHomingFirst = 0x00;
constexpr std::uint8_t kApertureHomingFirst = 0x48;
// The two homing blocks start 0x48 registers apart, room for eighteen four-byte values each. A
// speed set takes twelve registers, so the aperture's follows at 0x9C.
constexpr std::uint8_t kWaveSetFirst = 0x90;
constexpr std::uint8_t kApertureSetFirst = 0x9C;
constexpr std::uint8_t kSensorFixRegister = 0x1B;

constexpr double kFirstVersionWithWorm = 3.0;
constexpr double kFirstVersionWithRangeFreeDummies = 4.0;
constexpr double kFirstVersionWithSpeedSets = 5.0;

// Reads registers of one record until a transfer fails.
class EepromReader {
 public:
  // ok_ starts true and never returns to true once a transfer has failed. Each later call then
  // does nothing, so the map functions can list their fields without testing each one, and the
  // caller asks Ok() at the end.
  explicit EepromReader(EEPROMData& record) : record_(record) {}

  bool Ok() const { return ok_; }

  void Byte(std::uint8_t bank, std::uint8_t reg, std::uint8_t& field) {
    if (ok_) ok_ = record_.ReadByte(record_.Bank(bank), reg, field) == ST_SUCCESS;
  }
  void Byte(std::uint8_t bank, std::uint8_t reg, std::int32_t& field) {
    // For one-byte counts held in 32-bit fields. The local value keeps the field untouched when
    // the read fails.
    std::uint8_t value = 0;
    Byte(bank, reg, value);
    if (ok_) field = value;
  }
  void Int(std::uint8_t bank, std::uint8_t reg, std::int32_t& field) {
    if (ok_) ok_ = record_.ReadInt(field, record_.Bank(bank), reg) == 0;
  }
  void Float(std::uint8_t bank, std::uint8_t reg, float& field) {
    if (ok_) ok_ = record_.ReadFloat(field, record_.Bank(bank), reg) == 0;
  }
  void Text(std::uint8_t bank, std::uint8_t reg, std::size_t width, std::string& field) {
    if (ok_) ok_ = record_.ReadString(field, width, record_.Bank(bank), reg) == 0;
  }
  // A homing block: each MINDUM stored before its MAXDUM.
  void Homing(std::uint8_t first, HomingParameters& homing) {
    for (int i = 0; i < kHomingParameterCount; ++i) {
      // HomingEepromSlot turns the array index into the storage position: slot 3 lies at first +
      // 12.
      const auto reg = static_cast<std::uint8_t>(first + 4 * HomingEepromSlot(i));
      Int(kBankHoming, reg, homing[static_cast<std::size_t>(i)]);
    }
  }
  void Speeds(std::uint8_t first, SpeedSet& set) {
    Int(kBankHoming, first, set.min);
    Int(kBankHoming, static_cast<std::uint8_t>(first + 4), set.max);
    Int(kBankHoming, static_cast<std::uint8_t>(first + 8), set.delta);
  }

 private:
  EEPROMData& record_;
  bool ok_ = true;
};

std::uint8_t Reg(int first, int index, int stride) {
  // The register of element `index`: the last polynomial coefficient is 0x9A + 4 * 19 = 0xE6.
  return static_cast<std::uint8_t>(first + stride * index);
}

void MapMainBank(EepromReader& read, EEPROMData& r, double& version) {
  read.Byte(kBankMain, 0x00, r.I2CAddress);
  read.Byte(kBankMain, 0x50, r.NumberGratings);
  for (int i = 0; i < kMaxGratings; ++i) {
    const auto g = static_cast<std::size_t>(i);
    read.Float(kBankMain, Reg(kLinesFirst, i, 4), r.Lines[g]);
    read.Float(kBankMain, Reg(kBlazeFirst, i, 4), r.Blaze[g]);
    read.Int(kBankMain, Reg(kOffsetFirst, i, 4), r.GratingOffset[g]);
  }
  read.Int(kBankMain, 0x81, r.DetectorOffset);
  read.Float(kBankMain, 0x86, r.FocalLength);
  read.Float(kBankMain, 0x8A, r.AngularDeviation);
  read.Float(kBankMain, 0x8E, r.FocalPlaneTilt);
  read.Int(kBankMain, 0x92, r.MaxPos);
  read.Int(kBankMain, 0x96, r.MinPos);
  for (int k = 0; k < kMaxGratings * kPolynomialTerms; ++k) {
    read.Float(kBankMain, Reg(kPolynomialFirst, k, 4), r.Polynomial[static_cast<std::size_t>(k)]);
  }
  std::string versionText;
  read.Text(kBankMain, kVersionText, kVersionTextWidth, versionText);
  // After an earlier failure the text is still empty and the version 0, so the worm values are not
  // asked for.
  version = StructureVersion(versionText);
  // Cleared first because the record may hold the worm values of an earlier read. Below version
  // 3.0 the period then stays 0 and StepPosition applies no correction.
  r.Worm = {};
  if (version >= kFirstVersionWithWorm) {
    for (int i = 0; i < 3; ++i) {
      read.Float(kBankMain, Reg(kWormFirst, i, 4), r.Worm[static_cast<std::size_t>(i)]);
    }
  }
}

void MapApertureBank(EepromReader& read, EEPROMData& r) {
  read.Byte(kBankAperture, 0x01, r.NumberApertures);
  for (int i = 0; i < kAperturePositionsInEeprom; ++i) {
    read.Int(kBankAperture, Reg(0x02, i, 4), r.AperturePosition[static_cast<std::size_t>(i)]);
  }
  for (int i = 0; i < kMaxApertures; ++i) {
    // Labels lie five registers apart, the first at 0x42 and the sixteenth at 0x8D. A label of
    // five characters has no zero byte after it; the width ends it.
    read.Text(kBankAperture, Reg(kApertureLabelFirst, i, static_cast<int>(kApertureLabelWidth)),
              kApertureLabelWidth, r.ApertureLabel[static_cast<std::size_t>(i)]);
  }
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

// The speed bank, with the repairs that old records need.
void MapSpeedBank(EepromReader& read, EEPROMData& r, double version, bool markerSet) {
  read.Int(kBankSpeeds, 0x00, r.MinDummies);
  read.Int(kBankSpeeds, 0x04, r.MinApertureDummies);
  read.Int(kBankSpeeds, 0x08, r.PulseDelay);
  std::uint8_t sensorFix = 0;
  read.Byte(kBankSpeeds, kSensorFixRegister, sensorFix);
  // Without this return the repairs below would judge and change values that this read never
  // delivered.
  if (!read.Ok()) return;
  const bool old = version < kFirstVersionWithRangeFreeDummies;
  // Needs both the marker and a version below 4.0: there 0 or 120 becomes 1, while a 4.0 record
  // keeps its 120.
  if (markerSet && old && !InRange(r.MinDummies, 1, 99)) r.MinDummies = 1;
  if (old && !InRange(r.MinApertureDummies, 1, 99)) r.MinApertureDummies = 1;
  // Applies at every version: 0 or 50000 becomes 500.
  if (!InRange(r.PulseDelay, 1, 49999)) r.PulseDelay = 500;
  r.SensorFix = sensorFix == kParked ? 1 : 0;  // the same 'c' marks the fix
}

void MapHomingBank(EepromReader& read, EEPROMData& r, double version) {
  read.Homing(kWaveHomingFirst, r.WaveHoming);
  read.Homing(kApertureHomingFirst, r.ApertureHoming);
  if (version >= kFirstVersionWithSpeedSets) {
    read.Speeds(kWaveSetFirst, r.WaveSet);
    read.Speeds(kApertureSetFirst, r.ApertureSet);
  } else {
    // Records below 5.0 hold no speed sets, so both are worked out from the homing blocks, which
    // must therefore be read first.
    r.WaveSet = Hole1FindSpeeds(r.WaveHoming);
    r.ApertureSet = Hole1FindSpeeds(r.ApertureHoming);
  }
}

}  // namespace

std::int32_t EEPROMData::ReadEEPROM() {
  const std::array<std::uint8_t, 2> select1{0xFF, 0x02};
  const std::array<std::uint8_t, 3> select2{0xFF, 0x02, 0x06};
  const std::int32_t selector = Bank(kBankSelect);
  // The banks are selected before any register is read. The second burst is sent only when the
  // first succeeded, and a failure leaves the record untouched.
  if (controller_.AccessoryI2CBurstWrite(selector, select1) != ST_SUCCESS ||
      controller_.AccessoryI2CBurstWrite(selector, select2) != ST_SUCCESS) {
    return 1;
  }
  EepromReader read(*this);
  double version = 0.0;
  // The main bank comes first because it yields the version, which decides the speed repairs and
  // where the speed sets come from.
  MapMainBank(read, *this, version);
  MapApertureBank(read, *this);
  MapSpeedBank(read, *this, version, controller_.GetAccessoryMarker() != kNoAccessoryMarker);
  // The speed sets of old records are computed outside the reader's own check, so the step is
  // skipped after a failure rather than run on stale homing values.
  if (read.Ok()) MapHomingBank(read, *this, version);
  if (!read.Ok()) return 1;
  // Path and flags change together, and only after every transfer succeeded, so a failed read
  // leaves the previous source in force.
  IniPath.clear();
  FromFile = 0;
  FromEEPROM = 1;
  return 0;
}

}  // namespace tarvo::accessories
