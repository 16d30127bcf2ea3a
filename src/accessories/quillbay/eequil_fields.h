// The one description of the Quillbay record: each item once, with its place
// in the EEPROM, its key in "spectrograph.ini" with the reader's default, its
// type and the format version from which it is read. It drives the whole and
// the stepwise EEPROM transfers and the file's load and save.
//
// Items are grouped by the step of a stepwise transfer that carries them, and
// the groups are visited in the order the EEPROM is written. A visitor has one
// operation per kind of item (see EepromReader in eequil_eeprom_image.cpp for
// the whole list) and two traits: kReads (it fills the record) and kFile (it
// works on the file). Readers take the format version before the identity
// text, since it decides what may be read; the file lists TURRET before
// DETOFFSET, the EEPROM the other way round.
#pragma once

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "accessories/homing_parameters.h"
#include "accessories/quillbay/eequil_data.h"
#include "accessories/quillbay/eequil_eeprom_map.h"

namespace tarvo::accessories::eequil {

// The oldest format version that holds an item.
enum class Since { k1_0, k1_1, k1_2, k1_3 };

struct Gate {
  Since eeprom = Since::k1_0;
  Since file = Since::k1_0;
};
inline constexpr Gate kAlways{};
inline constexpr Gate kFrom1_1{Since::k1_1, Since::k1_1};
inline constexpr Gate kFrom1_2{Since::k1_2, Since::k1_2};
inline constexpr Gate kFrom1_3{Since::k1_3, Since::k1_3};

struct Place {
  int bank;
  std::uint8_t reg;
};

// An INI key: section, name, the reader's default text and the length of the
// text the reader takes (capacity - 1 characters).
struct Key {
  std::string_view section;
  std::string name;
  std::string defaultText;
  std::size_t capacity = 10;
};

// A one-register item read from the EEPROM or the file is replaced when it
// lies outside low .. high (counts and the turret number).
struct Clamp {
  std::int32_t low;
  std::int32_t high;
  std::int32_t belowLow;
  std::int32_t aboveHigh;
  std::int32_t operator()(std::int32_t value) const {
    if (value < low) return belowLow;
    if (value > high) return aboveHigh;
    return value;
  }
};
inline constexpr Clamp kNoClamp{std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max(), 0, 0};

// Texts: registers read (at most) and registers the field occupies.
struct TextWidth {
  std::size_t read;
  std::size_t field;
};

// The steps of a stepwise transfer that carry items, in order.
inline constexpr std::array<int, 17> kRecordSteps = {11, 15, 19, 23, 27, 31, 33, 42, 49,
                                                     56, 59, 62, 64, 70, 80, 90, 99};
inline constexpr int kEnableWriteStep = 2;
inline constexpr int kLastStep = 99;

inline constexpr std::size_t kLongNumber = 20;  // capacity of the longer float keys

inline Key K(std::string_view section, std::string name, std::string defaultText,
             std::size_t capacity = 10) {
  return {section, std::move(name), std::move(defaultText), capacity};
}

template <class V>
void MapIdentity(V& v, EEQuilData& r) {
  constexpr std::string_view g = "General";
  v.CommAddress(r.CommAddress, Place{kIdentityBank, kCommAddress}, K(g, "COMMADD", "16"));
  const Place version{kIdentityBank, kFormatVersion};
  const Key sverno = K(g, "SVERNO", "1.0");
  if constexpr (V::kReads) v.Version(r.SoftwareVersion, version, sverno);
  v.Text(r.IdString, Place{kIdentityBank, kIdString}, TextWidth{kIdStringWidth, kIdStringWidth},
         K(g, "IDSTRING", "Tarvo Technology", 20), kAlways);
  if constexpr (!V::kReads) v.Version(r.SoftwareVersion, version, sverno);
  v.Text(r.SerialNo, Place{kIdentityBank, kSerialNo}, TextWidth{kSerialNoWidth, kSerialNoWidth},
         K(g, "IVERNO", "ZQ004"), kAlways);
  const TextWidth date{kDateReadWidth, kDateWidth};
  v.Text(r.DateOfManufacture, Place{kIdentityBank, kDateOfManufacture}, date,
         K(g, "DOM", "01/01/2001", 11), kAlways);
  v.Text(r.Date, Place{kIdentityBank, kDate}, date, K(g, "DATE", "02/02/2002", 11), kAlways);
  v.Float(r.FocalLength, Place{kIdentityBank, kFocalLength},
          K(g, "FOCLEN", "0.2573600113", kLongNumber), kAlways);
  v.Float(r.AngularDeviation, Place{kIdentityBank, kAngularDeviation},
          K(g, "ANGDEV", "11.82999992", kLongNumber), kAlways);
  v.Float(r.FocalTilt, Place{kIdentityBank, kFocalTilt}, K(g, "FOCTLT", "6.699999809", kLongNumber),
          kAlways);
  v.Int32(r.CurrentFilter, Place{kIdentityBank, kCurrentFilter}, K(g, "CURRFILT", "0"), kAlways);
  v.Int32(r.CurrentMirror, Place{kIdentityBank, kCurrentMirror}, K(g, "CURRMIR", "0"), kAlways);
  v.Float(r.CurrentWavelength, Place{kIdentityBank, kCurrentWavelength}, K(g, "CURRWAVE", "0"),
          kAlways);
  v.Float(r.CurrentSlit, Place{kIdentityBank, kCurrentSlit}, K(g, "CURRSLIT", "0"), kAlways);
  v.Float(r.CurrentOutputSlit, Place{kIdentityBank, kCurrentOutputSlit}, K(g, "CURRSLIT2", "0"),
          kFrom1_2);
}

// Speeds and limits of one motor: its own bank; in the file, the section of
// its part (the output slit's keys carry a 2).
template <class V>
void MapMotor(V& v, EEQuilData& r, int axis) {
  struct MotorKeys {
    std::string_view section;
    std::string_view suffix;
    std::string_view minDum, maxDum, maxSteps;  // the reader's defaults
  };
  static constexpr std::array<MotorKeys, kQuillbayMotorCount> kKeys = {{
      {"wave", "", "5000", "80000", "480000"},
      {"slit", "", "40000", "80000", "1000"},
      {"filter", "", "20000", "30000", "4800"},
      {"flipper", "", "100000", "100000", "80"},
      {"slit", "2", "40000", "80000", "1000"},
  }};
  const auto a = static_cast<std::size_t>(axis);
  const MotorKeys& keys = kKeys[a];
  // The output slit's bank came with format 1.2; its keys were always in the file.
  const Gate gate = axis == 4 ? Gate{Since::k1_2, Since::k1_0} : kAlways;
  const int bank = kFirstMotorBank + axis;
  const auto key = [&](std::string_view name, std::string_view defaultText) {
    return K(keys.section, fmt::format("{}{}", name, keys.suffix), std::string(defaultText));
  };
  v.Int32(r.MinDum[a], Place{bank, kMinDum}, key("MINDUM", keys.minDum), gate);
  v.Int32(r.MaxDum[a], Place{bank, kMaxDum}, key("MAXDUM", keys.maxDum), gate);
  v.Int32(r.DelDum[a], Place{bank, kDelDum}, key("DELDUM", "1000"), gate);
  v.Int32(r.MinSteps[a], Place{bank, kMinSteps}, key("MINSTEPS", "0"), gate);
  v.Int32(r.MaxSteps[a], Place{bank, kMaxSteps}, key("MAXSTEPS", keys.maxSteps), gate);
}

template <class V>
void MapWavelengthCalibration(V& v, EEQuilData& r) {
  constexpr std::string_view w = "wave";
  const auto detOffset = [&] {
    v.Int32(r.DetOffset, Place{kWavelengthBank, kDetOffset}, K(w, "DETOFFSET", "192"), kAlways);
  };
  const auto turret = [&] {
    v.Byte(r.Turret, Place{kWavelengthBank, kTurret}, K(w, "TURRET", "1"), Clamp{1, 3, 1, 1},
           kAlways);
  };
  if constexpr (V::kFile) {
    turret();
    detOffset();
  } else {
    detOffset();
    turret();
  }
  for (int i = 0; i < 5; ++i) {
    v.Float(r.Poly[static_cast<std::size_t>(i)], Place{kWavelengthBank, OffsetRegister(kPoly, i)},
            K(w, fmt::format("POLY{}", i + 1), "0", kLongNumber), kAlways);
  }
  v.FloatList(std::span<float>(r.Linear), Place{kWavelengthBank, kLinear},
              K(w, "Linear", "0,1", kLongNumber), kAlways);
}

template <class V>
void MapQuadraticAndWorm(V& v, EEQuilData& r) {
  constexpr std::string_view w = "wave";
  for (int i = 0; i < 3; ++i) {
    v.FloatList(std::span<float>(r.Quadratic[static_cast<std::size_t>(i)]),
                Place{kWavelengthBank, OffsetRegister(kQuadratic, 3 * i)},
                K(w, fmt::format("Quadratic{}", i + 1), "0,0,0", 100), kAlways);
  }
  v.Float(r.SinPhase, Place{kWavelengthBank, kSinPhase}, K(w, "SINPHASE", "0.812", kLongNumber),
          kFrom1_1);
  v.Float(r.SinFrequency, Place{kWavelengthBank, kSinFrequency},
          K(w, "SINFREQUENCY", "2000.0", kLongNumber), kFrom1_1);
  v.Float(r.SinAmplitude, Place{kWavelengthBank, kSinAmplitude},
          K(w, "SINAMPLITUDE", "0.0", kLongNumber), kFrom1_1);
}

// The nine homing values of hole 1 or 2.
template <class V>
void MapHole(V& v, EEQuilData& r, int hole) {
  constexpr int kPerHole = kHomingParameterCount / 2;
  for (int i = (hole - 1) * kPerHole; i < hole * kPerHole; ++i) {
    const auto p = static_cast<std::size_t>(i);
    v.Int32(r.Hole[p], Place{kWavelengthBank, OffsetRegister(kHoming, HomingEepromSlot(i))},
            K("wave", std::string(kHomingKeys[p]), fmt::format("{}", kDefaultHoming[p])), kFrom1_1);
  }
}

// Each point is a key "steps,width".
template <class V>
void MapSlitPoints(V& v, EEQuilData& r, int slit) {
  constexpr std::string_view s = "slit";
  if (slit == 0) {
    v.SlitPoints(r.PolySlit, Place{kSlitBank, kPolySlit}, K(s, "POLYSLIT1", "-80,10", kLongNumber),
                 K(s, "POLYSLIT2", "800,2200", kLongNumber), kAlways);
  } else {
    v.SlitPoints(r.PolyOutputSlit, Place{kSlitBank, kPolyOutputSlit},
                 K(s, "POLYSLIT12", "-80,10", kLongNumber),
                 K(s, "POLYSLIT22", "800,2200", kLongNumber), kFrom1_2);
  }
}

inline int FiltersInUse(const EEQuilData& r) {
  return std::clamp(r.NoFilters, 0, kQuillbayFilterCount);
}

template <class V>
void MapFilters(V& v, EEQuilData& r) {
  constexpr std::string_view f = "filter";
  v.Byte(r.NoFilters, Place{kFilterBank, kNoFilters}, K(f, "NOFILTS", "6"),
         Clamp{std::numeric_limits<std::int32_t>::min(), kQuillbayFilterCount, 0,
               kQuillbayFilterCount},
         kAlways);
  for (int i = 0; i < FiltersInUse(r); ++i) {
    v.Text(r.FilterLabel[static_cast<std::size_t>(i)],
           Place{kFilterBank, static_cast<std::uint8_t>(
                                  kFilterLabels + kFilterLabelWidth * static_cast<std::size_t>(i))},
           TextWidth{kFilterLabelWidth, kFilterLabelWidth},
           K(f, fmt::format("LABEL{}", i + 1), "label"), kAlways);
  }
  v.Int32(r.FilterResetOffset, Place{kFilterBank, kFilterResetOffset},
          K(f, "FILTERRESETOFFSET", "160"), kFrom1_3);
  static constexpr std::array<std::string_view, kQuillbayFilterCount> kSensorDefaults = {
      "8", "10", "2", "6", "4", "12"};
  for (int i = 0; i < FiltersInUse(r); ++i) {
    const auto p = static_cast<std::size_t>(i);
    v.Byte(r.FilterSensorBits[p],
           Place{kFilterBank, static_cast<std::uint8_t>(kFilterSensorBits + i)},
           K(f, fmt::format("FILTER{}SENSORBITS", i + 1), std::string(kSensorDefaults[p])),
           kNoClamp, kFrom1_3);
    v.Int32(r.FilterDelta[p], Place{kFilterBank, OffsetRegister(kFilterDelta, i)},
            K(f, fmt::format("FILTER{}DELTA", i + 1), fmt::format("{}", 800 * i)), kFrom1_3);
  }
}

template <class V>
void MapShutter(V& v, EEQuilData& r) {
  constexpr std::string_view s = "shutter";
  v.Byte(r.ShutterMode, Place{kShutterBank, kShutterMode}, K(s, "SHUTTERMODE", "0"), kNoClamp,
         kFrom1_1);
  v.Byte(r.ShutterType, Place{kShutterBank, kShutterType}, K(s, "SHUTTERTYPE", "1"), kNoClamp,
         kFrom1_1);
  v.Byte(r.ShutterCustomBgMode, Place{kShutterBank, kShutterCustomBgMode},
         K(s, "SHUTTERCUSTOMBGMODE", "3"), kNoClamp, kFrom1_1);
  v.Byte(r.ShutterCustomAqMode, Place{kShutterBank, kShutterCustomAqMode},
         K(s, "SHUTTERCUSTOMAQMODE", "0"), kNoClamp, kFrom1_1);
  v.Float(r.ShutterOpenTime, Place{kShutterBank, kShutterOpenTime},
          K(s, "SHUTTEROPENTIME", "20.0", kLongNumber), kFrom1_1);
  v.Float(r.ShutterCloseTime, Place{kShutterBank, kShutterCloseTime},
          K(s, "SHUTTERCLOSETIME", "20.0", kLongNumber), kFrom1_1);
  v.Float(r.ShutterFreqLimit, Place{kShutterBank, kShutterFreqLimit},
          K(s, "SHUTTERFREQLIMIT", "10.0", kLongNumber), kFrom1_1);
}

inline int GratingsInUse(const EEQuilData& r, std::size_t turret) {
  return std::clamp(r.NoGratings[turret], 0, kQuillbayGratingsPerTurret);
}

// Turret 1 to 3: its number of gratings and, for each grating in use, lines,
// blaze, offset and start. Keys of turret 1 carry no turret number.
template <class V>
void MapTurret(V& v, EEQuilData& r, int turret) {
  constexpr std::string_view w = "wave";
  const auto t = static_cast<std::size_t>(turret - 1);
  const TurretBlockPlace block = kTurretBlocks[t];
  const std::string n = turret == 1 ? "" : fmt::format("{}", turret);
  const auto at = [&](std::uint8_t offset) {
    return Place{block.bank, static_cast<std::uint8_t>(block.first + offset)};
  };
  v.Byte(r.NoGratings[t], at(kTurretNoGratings), K(w, "NOGRATS" + n, "3"), Clamp{1, 3, 3, 3},
         kFrom1_1);
  for (int i = 0; i < GratingsInUse(r, t); ++i) {
    const auto g = static_cast<std::size_t>(i);
    const std::string grating = fmt::format("{}{}", n, i + 1);
    const auto four = static_cast<std::uint8_t>(4 * i);
    v.Float(r.GratLines[t][g], at(static_cast<std::uint8_t>(kTurretGratLines + four)),
            K(w, "GRATLINES" + grating, "300"), kFrom1_1);
    v.Blaze(r.GratBlaze[t][g], at(static_cast<std::uint8_t>(kTurretGratBlaze + four)),
            K(w, "GRATBLAZE" + grating, "300"), kFrom1_1);
    v.Int32(r.GratOffset[t][g], at(static_cast<std::uint8_t>(kTurretGratOffset + four)),
            K(w, "GRATOFFSET" + grating, "0"), kFrom1_1);
    v.Int32(r.GratStart[t][g], at(static_cast<std::uint8_t>(kTurretGratStart + four)),
            K(w, "GRATSTART" + grating, "0"), kFrom1_1);
  }
}

// The items that step `step` carries; false for a step that carries none.
template <class V>
bool MapRecordStep(int step, V& v, EEQuilData& r) {
  switch (step) {
    case 11:
      MapIdentity(v, r);
      return true;
    case 15:
      MapMotor(v, r, 0);
      return true;
    case 19:
      MapMotor(v, r, 1);
      return true;
    case 23:
      MapMotor(v, r, 2);
      return true;
    case 27:
      MapMotor(v, r, 3);
      return true;
    case 31:
      MapMotor(v, r, 4);
      return true;
    case 33:
      MapWavelengthCalibration(v, r);
      return true;
    case 42:
      MapQuadraticAndWorm(v, r);
      return true;
    case 49:
      MapHole(v, r, 1);
      return true;
    case 56:
      MapHole(v, r, 2);
      return true;
    case 59:
      MapSlitPoints(v, r, 0);
      return true;
    case 62:
      MapSlitPoints(v, r, 1);
      return true;
    case 64:
      MapFilters(v, r);
      return true;
    case 70:
      MapShutter(v, r);
      return true;
    case 80:
      v.Byte(r.NoTurrets, Place{kWavelengthBank, kNoTurrets}, K("wave", "NOTURRETS", "3"), kNoClamp,
             kFrom1_1);
      MapTurret(v, r, 1);
      return true;
    case 90:
      MapTurret(v, r, 2);
      return true;
    case 99:
      MapTurret(v, r, 3);
      return true;
    default:
      return false;
  }
}

// Asks whether a communication address other than 16 should become 16.
bool AskToSetCommAddress();

// Every item, in order.
template <class V>
void MapRecord(V& v, EEQuilData& r) {
  for (const int step : kRecordSteps) MapRecordStep(step, v, r);
}

}  // namespace tarvo::accessories::eequil
