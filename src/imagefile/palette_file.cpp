#include "imagefile/palette_file.h"

#include <fstream>

#include "platform/path.h"
#include "platform/text.h"

namespace tarvo {
namespace {

// `c` is a character of the stream or its end (EOF), which is neither.
bool IsBlank(int c) { return IsAsciiBlank(static_cast<char>(c)); }
bool IsDigit(int c) { return IsAsciiDigit(static_cast<char>(c)); }

// Reads the numbers of a palette text one at a time. A number is a run of
// decimal digits after any white space; its low 8 bits are the decimal value
// modulo 256, which is taken digit by digit so that no length overflows.
class NumberReader {
 public:
  explicit NumberReader(std::istream& text) : buffer_(*text.rdbuf()) {}

  std::optional<std::uint8_t> Next() {
    while (IsBlank(buffer_.sgetc())) buffer_.sbumpc();
    if (!IsDigit(buffer_.sgetc())) return std::nullopt;
    unsigned low = 0;
    while (IsDigit(buffer_.sgetc())) {
      low = (low * 10 + static_cast<unsigned>(buffer_.sbumpc() - '0')) % 256;
    }
    return static_cast<std::uint8_t>(low);
  }

 private:
  std::streambuf& buffer_;
};

// One colour: three numbers, or nothing when any of them is missing.
std::optional<PaletteColour> NextColour(NumberReader& numbers) {
  std::optional<std::uint8_t> red = numbers.Next();
  std::optional<std::uint8_t> green = red ? numbers.Next() : std::nullopt;
  std::optional<std::uint8_t> blue = green ? numbers.Next() : std::nullopt;
  if (!blue) return std::nullopt;
  return PaletteColour{*red, *green, *blue};
}

}  // namespace

Palette GreyPalette() {
  Palette palette;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const auto level = static_cast<std::uint8_t>(i);
    palette[i] = PaletteColour{level, level, level};
  }
  return palette;
}

Palette ReadPalette(std::istream& text) {
  Palette palette = GreyPalette();
  if (text.rdbuf() == nullptr) return palette;
  NumberReader numbers(text);
  // The last colour read: the entry where the numbers run out repeats it. It
  // starts black, which is also the grey entry 0, so a file without numbers
  // gives the plain grey ramp.
  PaletteColour held;
  for (PaletteColour& entry : palette) {
    std::optional<PaletteColour> colour = NextColour(numbers);
    if (colour) held = *colour;
    entry = held;
    if (!colour) break;
  }
  return palette;
}

std::optional<Palette> ReadPaletteFile(std::string_view path) {
  std::ifstream file(platform::NativePath(path), std::ios::binary);
  if (!file) return std::nullopt;
  return ReadPalette(file);
}

}  // namespace tarvo
