// The palette text file of the 8-bit colour exports (BMP and palette TIFF):
// up to 256 colours, each three unsigned decimal integers red, green and blue,
// separated by any white space. A value keeps its low 8 bits.
//
// Entry i takes the i-th colour of the file. The entry at which the numbers run
// out (the file ends, or something that is not three numbers follows) repeats
// the colour before it, and every later entry is grey (i, i, i). So a file of
// 10 colours fills entries 0..9, entry 10 repeats entry 9 and 11..255 are grey;
// a file without any number gives the grey ramp. Numbers are read the same in
// every locale.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>

namespace tarvo {

struct PaletteColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const PaletteColour&, const PaletteColour&) = default;
};

using Palette = std::array<PaletteColour, 256>;

// Entry i is (i, i, i).
Palette GreyPalette();

// The palette of a file's text. Reads at most 256 colours, however long the
// text is.
Palette ReadPalette(std::istream& text);

// The palette of the file at `path` (either separator); nothing when the file
// cannot be opened.
std::optional<Palette> ReadPaletteFile(std::string_view path);

}  // namespace tarvo
