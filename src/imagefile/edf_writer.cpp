#include "imagefile/edf_writer.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/printf.h>

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "imagefile/edf_float_data.h"
#include "imagefile/edf_keys.h"
#include "platform/path.h"

namespace tarvo {

namespace {

// Keys are left-aligned in a column this wide.
constexpr int kKeyWidth = 26;
// Data blocks start at multiples of this many bytes from the start of a file.
constexpr std::uint64_t kDataAlignment = 1024;
// The header ends with "\n}\n".
constexpr std::string_view kHeaderEnd = "\n}\n";
constexpr std::uint8_t kImageReadPattern = 4;
constexpr std::uint64_t kBytesPerValue = 4;

// Line breaks end a key line, braces the header and semicolons the value.
std::string HeaderSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    if (c == '\n' || c == '\r' || c == '{' || c == '}' || c == ';') c = ' ';
  }
  return safe;
}

// "key<blanks>= value ;\n"
std::string KeyLine(std::string_view key, std::string_view value) {
  return fmt::format("{:<{}}= {} ;\n", key, kKeyWidth, value);
}

// The few lines whose ';' follows the value directly.
std::string TightKeyLine(std::string_view key, std::string_view value) {
  return fmt::format("{:<{}}= {};\n", key, kKeyWidth, value);
}

template <class T>
std::string NumberText(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return fmt::sprintf("%f", static_cast<double>(value));
  } else {
    return fmt::format("{}", static_cast<std::int64_t>(value));
  }
}

// Writes the record keys of edf_keys.h into a header text.
class KeyWriter {
 public:
  explicit KeyWriter(std::string& header) : header_(header) {}

  template <class T>
  void Number(const char* key, const T& value) {
    header_ += KeyLine(key, NumberText(value));
  }
  template <class Record, class Getter, class Setter>
  void Property(const char* key, const Record& record, Getter get, Setter) {
    Number(key, (record.*get)());
  }
  template <class Record, class Getter, class Setter>
  void Text(const char* key, const Record& record, Getter get, Setter) {
    header_ += KeyLine(key, HeaderSafe((record.*get)()));
  }
  template <class T>
  void Coefficients(const char* key, const std::array<T, 4>& c) {
    header_ += KeyLine(key, fmt::format("{} {} {} {}", NumberText(c[0]), NumberText(c[1]),
                                        NumberText(c[2]), NumberText(c[3])));
  }
  void Comment(const char* key, const TUserText& text) {
    if (!text.Empty()) header_ += KeyLine(key, HeaderSafe(text.Text()));
  }
  void Break() { header_ += '\n'; }

 private:
  std::string& header_;
};

// The output of one file, which knows how far into the file it is.
class EdfOutput {
 public:
  explicit EdfOutput(std::ostream& out) : out_(out) {}
  void Write(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    position_ += text.size();
  }
  void WriteFloats(std::span<const float> values) {
    WriteEdfFloats(out_, values);
    position_ += values.size() * kBytesPerValue;
  }
  std::uint64_t Position() const { return position_; }

 private:
  std::ostream& out_;
  std::uint64_t position_ = 0;
};

// Where a block stands: frame and sub-image (from 1) and the file's mode.
struct BlockPlace {
  std::int32_t frame;
  std::int32_t subImage;
  EdfSaveMode mode;
};

std::int32_t BlockNumber(const TGundleImage& image, const BlockPlace& place) {
  if (place.mode == EdfSaveMode::kFilePerFrame) return place.subImage;
  return (place.frame - 1) * image.GetNumberSubImages() + place.subImage;
}

// Dim_1 and Dim_2 for a sub-image of several rows and columns, else Dim_1
// alone: its columns, or its rows when it is one column wide. Size always
// covers every pixel of the sub-image.
std::string DimensionLines(const SubImage& area) {
  const std::int32_t columns = PixelsPerRow(area);
  const std::int32_t rows = BinnedRows(area);
  const auto size = static_cast<std::int64_t>(WholeBinPixelCount(area) * kBytesPerValue);
  if (columns >= 2 && rows >= 2) {
    return KeyLine("Dim_1", NumberText(columns)) + KeyLine("Dim_2", NumberText(rows)) +
           KeyLine("Size", NumberText(size));
  }
  return KeyLine("Dim_1", NumberText(columns == 1 ? rows : columns)) +
         KeyLine("Size", NumberText(size));
}

// The block's own lines, up to the time stamp of its frame.
std::string BlockIdentity(const TGundleImage& image, const BlockPlace& place, const std::tm& now) {
  const SubImage& area = image.GetSubImage(place.subImage);
  std::string text = "{\n";
  text += KeyLine("HeaderID", fmt::sprintf("EH:%6.6d:000000:000000", BlockNumber(image, place)));
  text += TightKeyLine("VersionNumber", NumberText(1.0));
  text += KeyLine("ByteOrder", "LowByteFirst");
  text += KeyLine("DataType", "Float");
  text += DimensionLines(area);
  text += KeyLine("Compression", "NoSpecificValue");
  text += KeyLine("Date",
                  fmt::sprintf("%2.2d/%2.2d/%d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900));
  text += KeyLine("Time", fmt::sprintf("%2.2d:%2.2d:%2.2d", now.tm_hour, now.tm_min, now.tm_sec));
  if (image.Header.ReadPattern == kImageReadPattern) text += KeyLine("ImageType", "RawData");
  text += KeyLine("Image", NumberText(place.frame));
  text += KeyLine("DetectorName", "TarvoTechnology");
  text += KeyLine("EDFSaveMode", NumberText(static_cast<std::int32_t>(place.mode)));
  text += fmt::format("{:<{}}= ;\n", "ProposalNumber", kKeyWidth);
  text += "\n" + KeyLine("HeaderLength", NumberText(image.HeaderLength()));
  text += KeyLine("ImageTime", NumberText(image.GetImageTime(place.frame)));
  return text;
}

// The geometry of the data set and of the block's sub-image.
std::string GeometryKeys(const TGundleImage& image, const BlockPlace& place) {
  const ImageFormat format = image.GetImageFormat();
  const SubImage& area = image.GetSubImage(place.subImage);
  std::string text = "\n;Informations on Image and Camera\n";
  text += TightKeyLine("ImageFormat", fmt::format("{} {} {} {}", format.Left, format.Top,
                                                  format.Right, format.Bottom));
  const std::int32_t frames =
      place.mode == EdfSaveMode::kFilePerFrame ? 1 : image.GetNumberImages();
  text += KeyLine("NumberImages", NumberText(frames));
  text += KeyLine("NumberSubImages", NumberText(image.GetNumberSubImages()));
  text += KeyLine("ImageTotalLength", NumberText(image.GetPixelsPerFrame()));
  text += KeyLine("ImageLength", NumberText(image.GetPixelsPerFrame()));
  text += "\n";
  text += TightKeyLine("SubImageFormat",
                       fmt::format("{} {} {} {}", area.Left, area.Top, area.Right, area.Bottom));
  text += KeyLine("VerticalBinning", NumberText(area.VBin));
  text += KeyLine("HorizontalBinning", NumberText(area.HBin));
  text += "\n";
  return text;
}

std::string RecordKeys(const TGundleImage& image, const BlockPlace& place) {
  std::string text;
  KeyWriter keys(text);
  MapInstrumentKeys(keys, image);
  MapCalibrationKeys(keys, image);
  text += GeometryKeys(image, place);
  MapShutterKeys(keys, image.Shutter);
  MapSpectrographKeys(keys, image.Quillbay);
  return text;
}

// Blanks and the end of the header, so that the data start at the next
// multiple of 1024 bytes that leaves room for the end.
std::string Padding(std::uint64_t position) {
  std::uint64_t pad = kDataAlignment - position % kDataAlignment;
  if (pad < kHeaderEnd.size()) pad += kDataAlignment;
  return std::string(pad - kHeaderEnd.size(), ' ') + std::string(kHeaderEnd);
}

void WriteBlockData(EdfOutput& out, const TGundleImage& image, const BlockPlace& place) {
  std::span<const float> pixels = image.GetSubImageDataForRead(place.subImage, place.frame);
  if (pixels.data() == nullptr) {
    // A data set without pixels still gets blocks of the size its header says.
    const auto count =
        static_cast<std::size_t>(WholeBinPixelCount(image.GetSubImage(place.subImage)));
    out.WriteFloats(std::vector<float>(count, 0.0f));
    return;
  }
  out.WriteFloats(pixels);
  image.ReleaseFrame(place.frame);
}

void WriteBlock(EdfOutput& out, const TGundleImage& image, const BlockPlace& place,
                const LocalTimeSource& now) {
  out.Write(BlockIdentity(image, place, now()) + RecordKeys(image, place));
  out.Write(Padding(out.Position()));
  WriteBlockData(out, image, place);
}

void WriteFrameBlocks(EdfOutput& out, const TGundleImage& image, std::int32_t frame,
                      EdfSaveMode mode, const LocalTimeSource& now) {
  for (std::int32_t s = 1; s <= image.GetNumberSubImages(); ++s) {
    WriteBlock(out, image, BlockPlace{frame, s, mode}, now);
  }
}

}  // namespace

std::tm LocalTimeNow() { return fmt::localtime(std::time(nullptr)); }

std::string EdfFramePath(std::string_view path, std::int32_t frame) {
  const platform::PathParts parts = platform::SplitPath(path);
  return fmt::sprintf("%s%s%s_%.4d.edf", parts.drive, parts.directory, parts.name, frame);
}

void WriteEdfFile(std::ostream& out, const TGundleImage& image, const LocalTimeSource& now) {
  EdfOutput output(out);
  for (std::int32_t frame = 1; frame <= image.GetNumberImages(); ++frame) {
    WriteFrameBlocks(output, image, frame, EdfSaveMode::kOneFile, now);
    output.Write("\n");
  }
}

void WriteEdfFrameFile(std::ostream& out, const TGundleImage& image, std::int32_t frame,
                       const LocalTimeSource& now) {
  EdfOutput output(out);
  WriteFrameBlocks(output, image, frame, EdfSaveMode::kFilePerFrame, now);
}

}  // namespace tarvo
