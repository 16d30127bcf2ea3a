// The multi-channel image file: a small channel against bytes written out by
// hand from the format, read back by the record readers, and readers that
// refuse cut and garbage records without believing what they claim.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "imagefile/frame_lease.h"
#include "imagefile/gundle_image.h"
#include "imagefile/multi_channel_file.h"
#include "imagefile/multi_channel_file_io.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo {
namespace {

using namespace std::string_literals;

// Two frames of one sub-image: columns 1..3, rows 1..2 binned to one row.
// Every header field that has a place of its own in the record gets a value
// of its own, so that two fields written in each other's place show.
TGundleImage SmallChannel() {
  const std::vector<SubImage> areas = {{1, 2, 3, 1, 2, 1}};
  TGundleImage image({1, 2, 3, 1}, areas, 2, false, true);
  GundleHeader& h = image.Header;
  h.Type = 11;
  h.Active = 12;
  h.AcqTime = 1700000000;
  h.Temperature = -20.5f;
  h.Head = 1;
  h.StoreType = 2;
  h.TarvoDataType = 3;
  h.TriggerSource = 4;
  h.TriggerLevel = 0.25f;
  h.ExposureTime = 0.1f;
  h.Delay = 0.125f;
  h.IntegrationCycleTime = 1.5f;
  h.NoIntegrations = 5;
  h.Sync = 6;
  h.KineticCycleTime = 2.5f;
  h.PixelReadOutTime = 1.6e-5f;
  h.FastTrackHeight = 7;
  h.Gain = 8;
  h.GateDelay = 3.5f;
  h.GateWidth = 4.5f;
  h.GateStep = 5.5f;
  h.TrackHeight = 9;
  h.SpareInt1 = 10;
  h.ShutterDelay = 13;
  h.CenterRow = 14;
  h.RowOffset = 15;
  h.Operation = 4;
  h.FlipX = 16;
  h.FlipY = 17;
  h.Clock = 18;
  h.AClock = 19;
  h.MCP = 20;
  h.Prop = 21;
  h.IOC = 22;
  h.Freq = 1000.0f;
  h.VertClockAmp = 23;
  h.VShiftSpeed = 3.25e-6f;
  h.OutputAmp = 24;
  h.PreAmpGain = 2.0f;
  h.Serial = 12345;
  h.NumPulses = 25;
  h.SpareInt2 = 26;
  h.SpareInt3 = -27;
  image.SetHeadModel("DV420");
  image.SetFilename("Acquisition");
  image.UserText = TUserText::FromComment("hi");
  image.Shutter.SetType(1);
  image.Shutter.SetMode(2);
  image.Shutter.SetOpeningTime(0.02f);
  image.SetXCal({100.5, 0.25, 0.0, 0.0});
  image.RayleighWaveLength = 532.0f;
  image.PixelLength = 26.0f;
  image.PixelHeight = 13.0f;
  image.SetImageTime(2, 7);
  const float pixels[] = {1.0f, 2.5f, -3.0f, 65535.0f, 0.0f, 0.5f};
  image.SetFrame(std::span(pixels, 3), 1);
  image.SetFrame(std::span(pixels + 3, 3), 2);
  return image;
}

// SmallChannel's record, item by item as the format lists them.
const std::string kSmallChannelRecord =
    "65552 "s
    // Type, Active, StructureVersion, AcqTime, Temperature
    "11 12 1 1700000000 -20.5 "
    // Head, StoreType, TarvoDataType, Mode (3: two frames), TriggerSource
    "\x01 \x02 \x03 \x03 \x04 "
    // TriggerLevel, ExposureTime, Delay, IntegrationCycleTime, NoIntegrations
    "0.25 0.1 0.125 1.5 5 "
    // Sync, KineticCycleTime, PixelReadOutTime, NoPoints, FastTrackHeight, Gain
    "\x06 2.5 1.6e-05 3 7 8 "
    // GateDelay, GateWidth, GateStep, TrackHeight, SpareInt1
    "3.5 4.5 5.5 9 10 "
    // ReadPattern (0: full vertical binning), ShutterDelay
    "\x00 \x0d "s
    // CenterRow, RowOffset, Operation, FlipX, FlipY, Clock, AClock, MCP, Prop, IOC
    "14 15 4 16 17 18 19 20 21 22 "
    // Freq, VertClockAmp, VShiftSpeed, OutputAmp, PreAmpGain, Serial, NumPulses
    "1000 23 3.25e-06 24 2 12345 25 "
    // FrameTransferAcqMode, SpareFloat, SpareInt2, SpareInt3 (no blank after it)
    "1 -999 26 -27"
    // head model; detector format; file name
    " 5\nDV420 \n"
    " 3 2 11\nAcquisition \n"
    // user text: the comment and its zero byte
    "65538 3\nhi\x00\n"s
    // shutter: type, mode, custom background mode, custom mode, closing, opening
    "65538  \x01 \x02 \x02 \x00 0.01  0.02\n"s
    // spectrograph, all defaults
    "65536 0 0 500 0 0 1200 1200\n"
    "0 10 0 0 0 0 0  0 0 0 0 0 0 10 \n"
    // calibration: types and units, XCal, YCal, ZCal, Rayleigh, pixel size, labels
    "65539 \x01 \x00 \x01 \x00 \x01 \x00\n"s
    "100.5 0.25 0 0\n0 1 0 0\n0 1 0 0\n"
    "532\n26\n13\n"
    "12\nPixel number6\nCounts12\nPixel number"
    // data set: format, frames, sub-images, total and frame length
    "65538 1 2 3 1 2 1 6 3\n"
    // the sub-image and its offset
    "65538 1 2 3 1 2 1 0\n"
    // a time stamp per frame
    "0\n7\n"
    // pixels, little-endian: 1, 2.5, -3 and 65535, 0, 0.5
    "\x00\x00\x80\x3f\x00\x00\x20\x40\x00\x00\x40\xc0"s
    "\x00\xff\x7f\x47\x00\x00\x00\x00\x00\x00\x00\x3f"s;

std::string ChannelBytes(const TGundleImage& image) {
  std::ostringstream out;
  RecordWriter writer(out);
  WriteChannelRecord(writer, image);
  return out.str();
}

std::string FileBytes(const TGundleImage& image, std::int32_t acquisitionType) {
  std::ostringstream out;
  WriteMultiChannelFile(out, image, acquisitionType);
  return out.str();
}

TEST(MultiChannelFileTest, ChannelRecordIsWrittenAsTheFormatListsIt) {
  EXPECT_EQ(ChannelBytes(SmallChannel()), kSmallChannelRecord);
}

TEST(MultiChannelFileTest, ChannelGoesIntoTheSlotOfItsAcquisitionType) {
  const std::string title = "Tarvo Technology Multi-Channel File\n65538 ";
  const std::string channel = "1\n" + kSmallChannelRecord;
  struct Case {
    std::int32_t type;
    std::string slots;
  };
  const Case cases[] = {
      {0, channel + "0\n0\n0\n0\n"},       // data
      {2, "0\n" + channel + "0\n0\n0\n"},  // reference
      {1, "0\n0\n" + channel + "0\n0\n"},  // background
      {3, "0\n0\n0\n0\n0\n"},              // none
  };
  const TGundleImage image = SmallChannel();
  for (const Case& c : cases) {
    EXPECT_EQ(FileBytes(image, c.type), title + c.slots) << "acquisition type " << c.type;
  }
}

TEST(MultiChannelFileTest, ChannelRecordReadsBackAsWritten) {
  const TGundleImage written = SmallChannel();
  RecordReader reader(kSmallChannelRecord);
  std::unique_ptr<TGundleImage> read = ReadChannelRecord(reader);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_TRUE(read->SameLayout(written));
  EXPECT_EQ(read->GetImageTime(2), 7u);
  for (std::int32_t n = 1; n <= 2; ++n) {
    FrameReadLease got(*read, n);
    FrameReadLease want(written, n);
    EXPECT_TRUE(std::equal(got.pixels().begin(), got.pixels().end(), want.pixels().begin()));
  }
  const GundleHeader& h = read->Header;
  EXPECT_EQ(h.Type, 11u);
  EXPECT_EQ(h.AcqTime, 1700000000);
  EXPECT_FLOAT_EQ(h.Temperature, -20.5f);
  EXPECT_EQ(h.Sync, 6);
  EXPECT_EQ(h.ShutterDelay, 13);
  EXPECT_FLOAT_EQ(h.PixelReadOutTime, 1.6e-5f);
  EXPECT_FLOAT_EQ(h.VShiftSpeed, 3.25e-6f);
  EXPECT_EQ(h.Serial, 12345);
  EXPECT_EQ(h.SpareInt3, -27);
  EXPECT_EQ(h.DetectorFormatX, 3);
  EXPECT_EQ(read->HeadModel(), "DV420");
  EXPECT_EQ(read->Filename(), "Acquisition");
  EXPECT_EQ(read->UserText.Bytes(), "hi\0"s);
  EXPECT_EQ(read->Shutter.Type(), 1);
  EXPECT_FLOAT_EQ(read->Shutter.OpeningTime(), 0.02f);
  EXPECT_EQ(read->Quillbay.GratBlaze(), "1200");
  EXPECT_DOUBLE_EQ(read->XCal[0], 100.5);
  EXPECT_EQ(read->YLabel, "Counts");
  EXPECT_FLOAT_EQ(read->PixelHeight, 13.0f);
  // A record read back writes the same bytes again.
  EXPECT_EQ(ChannelBytes(*read), kSmallChannelRecord);
}

TEST(MultiChannelFileTest, SpooledOrHeaderOnlyDataSetKeepsItsPixelsOutOfMemory) {
  const std::string record = kSmallChannelRecord;
  const std::size_t pixelsAt = record.size() - 6 * 4;
  RecordReader spooledReader(record);
  std::unique_ptr<TGundleImage> spooled = ReadChannelRecord(spooledReader, {.spooled = true});
  ASSERT_NE(spooled, nullptr);
  EXPECT_TRUE(spooled->Spooled());
  EXPECT_EQ(spooled->HeaderLength(), pixelsAt);
  EXPECT_EQ(spooledReader.Remaining(), 0u);

  // Without pixels the record ends at the time stamps, and reads so.
  TGundleImage headerOnly = SmallChannel();
  headerOnly.SetHeaderOnly(true);
  const std::string bytes = ChannelBytes(headerOnly);
  EXPECT_EQ(bytes, record.substr(0, pixelsAt));
  RecordReader reader(bytes);
  std::unique_ptr<TGundleImage> read = ReadChannelRecord(reader, {.headerOnly = true});
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->HasStore());
}

TEST(MultiChannelFileTest, TextLongerThanItsFieldIsCutOnReading) {
  std::string record = kSmallChannelRecord;
  const std::string headModel = " 5\nDV420 \n";
  record.replace(record.find(headModel), headModel.size(),
                 " 300\n" + std::string(300, 'm') + " \n");
  RecordReader reader(record);
  std::unique_ptr<TGundleImage> read = ReadChannelRecord(reader);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->HeadModel(), std::string(255, 'm'));
  EXPECT_EQ(read->Filename(), "Acquisition");
}

TEST(MultiChannelFileTest, CutRecordIsRefusedAtEveryLength) {
  for (std::size_t length = 0; length < kSmallChannelRecord.size(); ++length) {
    RecordReader reader(std::string_view(kSmallChannelRecord).substr(0, length));
    EXPECT_EQ(ReadChannelRecord(reader), nullptr) << "cut at " << length;
    EXPECT_FALSE(reader.ok());
  }
}

TEST(MultiChannelFileTest, DamagedRecordNeverReadsPastItsBytes) {
  // Each byte in turn overwritten by digits and separators that a reader
  // might take as part of a count: whatever the reader makes of it, it reads
  // within the record (the sanitizer builds check that) and holds no more
  // pixels than the record has bytes for.
  for (std::size_t at = 0; at < kSmallChannelRecord.size(); ++at) {
    for (char replacement : {'9', ' ', '\n', '-'}) {
      std::string damaged = kSmallChannelRecord;
      damaged[at] = replacement;
      RecordReader reader(damaged);
      std::unique_ptr<TGundleImage> read = ReadChannelRecord(reader);
      if (read) {
        EXPECT_LE(std::size_t{read->GetTotalLength()} * 4, damaged.size()) << "at " << at;
      }
    }
  }
}

TEST(MultiChannelFileTest, DataSetClaimsThatTheBytesCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::string record;
    DataSetReadOptions options;
  };
  // Each would take gigabytes if the reader believed it.
  const Case cases[] = {
      {"a sub-image of 65535 x 65535 pixels",
       "65538 1 65535 65535 1 1 1 4294836225 4294836225\n65538 1 65535 65535 1 1 1 0\n0\n",
       {}},
      {"two billion sub-images", "65538 1 1 1 1 1 2000000000 0 0\n65538 1 1 1 1 1 1 0\n", {}},
      {"two billion frames",
       "65538 1 1 1 1 2000000000 1 2000000000 1\n65538 1 1 1 1 1 1 0\n0\n",
       {}},
      {"a spooled frame of no frames",
       "65538 1 65535 65535 1 0 1 0 4294836225\n65538 1 65535 65535 1 1 1 0\n",
       {.spooled = true}},
      {"lengths that its sub-images do not give",
       "65538 1 2 3 1 1 1 4 4\n65538 1 2 3 1 2 1 0\n0\n\x00\x00\x80\x3f"s,
       {}},
      {"an offset that its sub-images do not give",
       "65538 1 2 3 1 1 1 3 3\n65538 1 2 3 1 2 1 5\n0\n"s + std::string(12, '\0'),
       {}},
  };
  for (const Case& c : cases) {
    RecordReader reader(c.record);
    EXPECT_EQ(ReadDataSetRecord(reader, c.options), nullptr) << c.what;
  }
}

TEST(MultiChannelFileTest, OlderAndNewerRecordsReadByTheirVersion) {
  // A channel from a newer program: marked active, nothing more is read.
  RecordReader newer("65553 anything");
  std::unique_ptr<TGundleImage> channel = ReadChannelRecord(newer);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->Header.Active, 1u);

  // A shutter record with one time for closing and opening.
  ShutterSettings shutter;
  const std::string oneTimeRecord = "65537  \x01 \x02 \x03 \x04 0.5\n"s;
  RecordReader oneTime(oneTimeRecord);
  ASSERT_TRUE(ReadShutterRecord(oneTime, shutter));
  EXPECT_EQ(shutter.Mode(), 2);
  EXPECT_EQ(shutter.CustomMode(), 4);
  EXPECT_FLOAT_EQ(shutter.ClosingTime(), 0.5f);
  EXPECT_FLOAT_EQ(shutter.OpeningTime(), 0.5f);

  // A calibration record before the Rayleigh wavelength and the pixel size.
  const std::string calib =
      "65538 \x02 \x03 \x01 \x00 \x01 \x00\n1 2 0 0\n0 1 0 0\n0 1 0 0\n0\n0\n0\n"
      "65538 1 1 1 1 1 1 1 1\n65538 1 1 1 1 1 1 0\n0\n\x00\x00\x80\x3f"s;
  RecordReader old(calib);
  std::unique_ptr<TCalibImage> image = ReadCalibRecord(old);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->XType, 2);
  EXPECT_EQ(image->XUnit, 3);
  EXPECT_DOUBLE_EQ(image->XCal[1], 2.0);
  EXPECT_FLOAT_EQ(image->RayleighWaveLength, 0.0f);
  EXPECT_FLOAT_EQ(image->PixelLength, TCalibImage::DefaultPixelSize().Length);
}

}  // namespace
}  // namespace tarvo
