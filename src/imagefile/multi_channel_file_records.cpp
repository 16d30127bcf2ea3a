// The small records of the multi-channel image file: user text, shutter,
// spectrograph, image format and sub-image.
#include <string>

#include "imagefile/multi_channel_file_fields.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo {
namespace {

// A shutter record of this version holds a single time, which ReadShutterRecord uses for both
// closing and opening.
constexpr std::uint32_t kShutterRecordOneTime = 65537;

// The shutter record's fields, which the settings keep behind setters.
struct ShutterFields {
  std::uint8_t type = 0;
  std::uint8_t mode = 0;
  std::uint8_t customBgMode = 0;
  std::uint8_t customMode = 0;
  float closingTime = 0.0f;
  float openingTime = 0.0f;
};

// Starts with a blank of its own, so the version is followed by two blanks in the file. The last
// blank stands before the closing time.
template <class Io, class Fields>
void MapShutterBytes(Io& io, Fields& f) {
  io.Separator(" ");
  io.Byte(f.type);
  io.Separator(" ");
  io.Byte(f.mode);
  io.Separator(" ");
  io.Byte(f.customBgMode);
  io.Separator(" ");
  io.Byte(f.customMode);
  io.Separator(" ");
}

// The numbers of the spectrograph record around its two texts.
template <class Io, class Q>
void MapQuillbayGrating(Io& io, Q& q) {
  // Item puts a blank after each field, so the blaze text starts directly behind the last one,
  // with no separator from the caller.
  Item(io, q.IsActive);
  Item(io, q.WavePresent);
  Item(io, q.Wave);
  Item(io, q.GratPresent);
  Item(io, q.GratIndex);
  Item(io, q.GratLines);
}

// Comes after the line feed that ends the blaze, and its last blank leads up to the length of the
// filter text.
template <class Io, class Q>
void MapQuillbaySlitAndFilter(Io& io, Q& q) {
  Item(io, q.SlitPresent);
  Item(io, q.SlitWidth);
  Item(io, q.FlipperPresent);
  Item(io, q.FlipperPort);
  Item(io, q.FilterPresent);
  Item(io, q.FilterIndex);
}

// The record ends with the blank of its last Item; the channel record adds a line feed after it.
template <class Io, class Q>
void MapQuillbayPorts(Io& io, Q& q) {
  Item(io, q.AccessoryPresent);
  Item(io, q.Port1State);
  Item(io, q.Port2State);
  Item(io, q.Port3State);
  Item(io, q.Port4State);
  Item(io, q.OutputSlitPresent);
  Item(io, q.OutputSlitWidth);
}

// Has no version and no blank at either end, so the data-set head puts the separators around it.
template <class Io, class Format>
void MapImageFormat(Io& io, Format& f) {
  io.Int(f.Left);
  io.Separator(" ");
  io.Int(f.Top);
  io.Separator(" ");
  io.Int(f.Right);
  io.Separator(" ");
  io.Int(f.Bottom);
}

// VBin comes before HBin in the file. No separator follows, because the data-set record adds a
// blank and the offset on the same line.
template <class Io, class Area>
void MapSubImage(Io& io, Area& a) {
  io.Int(a.Left);
  io.Separator(" ");
  io.Int(a.Top);
  io.Separator(" ");
  io.Int(a.Right);
  io.Separator(" ");
  io.Int(a.Bottom);
  io.Separator(" ");
  io.Int(a.VBin);
  io.Separator(" ");
  io.Int(a.HBin);
}

}  // namespace

// --- User text -------------------------------------------------------------------

void WriteUserTextRecord(RecordWriter& out, const TUserText& text) {
  out.UInt(kUserTextRecordVersion);
  out.Separator(" ");
  out.Text(text.Bytes(), "\n");
}

bool ReadUserTextRecord(RecordReader& in, TUserText& text) {
  std::uint32_t version = 0;
  std::string bytes;
  in.UInt(version);
  // Another version fails at once, as its layout is not known here; the calls that follow then do
  // nothing.
  if (in.ok() && version != kUserTextRecordVersion) in.Fail();
  in.Separator(" ");
  // No capacity is given, so the whole text is kept, limited by the bytes that remain.
  in.Text(bytes, "\n");
  if (!in.ok()) return false;
  text = TUserText(bytes);
  return true;
}

// --- Shutter -------------------------------------------------------------------

void WriteShutterRecord(RecordWriter& out, const ShutterSettings& shutter) {
  // The values are listed in the order in which ShutterFields declares its members; reordering the
  // struct would mix them up.
  const ShutterFields fields{shutter.Type(),       shutter.Mode(),        shutter.CustomBgMode(),
                             shutter.CustomMode(), shutter.ClosingTime(), shutter.OpeningTime()};
  out.UInt(kShutterRecordVersion);
  out.Separator(" ");
  MapShutterBytes(out, fields);
  out.Real(fields.closingTime);
  // Two blanks stand between the times, and the reader asks for exactly two.
  out.Separator("  ");
  out.Real(fields.openingTime);
}

bool ReadShutterRecord(RecordReader& in, ShutterSettings& shutter) {
  std::uint32_t version = 0;
  ShutterFields fields;
  in.UInt(version);
  if (in.ok() && version != kShutterRecordVersion && version != kShutterRecordOneTime) in.Fail();
  in.Separator(" ");
  MapShutterBytes(in, fields);
  in.Real(fields.closingTime);
  // Set before the version is looked at, so that a record with one time gets it twice: a single 27
  // gives a closing and an opening time of 27. The newer version then overwrites the second.
  fields.openingTime = fields.closingTime;
  if (version == kShutterRecordVersion) {
    in.Separator("  ");
    in.Real(fields.openingTime);
  }
  if (!in.ok()) return false;
  // Starts from the caller's settings, so anything the record does not carry is kept. They are
  // replaced only after the whole record has been read.
  ShutterSettings read = shutter;
  read.SetType(fields.type);
  read.SetMode(fields.mode);
  read.SetCustomBgMode(fields.customBgMode);
  read.SetCustomMode(fields.customMode);
  read.SetClosingTime(fields.closingTime);
  read.SetOpeningTime(fields.openingTime);
  shutter = read;
  return true;
}

// --- Spectrograph ----------------------------------------------------------------

void WriteQuillbayRecord(RecordWriter& out, const QuillbaySettings& settings) {
  out.UInt(kQuillbayRecordVersion);
  out.Separator(" ");
  MapQuillbayGrating(out, settings);
  // The blaze has no length and ends at the first line feed, so it must not contain one.
  out.Line(settings.GratBlaze());
  MapQuillbaySlitAndFilter(out, settings);
  // Unlike the blaze, the filter text has its length in front, and a blank both before and after
  // its bytes.
  out.Text(settings.FilterString(), " ");
  out.Separator(" ");
  MapQuillbayPorts(out, settings);
}

bool ReadQuillbayRecord(RecordReader& in, QuillbaySettings& settings) {
  std::uint32_t version = 0;
  // A fresh object takes the fields, and the caller's settings stay untouched if the record fails.
  QuillbaySettings read;
  std::string blaze;
  std::string filter;
  in.UInt(version);
  if (in.ok() && version != kQuillbayRecordVersion) in.Fail();
  in.Separator(" ");
  MapQuillbayGrating(in, read);
  // A longer text is cut to kTextLength, but the reader still passes its whole line, so the fields
  // behind it stay aligned.
  in.Line(blaze, QuillbaySettings::kTextLength);
  MapQuillbaySlitAndFilter(in, read);
  in.Text(filter, " ", QuillbaySettings::kTextLength);
  in.Separator(" ");
  MapQuillbayPorts(in, read);
  if (!in.ok()) return false;
  // The two texts sit behind setters, so they are read into strings and handed over once the
  // record is known to be complete.
  read.SetGratBlaze(blaze);
  read.SetFilterString(filter);
  settings = read;
  return true;
}

// --- Geometry --------------------------------------------------------------------

void WriteImageFormatRecord(RecordWriter& out, const ImageFormat& format) {
  MapImageFormat(out, format);
}

bool ReadImageFormatRecord(RecordReader& in, ImageFormat& format) {
  ImageFormat read;
  MapImageFormat(in, read);
  // A partly read format is dropped, and `format` keeps its former value.
  if (!in.ok()) return false;
  format = read;
  return true;
}

void WriteSubImageRecord(RecordWriter& out, const SubImage& area) {
  out.UInt(kSubImageRecordVersion);
  out.Separator(" ");
  MapSubImage(out, area);
}

// A failure also stays in the reader, which is why ReadDataSetGeometry can ignore the result and
// test ok() after the offset.
bool ReadSubImageRecord(RecordReader& in, SubImage& area) {
  std::uint32_t version = 0;
  SubImage read;
  in.UInt(version);
  if (in.ok() && version != kSubImageRecordVersion) in.Fail();
  in.Separator(" ");
  MapSubImage(in, read);
  if (!in.ok()) return false;
  area = read;
  return true;
}

}  // namespace tarvo
