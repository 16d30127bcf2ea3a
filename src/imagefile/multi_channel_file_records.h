// The records of the multi-channel image file, each written and read.
//
// A channel record holds, in this order: the acquisition header, the head
// model and detector format, the file name, the user text, the shutter record,
// the spectrograph record and the calibration record, which ends with the
// data-set record and its pixels. Every record starts with its version; a
// reader takes the versions that this library writes and, for the channel,
// shutter and calibration records, the older ones it knows (see each).
//
// Readers work on a RecordReader (multi_channel_file_io.h). They answer false
// or nothing for a record that is cut short or holds what no writer gives,
// and allocate nothing that the bytes in front of them could not hold. A
// reader that fails leaves its record as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "imagefile/calib_image.h"
#include "imagefile/gundle_image.h"
#include "imagefile/image_data_set.h"
#include "imagefile/multi_channel_file_io.h"
#include "imagefile/quillbay_settings.h"
#include "imagefile/user_text.h"
#include "settings/shutter_settings.h"

namespace tarvo {

// The versions that the writers give.
constexpr std::uint32_t kChannelRecordVersion = 65552;
constexpr std::uint32_t kUserTextRecordVersion = 65538;
constexpr std::uint32_t kShutterRecordVersion = 65538;
constexpr std::uint32_t kQuillbayRecordVersion = 65536;
constexpr std::uint32_t kCalibRecordVersion = 65539;
constexpr std::uint32_t kDataSetRecordVersion = 65538;
constexpr std::uint32_t kSubImageRecordVersion = 65538;

// Whether a record of version `version` holds the fields that came with
// revision `revision`: versions below 65536 are older than every revision.
constexpr bool HasRevision(std::uint32_t version, std::uint32_t revision) {
  return version >= 65536 && (version & 0xFFFF) >= revision;
}

// The user text: its version, its length and its bytes.
void WriteUserTextRecord(RecordWriter& out, const TUserText& text);
bool ReadUserTextRecord(RecordReader& in, TUserText& text);

// The shutter record: type, mode, custom background mode, custom mode (bytes),
// closing and opening time. Version 65537, which has one time for both, is
// read too.
void WriteShutterRecord(RecordWriter& out, const ShutterSettings& shutter);
bool ReadShutterRecord(RecordReader& in, ShutterSettings& shutter);

// The spectrograph settings.
void WriteQuillbayRecord(RecordWriter& out, const QuillbaySettings& settings);
bool ReadQuillbayRecord(RecordReader& in, QuillbaySettings& settings);

// Left, top, right and bottom, separated by blanks.
void WriteImageFormatRecord(RecordWriter& out, const ImageFormat& format);
bool ReadImageFormatRecord(RecordReader& in, ImageFormat& format);

// A sub-image: its version and its six integers, separated by blanks.
void WriteSubImageRecord(RecordWriter& out, const SubImage& area);
bool ReadSubImageRecord(RecordReader& in, SubImage& area);

// How a data set read from a file keeps its pixels.
struct DataSetReadOptions {
  // The pixels stay in the file: the data set holds one frame of memory and
  // keeps where the pixels start (HeaderLength) for its page cache.
  bool spooled = false;
  // The record holds no pixels, and the data set gets no store.
  bool headerOnly = false;
};

// The data set: format, counts, sub-images with their offsets, one time stamp
// per frame, then (unless HeaderOnly()) the pixels, frame after frame.
void WriteDataSetRecord(RecordWriter& out, const TTarvoImage& image);
std::unique_ptr<TTarvoImage> ReadDataSetRecord(RecordReader& in,
                                               const DataSetReadOptions& options = {});

// The calibration of the axes, then the data-set record. Versions before
// 65539 have no Rayleigh wavelength and pixel size: they read as 0 and the
// default pixel size.
void WriteCalibRecord(RecordWriter& out, const TCalibImage& image);
std::unique_ptr<TCalibImage> ReadCalibRecord(RecordReader& in,
                                             const DataSetReadOptions& options = {});

// One channel: the header and every record above. A version whose revision is
// above 16 is a channel that a newer program wrote: it reads as an empty
// channel marked Active, and nothing after its version is read.
void WriteChannelRecord(RecordWriter& out, const TGundleImage& image);
std::unique_ptr<TGundleImage> ReadChannelRecord(RecordReader& in,
                                                const DataSetReadOptions& options = {});

}  // namespace tarvo
