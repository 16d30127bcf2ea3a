// The channel record of the multi-channel image file: the acquisition header
// of a TGundleImage followed by its records.
#include <fmt/format.h>

#include <string>

#include "imagefile/multi_channel_file_fields.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo {
namespace {

// The revision above which a channel comes from a newer program.
constexpr std::uint32_t kNewestRevision = 16;
// What a head model and detector format read as when a record lacks them.
constexpr std::string_view kUnknownHeadModel = "Unknown";
constexpr std::int32_t kOldDetectorWidth = 1024;
constexpr std::int32_t kOldDetectorHeight = 256;

// Whether the spectrograph record is there: from version 1.12 on.
constexpr bool HasQuillbayRecord(std::uint32_t version) {
  const std::uint32_t major = version >> 16;
  return major >= 2 || (major == 1 && (version & 0xFFFF) >= 12);
}

// The header fields up to the head model, in file order. `v` is the record's
// version; the writer's is the newest, which holds every field.
template <class Io, class H>
void MapTimesAndBytes(Io& io, H& h) {
  Item(io, h.Type);
  Item(io, h.Active);
  Item(io, h.StructureVersion);
  Item(io, h.AcqTime);
  Item(io, h.Temperature);
  Item(io, h.Head);
  Item(io, h.StoreType);
  Item(io, h.TarvoDataType);
  Item(io, h.Mode);
  Item(io, h.TriggerSource);
  Item(io, h.TriggerLevel);
  Item(io, h.ExposureTime);
  Item(io, h.Delay);
  Item(io, h.IntegrationCycleTime);
  Item(io, h.NoIntegrations);
  Item(io, h.Sync);
  Item(io, h.KineticCycleTime);
  Item(io, h.PixelReadOutTime);
  Item(io, h.NoPoints);
  Item(io, h.FastTrackHeight);
  Item(io, h.Gain);
  Item(io, h.GateDelay);
  Item(io, h.GateWidth);
}

template <class Io, class H>
void MapRevisedFields(Io& io, H& h, std::uint32_t v) {
  ItemIf(io, h.GateStep, HasRevision(v, 6), 0);
  Item(io, h.TrackHeight);
  Item(io, h.SpareInt1);
  Item(io, h.ReadPattern);
  Item(io, h.ShutterDelay);
  const bool has7 = HasRevision(v, 7);
  ItemIf(io, h.CenterRow, has7, 0);
  ItemIf(io, h.RowOffset, has7, 0);
  ItemIf(io, h.Operation, has7, 0);
  const bool has8 = HasRevision(v, 8);
  ItemIf(io, h.FlipX, has8, 0);
  ItemIf(io, h.FlipY, has8, 0);
  ItemIf(io, h.Clock, has8, 0);
  ItemIf(io, h.AClock, has8, 0);
  ItemIf(io, h.MCP, has8, 0);
  ItemIf(io, h.Prop, has8, 0);
  ItemIf(io, h.IOC, has8, 0);
  ItemIf(io, h.Freq, has8, 0);
  ItemIf(io, h.VertClockAmp, HasRevision(v, 9), 0);
  ItemIf(io, h.VShiftSpeed, HasRevision(v, 9), 1.6e-5f);
  ItemIf(io, h.OutputAmp, HasRevision(v, 10), 0);
  ItemIf(io, h.PreAmpGain, HasRevision(v, 10), 0);
  ItemIf(io, h.Serial, HasRevision(v, 11), 0);
  ItemIf(io, h.NumPulses, HasRevision(v, 13), 0);
  ItemIf(io, h.FrameTransferAcqMode, HasRevision(v, 14), 1);
  ItemIf(io, h.SpareFloat, HasRevision(v, 15), -999.0f);
  ItemIf(io, h.SpareInt2, HasRevision(v, 15), 0);
  // The last field of the header has no blank after it.
  if (HasRevision(v, 16)) {
    io.Int(h.SpareInt3);
  } else if constexpr (Io::kReading) {
    h.SpareInt3 = 0;
  }
}

// The texts that the header keeps behind setters.
struct ChannelTexts {
  std::string headModel;
  std::string filename;
};

void WriteHeadAndFilename(RecordWriter& out, const GundleHeader& h, const ChannelTexts& texts) {
  out.Separator(" ");
  out.Text(texts.headModel, "\n");
  out.Separator(" \n");
  out.Separator(" ");
  out.Int(h.DetectorFormatX);
  out.Separator(" ");
  out.Int(h.DetectorFormatZ);
  out.Separator(" ");
  out.Text(texts.filename, "\n");
  out.Separator(" \n");
}

// Revisions 3 and 4 kept the head model as a number; earlier ones had none,
// nor a detector format.
void ReadHeadAndFilename(RecordReader& in, GundleHeader& h, ChannelTexts& texts, std::uint32_t v) {
  in.Separator(" ");
  if (HasRevision(v, 5)) {
    in.Text(texts.headModel, "\n", TGundleImage::kTextLength);
    in.Separator(" \n");
    in.Separator(" ");
  } else if (HasRevision(v, 3)) {
    std::uint32_t model = 0;
    in.UInt(model);
    in.Separator(" ");
    texts.headModel = fmt::format("{}", model);
  }
  if (HasRevision(v, 3)) {
    in.Int(h.DetectorFormatX);
    in.Separator(" ");
    in.Int(h.DetectorFormatZ);
    in.Separator(" ");
  } else {
    texts.headModel = kUnknownHeadModel;
    h.DetectorFormatX = kOldDetectorWidth;
    h.DetectorFormatZ = kOldDetectorHeight;
  }
  in.Text(texts.filename, "\n", TGundleImage::kTextLength);
  in.Separator(" \n");
}

// What a channel holds besides its calibration and data set.
struct ChannelFields {
  GundleHeader header;
  ChannelTexts texts;
  TUserText userText;
  ShutterSettings shutter;
  QuillbaySettings quillbay;
};

bool ReadChannelFields(RecordReader& in, std::uint32_t v, ChannelFields& f) {
  MapTimesAndBytes(in, f.header);
  MapRevisedFields(in, f.header, v);
  ReadHeadAndFilename(in, f.header, f.texts, v);
  if (!in.ok() || !ReadUserTextRecord(in, f.userText)) return false;
  in.Separator("\n");
  if (HasRevision(v, 4)) {
    if (!in.ok() || !ReadShutterRecord(in, f.shutter)) return false;
    in.Separator("\n");
  }
  if (HasQuillbayRecord(v)) {
    if (!in.ok() || !ReadQuillbayRecord(in, f.quillbay)) return false;
    in.Separator("\n");
  }
  return in.ok();
}

std::unique_ptr<TGundleImage> BuildChannel(const ChannelFields& f, const CalibFields& calib,
                                           const DataSetGeometry& geometry,
                                           const DataSetReadOptions& options) {
  std::unique_ptr<TGundleImage> image = BuildDataSet<TGundleImage>(geometry, options);
  ApplyCalibFields(calib, *image);
  image->Header = f.header;
  image->SetHeadModel(f.texts.headModel);
  image->SetFilename(f.texts.filename);
  image->UserText = f.userText;
  image->Shutter = f.shutter;
  image->Quillbay = f.quillbay;
  return image;
}

}  // namespace

void WriteChannelRecord(RecordWriter& out, const TGundleImage& image) {
  out.UInt(kChannelRecordVersion);
  out.Separator(" ");
  MapTimesAndBytes(out, image.Header);
  MapRevisedFields(out, image.Header, kChannelRecordVersion);
  WriteHeadAndFilename(out, image.Header, {image.HeadModel(), image.Filename()});
  WriteUserTextRecord(out, image.UserText);
  out.Separator("\n");
  WriteShutterRecord(out, image.Shutter);
  out.Separator("\n");
  WriteQuillbayRecord(out, image.Quillbay);
  out.Separator("\n");
  WriteCalibRecord(out, image);
}

std::unique_ptr<TGundleImage> ReadChannelRecord(RecordReader& in,
                                                const DataSetReadOptions& options) {
  std::uint32_t version = 0;
  in.UInt(version);
  if (!in.ok()) return nullptr;
  if ((version & 0xFFFF) > kNewestRevision) {
    auto newer = std::make_unique<TGundleImage>();
    newer->Header.Active = 1;
    return newer;
  }
  in.Separator(" ");
  ChannelFields fields;
  CalibFields calib;
  DataSetGeometry geometry;
  if (!ReadChannelFields(in, version, fields) || !ReadCalibFields(in, calib) ||
      !ReadDataSetGeometry(in, options, geometry)) {
    return nullptr;
  }
  std::unique_ptr<TGundleImage> image = BuildChannel(fields, calib, geometry, options);
  if (!ReadDataSetBody(in, options, *image)) return nullptr;
  return image;
}

}  // namespace tarvo
