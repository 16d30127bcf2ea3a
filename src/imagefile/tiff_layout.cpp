#include "imagefile/tiff_layout.h"

#include <limits>
#include <vector>

namespace tarvo {

namespace {

constexpr std::uint16_t kLittleEndianMark = 0x4949;  // "II"
constexpr std::uint16_t kTiffMagic = 42;
constexpr std::string_view kDescription = "Tarvo KSV";
constexpr std::uint32_t kDescriptionBytes = 32;
constexpr std::uint32_t kStripRowBytes = 12;  // a strip holds 12 x width bytes
constexpr std::uint32_t kColourMapValues = 3 * 256;
constexpr std::uint32_t kResolution = 100;  // per resolution unit, over 1
constexpr std::uint32_t kDirectoryEntryBytes = 12;

// Directory tags, in the order the directory lists them.
enum Tag : std::uint16_t {
  kNewSubfileType = 254,
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometricInterpretation = 262,
  kImageDescription = 270,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kSoftware = 305,
  kDateTime = 306,
  kColorMap = 320,
};

// Field types of directory entries.
enum FieldType : std::uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

constexpr std::uint16_t kNoCompression = 1;
constexpr std::uint16_t kBlackIsZero = 1;
constexpr std::uint16_t kPaletteColour = 3;

void Append16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFFu));
  out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

void Append32(std::string& out, std::uint32_t value) {
  Append16(out, value & 0xFFFFu);
  Append16(out, value >> 16);
}

void AppendText(std::string& out, std::string_view text) {
  out.append(text);
  out.push_back('\0');
}

struct DirectoryEntry {
  Tag tag;
  FieldType type;
  std::uint32_t count;
  std::uint32_t value;  // the value itself when it fits four bytes, else its position
};

void AppendEntry(std::string& out, const DirectoryEntry& entry) {
  Append16(out, entry.tag);
  Append16(out, entry.type);
  Append32(out, entry.count);
  if (entry.type == kShort && entry.count == 1) {
    Append16(out, entry.value);
    Append16(out, 0);
  } else {
    Append32(out, entry.value);
  }
}

std::uint32_t TextBytes(std::string_view text) {
  return static_cast<std::uint32_t>(text.size() + 1);
}

std::vector<DirectoryEntry> DirectoryEntries(const TiffPageShape& shape,
                                             const TiffPageLayout& layout,
                                             std::string_view software, std::string_view dateTime) {
  const bool oneStrip = layout.strips == 1;
  std::vector<DirectoryEntry> entries = {
      {kNewSubfileType, kLong, 1, 0},
      {kImageWidth, kShort, 1, shape.width},
      {kImageLength, kShort, 1, shape.height},
      {kBitsPerSample, kShort, 1, 8 * shape.bytesPerSample},
      {kCompression, kShort, 1, kNoCompression},
      {kPhotometricInterpretation, kShort, 1, shape.palette ? kPaletteColour : kBlackIsZero},
      {kImageDescription, kAscii, kDescriptionBytes, 8},
      {kStripOffsets, kLong, layout.strips, oneStrip ? kTiffPixelStart : layout.stripOffsets},
      {kSamplesPerPixel, kShort, 1, 1},
      {kRowsPerStrip, kLong, 1, kStripRowBytes / shape.bytesPerSample},
      {kStripByteCounts, kLong, layout.strips,
       oneStrip ? layout.pixelBytes : layout.stripByteCounts},
      {kXResolution, kRational, 1, layout.xResolution},
      {kYResolution, kRational, 1, layout.yResolution},
      {kSoftware, kAscii, TextBytes(software), layout.software},
      {kDateTime, kAscii, TextBytes(dateTime), layout.dateTime},
  };
  if (shape.palette) entries.push_back({kColorMap, kShort, kColourMapValues, layout.colourMap});
  return entries;
}

std::uint64_t DirectoryBytes(const TiffPageShape& shape) {
  const std::uint64_t entries = shape.palette ? 16 : 15;
  return 2 + entries * kDirectoryEntryBytes + 4;
}

}  // namespace

std::optional<TiffPageLayout> LayOutTiffPage(const TiffPageShape& shape, std::string_view software,
                                             std::string_view dateTime) {
  constexpr std::uint32_t kLargestSide = std::numeric_limits<std::uint16_t>::max();
  if (shape.width == 0 || shape.height == 0 || shape.width > kLargestSide ||
      shape.height > kLargestSide) {
    return std::nullopt;
  }
  const std::uint64_t pixelBytes = std::uint64_t{shape.width} * shape.height * shape.bytesPerSample;
  const std::uint64_t stripBytes = std::uint64_t{kStripRowBytes} * shape.width;
  const std::uint64_t strips = (pixelBytes + stripBytes - 1) / stripBytes;

  std::uint64_t position = kTiffPixelStart + pixelBytes;
  const std::uint64_t colourMap = position;
  if (shape.palette) position += std::uint64_t{2} * kColourMapValues;
  const std::uint64_t stripOffsets = position;
  const std::uint64_t stripByteCounts = stripOffsets + 4 * strips;
  const std::uint64_t xResolution = stripByteCounts + 4 * strips;
  const std::uint64_t yResolution = xResolution + 8;
  const std::uint64_t softwareAt = yResolution + 8;
  const std::uint64_t dateTimeAt = softwareAt + TextBytes(software);
  const std::uint64_t directory = dateTimeAt + TextBytes(dateTime);
  const std::uint64_t fileSize = directory + DirectoryBytes(shape);
  if (fileSize > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;

  auto u32 = [](std::uint64_t value) { return static_cast<std::uint32_t>(value); };
  return TiffPageLayout{u32(pixelBytes),   u32(stripBytes),      u32(strips),      u32(colourMap),
                        u32(stripOffsets), u32(stripByteCounts), u32(xResolution), u32(yResolution),
                        u32(softwareAt),   u32(dateTimeAt),      u32(directory),   u32(fileSize)};
}

std::string TiffFileStart(const TiffPageLayout& layout) {
  std::string out;
  Append16(out, kLittleEndianMark);
  Append16(out, kTiffMagic);
  Append32(out, layout.directory);
  std::string description(kDescription);
  description.resize(kDescriptionBytes, '\0');
  out += description;
  return out;
}

std::string TiffPageTail(const TiffPageShape& shape, const TiffPageLayout& layout,
                         const Palette& palette, std::string_view software,
                         std::string_view dateTime) {
  std::string out;
  if (shape.palette) {
    for (const PaletteColour& c : palette) Append16(out, std::uint32_t{c.Red} * 256);
    for (const PaletteColour& c : palette) Append16(out, std::uint32_t{c.Green} * 256);
    for (const PaletteColour& c : palette) Append16(out, std::uint32_t{c.Blue} * 256);
  }
  for (std::uint32_t k = 0; k < layout.strips; ++k) {
    Append32(out, kTiffPixelStart + k * layout.stripBytes);
  }
  for (std::uint32_t k = 0; k < layout.strips; ++k) {
    const bool last = k + 1 == layout.strips;
    Append32(out, last ? layout.pixelBytes - k * layout.stripBytes : layout.stripBytes);
  }
  for (int axis = 0; axis < 2; ++axis) {
    Append32(out, kResolution);
    Append32(out, 1);
  }
  AppendText(out, software);
  AppendText(out, dateTime);

  const std::vector<DirectoryEntry> entries = DirectoryEntries(shape, layout, software, dateTime);
  Append16(out, static_cast<std::uint32_t>(entries.size()));
  for (const DirectoryEntry& entry : entries) AppendEntry(out, entry);
  Append32(out, 0);
  return out;
}

}  // namespace tarvo
