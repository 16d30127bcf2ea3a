/*
 * Builds an image from an EDF stream in two passes. The first reads the headers of frame 1 and
 * skips their data, to learn the geometry and check it against the stream's size before an image
 * of that size is created. The second goes back to position 0 and reads every block of every frame
 * into the image. The stream must therefore be seekable and stand at its start, and the caller's
 * result is replaced only when both passes succeed.
 */
#include "imagefile/edf_reader.h"

#include <fstream>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "imagefile/edf_float_data.h"
#include "imagefile/edf_header_block.h"
#include "imagefile/edf_keys.h"
#include "platform/path.h"

namespace tarvo {

namespace {

constexpr std::uint64_t kBytesPerValue = 4;
// Even an empty block needs "{\n}\n".
constexpr std::uint64_t kSmallestBlock = 4;
// The label that an axis of type 0 takes.
constexpr std::string_view kCustomAxisLabel = "User Type";

// Reads the record keys of edf_keys.h from a header block.
class KeyReader {
 public:
  explicit KeyReader(const EdfHeaderBlock& block) : block_(block) {}

  // The field's own type sets the accepted range. A key that is missing, malformed or out of range
  // leaves the field as it was, so the image keeps its earlier value.
  template <class T>
  void Number(const char* key, T& field) {
    if (std::optional<T> value = block_.Number<T>(key)) field = *value;
  }
  template <class Record, class Getter, class Setter>
  void Property(const char* key, Record& record, Getter get, Setter set) {
    using T = std::remove_cvref_t<decltype((record.*get)())>;
    if (std::optional<T> value = block_.Number<T>(key)) (record.*set)(*value);
  }
  // The getter is unused here; it is in the signature because the key list is shared with the
  // writer.
  template <class Record, class Getter, class Setter>
  void Text(const char* key, Record& record, Getter, Setter set) {
    if (std::optional<std::string> value = block_.Text(key)) (record.*set)(*value);
  }
  template <class T>
  void Coefficients(const char* key, std::array<T, 4>& c) {
    // All four coefficients are replaced or none, so a line with three numbers changes nothing.
    if (std::optional<std::array<T, 4>> value = block_.Numbers<T, 4>(key)) c = *value;
  }
  void Comment(const char* key, TUserText& text) {
    if (std::optional<std::string> value = block_.Text(key)) text = TUserText::FromComment(*value);
  }
  void Break() {}

 private:
  const EdfHeaderBlock& block_;
};

// What the blocks of the first frame say about the data set.
struct EdfGeometry {
  ImageFormat format;
  std::int32_t frames = 0;
  std::vector<SubImage> subImages;
  // Sum of the data sizes of one frame's blocks, without their headers.
  std::uint64_t frameBytes = 0;
};

std::optional<SubImage> SubImageOf(const EdfHeaderBlock& block) {
  const auto corners = block.Numbers<std::int32_t, 4>("SubImageFormat");
  const auto vbin = block.Number<std::int32_t>("VerticalBinning");
  const auto hbin = block.Number<std::int32_t>("HorizontalBinning");
  if (!corners || !vbin || !hbin) return std::nullopt;
  const SubImage area{(*corners)[0], (*corners)[1], (*corners)[2], (*corners)[3], *vbin, *hbin};
  // Equal edges pass; only reversed ones are refused. Both binnings must be at least 1.
  if (area.VBin < 1 || area.HBin < 1 || area.Left > area.Right || area.Bottom > area.Top) {
    return std::nullopt;
  }
  return area;
}

// The block's data size, which must be that of its sub-image.
std::optional<std::uint64_t> BlockDataSize(const EdfHeaderBlock& block, const SubImage& area) {
  const auto size = block.Number<std::int64_t>("Size");
  const auto expected = static_cast<std::int64_t>(WholeBinPixelCount(area)) * 4;
  if (!size || *size != expected) return std::nullopt;
  return static_cast<std::uint64_t>(expected);
}

bool SkipData(std::istream& in, std::uint64_t bytes, std::uint64_t streamSize) {
  const std::streamoff here = in.tellg();
  // The end is checked here because seeking past the end of a file can succeed without an error.
  if (here < 0 || static_cast<std::uint64_t>(here) + bytes > streamSize) return false;
  return static_cast<bool>(in.seekg(static_cast<std::streamoff>(bytes), std::ios::cur));
}

// Whether a file of `streamSize` bytes can hold every block that the
// geometry claims, and the data set fits its 32-bit lengths.
bool FitsTheStream(const EdfGeometry& g, std::uint64_t streamSize) {
  const auto frames = static_cast<std::uint64_t>(g.frames);
  const std::uint64_t blocks = g.subImages.size() * frames;
  // Dividing the stream size keeps the test free of overflow, and both counts come from positive
  // 32-bit numbers, so their product fits 64 bits.
  if (blocks > streamSize / kSmallestBlock) return false;
  // With 400 bytes a frame and a stream of 1000, at most 2 frames fit, so 3 are refused. The zero
  // test guards the division when the blocks hold no data. Passing this test also bounds the
  // product in the next line.
  if (g.frameBytes != 0 && frames > streamSize / g.frameBytes) return false;
  return g.frameBytes / kBytesPerValue * frames <= std::numeric_limits<std::uint32_t>::max();
}

// The image keys of block 1 and the sub-image of each block of frame 1.
// Leaves the stream after the data of the last block it read.
EdfReadResult ReadGeometry(std::istream& in, std::uint64_t streamSize, EdfGeometry& g,
                           std::optional<EdfHeaderBlock>& first) {
  first = EdfHeaderBlock::Read(in);
  if (!first) return EdfReadResult::kBadImageKeys;
  const auto format = first->Numbers<std::int32_t, 4>("ImageFormat");
  const auto frames = first->Number<std::int32_t>("NumberImages");
  const auto subImages = first->Number<std::int32_t>("NumberSubImages");
  if (!format || !frames || !subImages || *frames < 1 || *subImages < 1) {
    return EdfReadResult::kBadImageKeys;
  }
  g.format = ImageFormat{(*format)[0], (*format)[1], (*format)[2], (*format)[3]};
  g.frames = *frames;

  // Block 1 has already been read and the stream stands at its data, so the loop reads a header
  // only from the second block on. A NumberSubImages that is too large ends the loop when the
  // stream runs out, so the list grows only with blocks that are present.
  std::optional<EdfHeaderBlock> block = first;
  for (std::int32_t s = 1; s <= *subImages; ++s) {
    if (s > 1) block = EdfHeaderBlock::Read(in);
    if (!block) return EdfReadResult::kBadImageKeys;
    const std::optional<SubImage> area = SubImageOf(*block);
    if (!area) return EdfReadResult::kBadImageKeys;
    const std::optional<std::uint64_t> bytes = BlockDataSize(*block, *area);
    if (!bytes || !SkipData(in, *bytes, streamSize)) return EdfReadResult::kBadBlock;
    g.subImages.push_back(*area);
    g.frameBytes += *bytes;
  }
  return FitsTheStream(g, streamSize) ? EdfReadResult::kRead : EdfReadResult::kBadImageKeys;
}

void ReadRecords(const EdfHeaderBlock& block, TGundleImage& image) {
  KeyReader keys(block);
  MapInstrumentKeys(keys, image);
  MapCalibrationKeys(keys, image);
  MapShutterKeys(keys, image.Shutter);
  MapSpectrographKeys(keys, image.Quillbay);
  // The key list writes the axis types straight into the fields, so each type is passed through
  // its setter afterwards to bring the label in line with it.
  image.SetXType(image.XType, kCustomAxisLabel);
  image.SetYType(image.YType, kCustomAxisLabel);
  image.SetZType(image.ZType, kCustomAxisLabel);
  if (auto position = block.Number<std::uint32_t>("HeaderLength")) image.SetHeaderLength(*position);
}

// Reads the block of sub-image s of frame n from the stream's position.
EdfReadResult ReadBlock(std::istream& in, TGundleImage& image, std::int32_t n, std::int32_t s) {
  const std::optional<EdfHeaderBlock> block = EdfHeaderBlock::Read(in);
  if (!block) return EdfReadResult::kBadBlock;
  // One time stamp is kept per frame, taken from the block of its first sub-image.
  if (s == 1) {
    if (auto stamp = block->Number<std::uint32_t>("ImageTime")) image.SetImageTime(n, *stamp);
  }
  // The block must have the size of the same sub-image in frame 1, since the image was built from
  // that geometry. A different size would also leave the stream off the start of the next header.
  if (!BlockDataSize(*block, image.GetSubImage(s))) return EdfReadResult::kBadBlock;
  std::span<float> pixels = image.GetSubImageDataForWrite(s, n);
  if (pixels.data() == nullptr) return EdfReadResult::kBadBlock;
  // The outcome is held in a variable so that the frame is released after a short read too.
  const bool complete = ReadEdfFloats(in, pixels);
  image.ReleaseFrame(n);
  return complete ? EdfReadResult::kRead : EdfReadResult::kBadBlock;
}

EdfReadResult ReadPixels(std::istream& in, TGundleImage& image) {
  // seekg does nothing while the fail flag is set, so the state flags are cleared first.
  in.clear();
  in.seekg(0);
  // Blocks are taken in stream order: all sub-images of frame 1, then those of frame 2, and so on.
  for (std::int32_t n = 1; n <= image.GetNumberImages(); ++n) {
    for (std::int32_t s = 1; s <= image.GetNumberSubImages(); ++s) {
      if (EdfReadResult result = ReadBlock(in, image, n, s); result != EdfReadResult::kRead) {
        return result;
      }
    }
  }
  return EdfReadResult::kRead;
}

}  // namespace

EdfReadResult ReadEdf(std::istream& in, std::uint64_t streamSize,
                      std::unique_ptr<TGundleImage>& result) {
  EdfGeometry geometry;
  std::optional<EdfHeaderBlock> first;
  if (EdfReadResult status = ReadGeometry(in, streamSize, geometry, first);
      status != EdfReadResult::kRead) {
    return status;
  }
  auto image = std::make_unique<TGundleImage>(geometry.format, geometry.subImages, geometry.frames,
                                              false, true);
  // The records come from block 1 alone; later blocks supply only their size, pixels and time
  // stamps.
  ReadRecords(*first, *image);
  if (EdfReadResult status = ReadPixels(in, *image); status != EdfReadResult::kRead) return status;
  result = std::move(image);
  return EdfReadResult::kRead;
}

EdfReadResult ReadEdfFile(std::unique_ptr<TGundleImage>& result, std::string_view path) {
  // Binary mode keeps line-end translation from altering the float data and the byte positions.
  std::ifstream file(platform::NativePath(path), std::ios::binary);
  if (!file) return EdfReadResult::kCannotOpen;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0) return EdfReadResult::kCannotOpen;
  file.seekg(0);
  return ReadEdf(file, static_cast<std::uint64_t>(size), result);
}

}  // namespace tarvo
