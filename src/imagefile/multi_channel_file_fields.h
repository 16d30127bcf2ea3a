// What the records of the multi-channel image file share inside the library:
// the field helpers of their templates and the two halves of the data-set
// reader, which the calibration and channel readers call to build a data set
// of their own type.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "imagefile/calib_image.h"
#include "imagefile/image_data_set.h"
#include "imagefile/multi_channel_file_io.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo {

// One field in the form its type takes, followed by a blank: a byte for an
// 8-bit field, an integer for a 32-bit one, a real for a float or double.
template <class Io, class T>
void Item(Io& io, T& value) {
  using V = std::remove_const_t<T>;
  if constexpr (std::is_same_v<V, std::uint8_t>) {
    io.Byte(value);
  } else if constexpr (std::is_same_v<V, std::uint32_t>) {
    io.UInt(value);
  } else if constexpr (std::is_same_v<V, std::int32_t>) {
    io.Int(value);
  } else {
    static_assert(std::is_floating_point_v<V>);
    io.Real(value);
  }
  io.Separator(" ");
}

// A field that records before some revision lack: written always (the writer
// gives the newest revision), read when `present`, else set to `absent`.
template <class Io, class T, class D>
void ItemIf(Io& io, T& value, bool present, D absent) {
  if (present) {
    Item(io, value);
  } else if constexpr (Io::kReading) {
    value = static_cast<std::remove_const_t<T>>(absent);
  }
}

// The axis part of the calibration record.
struct CalibFields {
  std::uint32_t version = kCalibRecordVersion;
  std::array<std::uint8_t, 6> types{};  // XType, XUnit, YType, YUnit, ZType, ZUnit
  std::array<double, 4> xCal{};
  std::array<float, 4> yCal{};
  std::array<float, 4> zCal{};
  float rayleigh = 0.0f;
  PixelSize pixel = TCalibImage::DefaultPixelSize();
  std::string xLabel;
  std::string yLabel;
  std::string zLabel;
};

// The calibration fields, which the data-set record follows; the image
// takes them.
bool ReadCalibFields(RecordReader& in, CalibFields& fields);
void ApplyCalibFields(const CalibFields& fields, TCalibImage& image);

// The data-set record up to its time stamps: what a data set is built from.
struct DataSetGeometry {
  ImageFormat format;
  std::int32_t numberImages = 0;
  std::vector<SubImage> subImages;
  std::uint32_t totalLength = 0;
  std::uint32_t imageLength = 0;
};

// Reads the geometry and checks that it is one that a data set has: the
// lengths and offsets are those its sub-images give, and the bytes that
// follow can hold its time stamps and the pixels it will take.
bool ReadDataSetGeometry(RecordReader& in, const DataSetReadOptions& options,
                         DataSetGeometry& geometry);

// Reads the time stamps and the pixels into `image`, built from the geometry
// with the same options.
bool ReadDataSetBody(RecordReader& in, const DataSetReadOptions& options, TTarvoImage& image);

// Builds a data set of type Image (TTarvoImage or a class derived from it)
// from the geometry, with a store unless the options say otherwise.
template <class Image>
std::unique_ptr<Image> BuildDataSet(const DataSetGeometry& geometry,
                                    const DataSetReadOptions& options) {
  return std::make_unique<Image>(geometry.format, geometry.subImages, geometry.numberImages,
                                 options.spooled, !options.headerOnly);
}

}  // namespace tarvo
