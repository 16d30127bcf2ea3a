// The names of the axis types, data types and their units that calibrated
// data sets and their files carry. X and Z axes share the axis-type table; the
// data (Y) axis has a table of its own. Unit names start with a blank, as they
// are written after a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvo {

// Axis types 0..6: "User type", "Pixel number", "Wavelength", "Raman shift",
// "Position", "Time", "Sample".
inline constexpr std::int32_t kAxisTypeCount = 7;
// Data types 0..27; names are looked up for 0..26 only.
inline constexpr std::int32_t kDataTypeCount = 28;
inline constexpr std::int32_t kNamedDataTypeCount = 27;

inline constexpr std::uint8_t kAxisTypeUser = 0;
inline constexpr std::uint8_t kAxisTypePixelNumber = 1;
inline constexpr std::uint8_t kAxisTypeWavelength = 2;
inline constexpr std::uint8_t kAxisTypeRamanShift = 3;

// Nothing for an index beyond its table.
std::optional<std::string_view> AxisTypeName(std::int32_t type);
std::optional<std::string_view> AxisUnitName(std::int32_t type, std::int32_t unit);
std::optional<std::string_view> DataTypeName(std::int32_t type);
// The one unit of a data type; nothing for types 26 and 27.
std::optional<std::string_view> DataUnitName(std::int32_t type);

}  // namespace tarvo
