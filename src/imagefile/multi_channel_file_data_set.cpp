// The data-set record of the multi-channel image file, and the calibration
// record that ends with it.
#include <limits>
#include <string>
#include <vector>

#include "imagefile/frame_lease.h"
#include "imagefile/multi_channel_file_fields.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo {
namespace {

// Held in 64 bits, so that the byte counts computed from it below do not wrap at 32 bits.
constexpr std::uint64_t kFloatBytes = 4;
// The shortest forms a reader can meet: a sub-image line ("65538" and seven
// one-digit numbers, each after a blank, and a line feed) and a time stamp
// ("0" and a line feed). They bound the counts that a few bytes may claim.
constexpr std::size_t kShortestSubImageLine = 20;
constexpr std::size_t kShortestTimeStampLine = 2;

// The head of the data-set record.
struct DataSetHead {
  std::uint32_t version = kDataSetRecordVersion;
  ImageFormat format;
  std::int32_t numberImages = 0;
  std::int32_t numberSubImages = 0;
  std::uint32_t totalLength = 0;
  std::uint32_t imageLength = 0;
};

// One field list serves both directions: Head is const when writing, and the version and counts
// are stored when reading. Nothing is checked here; ReadDataSetGeometry judges the values once the
// whole head has been taken.
template <class Io, class Head>
void MapDataSetHead(Io& io, Head& h) {
  io.UInt(h.version);
  io.Separator(" ");
  if constexpr (Io::kReading) {
    // The result can be dropped, since a failed reader stays failed and the caller asks ok() after
    // the head.
    ReadImageFormatRecord(io, h.format);
  } else {
    WriteImageFormatRecord(io, h.format);
  }
  io.Separator(" ");
  io.Int(h.numberImages);
  io.Separator(" ");
  io.Int(h.numberSubImages);
  io.Separator(" ");
  io.UInt(h.totalLength);
  io.Separator(" ");
  io.UInt(h.imageLength);
  io.Separator("\n");
}

template <class Io, class Coefficients>
void MapCoefficients(Io& io, Coefficients& c) {
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (i > 0) io.Separator(" ");
    io.Real(c[i]);
  }
  io.Separator("\n");
}

// The version goes first because it decides below which lines follow. When writing, it is the
// default that FieldsOf leaves in place, so the newest layout is written.
template <class Io, class Fields>
void MapCalibFields(Io& io, Fields& f) {
  io.UInt(f.version);
  for (auto& type : f.types) {
    io.Separator(" ");
    io.Byte(type);
  }
  io.Separator("\n");
  MapCoefficients(io, f.xCal);
  MapCoefficients(io, f.yCal);
  MapCoefficients(io, f.zCal);
  // A record of a lower version lacks these three lines. Its fields then keep the defaults of
  // CalibFields: a rayleigh of 0 and the default pixel size.
  if (f.version >= kCalibRecordVersion) {
    io.Real(f.rayleigh);
    io.Separator("\n");
    io.Real(f.pixel.Length);
    io.Separator("\n");
    io.Real(f.pixel.Height);
    io.Separator("\n");
  }
  // No separator follows the bytes of a label, so the next length starts directly behind them.
  // Labels "nm", "" and "" give 2, a line feed, nm0, a line feed, 0 and a line feed, and the
  // data-set record begins right after that.
  io.Text(f.xLabel, "\n");
  io.Text(f.yLabel, "\n");
  io.Text(f.zLabel, "\n");
}

CalibFields FieldsOf(const TCalibImage& image) {
  CalibFields f;
  // This order is the order of the bytes in the file, and ApplyCalibFields takes them back by
  // index, so the two must change together.
  f.types = {image.XType, image.XUnit, image.YType, image.YUnit, image.ZType, image.ZUnit};
  f.xCal = image.XCal;
  f.yCal = image.YCal;
  f.zCal = image.ZCal;
  f.rayleigh = image.RayleighWaveLength;
  f.pixel = {image.PixelLength, image.PixelHeight};
  f.xLabel = image.XLabel;
  f.yLabel = image.YLabel;
  f.zLabel = image.ZLabel;
  return f;
}

}  // namespace

// The inverse of FieldsOf. The version is not passed on, as the image has no use for it once the
// fields are read.
void ApplyCalibFields(const CalibFields& f, TCalibImage& image) {
  image.XType = f.types[0];
  image.XUnit = f.types[1];
  image.YType = f.types[2];
  image.YUnit = f.types[3];
  image.ZType = f.types[4];
  image.ZUnit = f.types[5];
  image.XCal = f.xCal;
  image.YCal = f.yCal;
  image.ZCal = f.zCal;
  image.RayleighWaveLength = f.rayleigh;
  image.PixelLength = f.pixel.Length;
  image.PixelHeight = f.pixel.Height;
  image.XLabel = f.xLabel;
  image.YLabel = f.yLabel;
  image.ZLabel = f.zLabel;
}

namespace {

// Whether the head's counts are those of a data set of its sub-images and
// frames, and the bytes that remain can hold what the data set will take.
bool FitsGeometry(const DataSetHead& head, const std::vector<SubImage>& subImages,
                  const DataSetReadOptions& options, std::size_t remaining) {
  // One sub-image of 1024 whole-bin pixels and 3 images give an imageLength of 1024 and a
  // totalLength of 3072. A full read then needs 3 * 2 + 4 * 3072 = 12294 bytes.
  std::uint64_t imageLength = 0;
  for (const SubImage& area : subImages) imageLength += WholeBinPixelCount(area);
  const std::uint64_t totalLength = imageLength * static_cast<std::uint64_t>(head.numberImages);
  // The head holds 32-bit lengths, so a larger product cannot match and is turned down. Past this
  // line both lengths fit in 32 bits, and the byte counts below cannot overflow.
  if (imageLength != head.imageLength || totalLength != head.totalLength) return false;
  // Time stamps are needed in every mode, pixels only when the read is not headerOnly.
  std::uint64_t needed = kShortestTimeStampLine * static_cast<std::uint64_t>(head.numberImages);
  if (!options.headerOnly) needed += kFloatBytes * totalLength;
  // A spooled data set keeps one frame in memory besides its pixels in the file.
  if (options.spooled && kFloatBytes * imageLength > remaining) return false;
  return needed <= remaining;
}

}  // namespace

// On success the reader stands at the first time stamp, where ReadDataSetBody goes on. On failure
// `geometry` is left as it was.
bool ReadDataSetGeometry(RecordReader& in, const DataSetReadOptions& options,
                         DataSetGeometry& geometry) {
  DataSetHead head;
  MapDataSetHead(in, head);
  // The sub-image count is checked before the vector is sized by it: with 200 bytes left, at most
  // 10 sub-images are accepted. A count of 0 passes.
  if (!in.ok() || head.version != kDataSetRecordVersion || head.numberImages < 0 ||
      head.numberSubImages < 0 ||
      static_cast<std::size_t>(head.numberSubImages) > in.Remaining() / kShortestSubImageLine) {
    in.Fail();
    return false;
  }
  std::vector<SubImage> subImages(static_cast<std::size_t>(head.numberSubImages));
  std::uint64_t expectedOffset = 0;
  for (SubImage& area : subImages) {
    std::uint32_t offset = 0;
    ReadSubImageRecord(in, area);
    in.Separator(" ");
    in.UInt(offset);
    in.Separator("\n");
    // Sub-images lie one behind the other in a frame, so each offset is the sum of the sizes
    // before it: areas of 100 and 50 pixels must give 0 and 100.
    if (in.ok() && offset != expectedOffset) in.Fail();
    expectedOffset += WholeBinPixelCount(area);
  }
  if (!in.ok() || !FitsGeometry(head, subImages, options, in.Remaining())) {
    // FitsGeometry does not touch the reader, so the failure is recorded here for callers that
    // look at ok().
    in.Fail();
    return false;
  }
  geometry = {head.format, head.numberImages, std::move(subImages), head.totalLength,
              head.imageLength};
  return true;
}

bool ReadDataSetBody(RecordReader& in, const DataSetReadOptions& options, TTarvoImage& image) {
  // Images are numbered from 1. After a failed read the loop stores stamps of 0, but the result is
  // false and the readers here drop the image.
  for (std::int32_t n = 1; n <= image.GetNumberImages(); ++n) {
    std::uint32_t stamp = 0;
    in.UInt(stamp);
    in.Separator("\n");
    image.SetImageTime(n, stamp);
  }
  image.SetHeaderOnly(options.headerOnly);
  if (!in.ok() || options.headerOnly) return in.ok();
  const std::uint64_t pixelBytes = kFloatBytes * image.GetTotalLength();
  // The pixels of a spooled data set stay where they are. The image is told the position at which
  // they start, counted from the first byte the reader was given, and Skip checks that they are
  // all there.
  if (options.spooled) {
    // The header length has 32 bits, and a larger position would be cut by the cast. After Fail
    // the Skip does nothing and the result is false.
    if (in.Position() > std::numeric_limits<std::uint32_t>::max()) in.Fail();
    image.SetHeaderLength(static_cast<std::uint32_t>(in.Position()));
    in.Skip(static_cast<std::size_t>(pixelBytes));
    return in.ok();
  }
  // Each frame is leased for one pass and filled in place, so no second copy of the pixels is
  // made.
  for (std::int32_t n = 1; n <= image.GetNumberImages() && in.ok(); ++n) {
    FrameWriteLease frame(image, n);
    in.Floats(frame.pixels());
  }
  return in.ok();
}

namespace {

// `count` zero floats, a piece at a time, so that no frame of them is held.
void WriteZeroFloats(RecordWriter& out, std::size_t count) {
  constexpr std::size_t kPieceValues = 16384;
  // The buffer never exceeds 16384 values: 40000 zeros go out as 16384, 16384 and 7232. A count of
  // 0 writes nothing.
  const std::vector<float> zeros(std::min(count, kPieceValues), 0.0f);
  while (count > 0) {
    const std::size_t piece = std::min(count, kPieceValues);
    out.Floats(std::span(zeros).first(piece));
    count -= piece;
  }
}

}  // namespace

void WriteDataSetRecord(RecordWriter& out, const TTarvoImage& image) {
  const DataSetHead head{kDataSetRecordVersion,   image.GetImageFormat(),
                         image.GetNumberImages(), image.GetNumberSubImages(),
                         image.GetTotalLength(),  image.GetPixelsPerFrame()};
  MapDataSetHead(out, head);
  for (std::int32_t s = 1; s <= image.GetNumberSubImages(); ++s) {
    WriteSubImageRecord(out, image.GetSubImage(s));
    out.Separator(" ");
    out.UInt(image.GetSubImageOffset(s));
    out.Separator("\n");
  }
  for (std::int32_t n = 1; n <= image.GetNumberImages(); ++n) {
    out.UInt(image.GetImageTime(n));
    out.Separator("\n");
  }
  // The record then ends with its time stamps, though its head still gives the full lengths. It is
  // to be read with the headerOnly option.
  if (image.HeaderOnly()) return;
  // A frame that cannot be taken is written as zeros, so that the pixels of
  // the frames after it stay where the record says they are.
  const std::size_t perFrame = image.GetPixelsPerFrame();
  for (std::int32_t n = 1; n <= image.GetNumberImages(); ++n) {
    FrameReadLease frame(image, n);
    if (frame.pixels().size() == perFrame) {
      out.Floats(frame.pixels());
    } else {
      WriteZeroFloats(out, perFrame);
    }
  }
}

std::unique_ptr<TTarvoImage> ReadDataSetRecord(RecordReader& in,
                                               const DataSetReadOptions& options) {
  DataSetGeometry geometry;
  if (!ReadDataSetGeometry(in, options, geometry)) return nullptr;
  // The image is built only after the geometry has been checked against the bytes left, so a false
  // count cannot cause a large allocation.
  std::unique_ptr<TTarvoImage> image = BuildDataSet<TTarvoImage>(geometry, options);
  if (!ReadDataSetBody(in, options, *image)) return nullptr;
  return image;
}

// --- Calibration -------------------------------------------------------------------

void WriteCalibRecord(RecordWriter& out, const TCalibImage& image) {
  const CalibFields fields = FieldsOf(image);
  MapCalibFields(out, fields);
  WriteDataSetRecord(out, image);
}

bool ReadCalibFields(RecordReader& in, CalibFields& fields) {
  // Read into a local first, so that `fields` stays unchanged when any part fails.
  CalibFields read;
  MapCalibFields(in, read);
  if (!in.ok()) return false;
  fields = std::move(read);
  return true;
}

std::unique_ptr<TCalibImage> ReadCalibRecord(RecordReader& in, const DataSetReadOptions& options) {
  CalibFields fields;
  DataSetGeometry geometry;
  // The order of these calls is the order in the file: the axis fields come first, then the data
  // set.
  if (!ReadCalibFields(in, fields) || !ReadDataSetGeometry(in, options, geometry)) return nullptr;
  std::unique_ptr<TCalibImage> image = BuildDataSet<TCalibImage>(geometry, options);
  ApplyCalibFields(fields, *image);
  if (!ReadDataSetBody(in, options, *image)) return nullptr;
  return image;
}

}  // namespace tarvo
