#include "imagefile/axis_tables.h"

#include <array>
#include <span>

namespace tarvo {

namespace {

constexpr std::array<std::string_view, kAxisTypeCount> kAxisTypeNames = {
    "User type", "Pixel number", "Wavelength", "Raman shift", "Position", "Time", "Sample"};

constexpr std::array<std::string_view, 1> kNoUnit = {" "};
constexpr std::array<std::string_view, 4> kWavelengthUnits = {" nm", " um", " cm-1", " eV"};
constexpr std::array<std::string_view, 1> kRamanUnits = {" cm-1"};
constexpr std::array<std::string_view, 5> kPositionUnits = {" um", " mm", " cm", " ui", " in"};
constexpr std::array<std::string_view, 2> kTimeUnits = {" ms", " secs"};

constexpr std::array<std::span<const std::string_view>, kAxisTypeCount> kAxisUnits = {
    kNoUnit, kNoUnit, kWavelengthUnits, kRamanUnits, kPositionUnits, kTimeUnits, kNoUnit};

constexpr std::array<std::string_view, kDataTypeCount> kDataTypeNames = {
    "User type",
    "Counts",
    "Counts (Bg Corrected)",
    "Absorptance",
    "Reflectance",
    "Transmittance",
    "Absorbance Units (AU)",
    "Absorption Coeff. (/m)",
    "Attenuation",
    "Data*Ref",
    "Log(10)",
    "Irradiance",
    "Irr. Cal.",
    "Radiance",
    "Rad. Cal.",
    "Raman Intensity",
    "Counts (Flatfielded)",
    "Counts (per second)",
    "Counts (Bg corrected per second)",
    "A",
    "B",
    "C",
    "A-B",
    "A-C",
    "B-C",
    "A/B",
    "C/B",
    "(A-C)/(B-C)"};

// Data types from 26 on have no unit.
constexpr std::int32_t kDataTypesWithUnit = 26;

}  // namespace

std::optional<std::string_view> AxisTypeName(std::int32_t type) {
  if (type < 0 || type >= kAxisTypeCount) return std::nullopt;
  return kAxisTypeNames[static_cast<std::size_t>(type)];
}

std::optional<std::string_view> AxisUnitName(std::int32_t type, std::int32_t unit) {
  if (type < 0 || type >= kAxisTypeCount) return std::nullopt;
  const std::span<const std::string_view> units = kAxisUnits[static_cast<std::size_t>(type)];
  if (unit < 0 || static_cast<std::size_t>(unit) >= units.size()) return std::nullopt;
  return units[static_cast<std::size_t>(unit)];
}

std::optional<std::string_view> DataTypeName(std::int32_t type) {
  if (type < 0 || type >= kNamedDataTypeCount) return std::nullopt;
  return kDataTypeNames[static_cast<std::size_t>(type)];
}

std::optional<std::string_view> DataUnitName(std::int32_t type) {
  if (type < 0 || type >= kDataTypesWithUnit) return std::nullopt;
  switch (type) {
    case 3:
    case 4:
    case 5:
      return " %";
    case 8:
      return " db";
    case 11:
    case 12:
      return " uW/cm2/nm";
    case 13:
    case 14:
      return " uW/cm2/sr/nm";
    default:
      return "";
  }
}

}  // namespace tarvo
