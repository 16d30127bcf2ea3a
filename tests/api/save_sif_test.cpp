// Saving acquisitions of the simulated camera as multi-channel image files:
// the ramp's pixels where the format puts them, the header from the camera,
// the comments, and the saves that must not succeed.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/acquisition_fixture.h"
#include "imagefile/frame_lease.h"
#include "imagefile/multi_channel_file_io.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo::test {
namespace {

using namespace std::string_literals;

// Ends in a space because the first slot's mark follows directly: "1\n" when slot 1 is filled,
// "0\n" when it is empty.
const std::string kTitle = "Tarvo Technology Multi-Channel File\n65538 ";
// With slot 1 filled, these eight bytes are the last of the file, so the tests find the pixels by
// counting back from the end.
const std::string kFourEmptySlots = "0\n0\n0\n0\n";

// Any file left by an earlier run is removed first, so a file found after a save was written by
// that save, and a missing one proves that nothing was written. All tests share the directory and
// keep apart by file name.
std::filesystem::path FreshPath(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tarvo_sif";
  std::filesystem::create_directories(dir);
  std::filesystem::remove(dir / name);
  return dir / name;
}

// Binary mode keeps the pixel bytes and line ends as they are on disk. A file that cannot be
// opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// `count` little-endian floats that end `at` bytes before the end of `bytes`.
std::vector<float> FloatsBefore(const std::string& bytes, std::size_t at, std::size_t count) {
  std::vector<float> values;
  // The subtraction is unsigned, so `bytes` must hold at least `at` + 4 * `count` bytes. For the
  // 1024-pixel scan, `at` is 8 and the floats start 4104 bytes before the end.
  const std::size_t first = bytes.size() - at - 4 * count;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4; ++b) {
      // Assembling the value by shifts makes the result independent of the host's byte order, and
      // the cast to uint8_t keeps a byte of 0x80 or more from being sign-extended. The bytes 00 00
      // 80 3F give 0x3F800000, which is 1.0f.
      bits |= std::uint32_t{static_cast<std::uint8_t>(bytes[first + 4 * i + b])} << (8 * b);
    }
    values.push_back(std::bit_cast<float>(bits));
  }
  return values;
}

// The channel record of slot 1 of a whole file.
std::unique_ptr<TGundleImage> ReadSlotOne(const std::string& file) {
  // A different title or an empty slot 1 answers null, so callers must check before they use the
  // image. A file shorter than `head` simply compares unequal.
  const std::string head = kTitle + "1\n";
  if (file.compare(0, head.size(), head) != 0) return nullptr;
  RecordReader reader(std::string_view(file).substr(head.size()));
  return ReadChannelRecord(reader);
}

class SaveSif : public AcquiringCamera {};

// The whole sensor with all its rows in one bin: one row of kWidth pixels.
const RampArea kFvb{1, kWidth, 1, kHeight, 1, kHeight};

TEST_F(SaveSif, FullVerticalBinningScanIsSavedInSlotOneWithTheRampsPixels) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const std::filesystem::path path = FreshPath("fvb.sif");
  ASSERT_EQ(SaveAsSif(path.string().c_str()), ST_SUCCESS);

  const std::string file = FileText(path);
  // The 8 counts the characters of "1\n65552 ", the filled-slot mark and the start of its record.
  EXPECT_EQ(file.substr(0, kTitle.size() + 8), kTitle + "1\n65552 ");
  // 4096 is 1024 pixels of 4 bytes. This must stop the test on a short file, since the offsets
  // below are subtracted from the size.
  ASSERT_GT(file.size(), 4096 + kFourEmptySlots.size());
  EXPECT_EQ(file.substr(file.size() - kFourEmptySlots.size()), kFourEmptySlots);
  // The data-set record: the sensor as format, one frame, one sub-image of
  // 1024 pixels binned over all 256 rows, its time stamp 0.
  const std::string dataSet = "65538 1 256 1024 1 1 1 1024 1024\n65538 1 256 1024 1 256 1 0\n0\n";
  const std::size_t pixelsEnd = file.size() - kFourEmptySlots.size();
  // Working back from the end: the empty slots, then the pixels, then this text with nothing
  // between, so a single extra or missing byte in the pixels shifts the comparison and fails it.
  EXPECT_EQ(file.substr(pixelsEnd - 4096 - dataSet.size(), dataSet.size()), dataSet);
  const std::vector<float> pixels = FloatsBefore(file, kFourEmptySlots.size(), 1024);
  const std::vector<std::int64_t> ramp = RampImage({kFvb}, 1, 1);
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    ASSERT_EQ(pixels[i], static_cast<float>(ramp[i])) << "pixel " << i;
  }
}

TEST_F(SaveSif, HeaderCarriesTheCamerasSettings) {
  ASSERT_EQ(SetAcquisitionMode(2), ST_SUCCESS);
  ASSERT_EQ(SetNumberAccumulations(3), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.02f), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const std::filesystem::path path = FreshPath("header.sif");
  ASSERT_EQ(SaveAsCommentedSif(path.string().c_str(), "abc"), ST_SUCCESS);

  std::unique_ptr<TGundleImage> saved = ReadSlotOne(FileText(path));
  ASSERT_NE(saved, nullptr);
  float exposure = 0;
  float accumulate = 0;
  float kinetic = 0;
  // The expected times come from the camera's own answer, not from the 0.02 requested above.
  ASSERT_EQ(GetAcquisitionTimings(&exposure, &accumulate, &kinetic), ST_SUCCESS);
  int32_t serial = 0;
  ASSERT_EQ(GetCameraSerialNumber(&serial), ST_SUCCESS);
  float pixelWidth = 0;
  float pixelHeight = 0;
  ASSERT_EQ(GetPixelSize(&pixelWidth, &pixelHeight), ST_SUCCESS);
  const GundleHeader& h = saved->Header;
  EXPECT_EQ(h.Mode, 2);
  EXPECT_EQ(h.NoIntegrations, 3);
  EXPECT_FLOAT_EQ(h.ExposureTime, exposure);
  EXPECT_FLOAT_EQ(h.IntegrationCycleTime, accumulate);
  EXPECT_EQ(h.Serial, serial);
  EXPECT_FLOAT_EQ(saved->PixelLength, pixelWidth);
  EXPECT_FLOAT_EQ(saved->PixelHeight, pixelHeight);
  // The cooler is off, so there is no temperature reading.
  EXPECT_FLOAT_EQ(h.Temperature, -999.0f);
  EXPECT_EQ(saved->Filename(), "Acquisition");
  // The s suffix keeps the terminating zero in the expected text: the comment is stored as four
  // bytes.
  EXPECT_EQ(saved->UserText.Bytes(), "abc\0"s);
  // Three exposures summed.
  FrameReadLease frame(*saved, 1);
  // RampImage takes the first and last exposure to sum, here 1 to 3, matching the three
  // accumulations.
  const std::vector<std::int64_t> ramp = RampImage({kFvb}, 1, 3);
  ASSERT_EQ(frame.pixels().size(), ramp.size());
  EXPECT_EQ(frame.pixels()[100], static_cast<float>(ramp[100]));
}

TEST_F(SaveSif, CommentsGoWhereTheyWereGiven) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const std::filesystem::path path = FreshPath("comment.sif");

  ASSERT_EQ(SetSifComment("kept for SaveAsSif"), ST_SUCCESS);
  ASSERT_EQ(SaveAsSif(path.string().c_str()), ST_SUCCESS);
  // 19 is the 18 characters of the comment and its zero byte. Without the s suffix the search text
  // would end at that zero.
  EXPECT_NE(FileText(path).find("65538 19\nkept for SaveAsSif\0\n"s), std::string::npos);

  ASSERT_EQ(SetSifComment(""), ST_SUCCESS);
  ASSERT_EQ(SaveAsSif(path.string().c_str()), ST_SUCCESS);
  // An empty comment has length 0 and no zero byte, unlike a comment with text.
  EXPECT_NE(FileText(path).find(" \n65538 0\n\n65538  "), std::string::npos);

  // A null comment is saved just like an empty one.
  ASSERT_EQ(SaveAsCommentedSif(path.string().c_str(), nullptr), ST_SUCCESS);
  EXPECT_NE(FileText(path).find(" \n65538 0\n\n65538  "), std::string::npos);
}

TEST_F(SaveSif, KineticSeriesKeepsEveryFrameAndTheSeriesDroppingItsFirstFrameToo) {
  const RampArea window{1, 64, 1, 32, 2, 2};
  struct Case {
    int32_t mode;
    int32_t firstExposure;  // of frame 1
  };
  // Mode 9 drops exposure 1, so its three frames are exposures 2, 3 and 4, while mode 3 keeps 1, 2
  // and 3. Both must save three frames.
  for (Case c : {Case{3, 1}, Case{9, 2}}) {
    UseImage(window);
    ASSERT_EQ(SetAcquisitionMode(c.mode), ST_SUCCESS);
    ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
    ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
    const std::filesystem::path path = FreshPath("series.sif");
    ASSERT_EQ(SaveAsSif(path.string().c_str()), ST_SUCCESS) << "mode " << c.mode;

    std::unique_ptr<TGundleImage> saved = ReadSlotOne(FileText(path));
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetNumberImages(), 3) << "mode " << c.mode;
    for (int32_t f = 0; f < 3; ++f) {
      const std::vector<std::int64_t> ramp =
          RampImage({window}, c.firstExposure + f, c.firstExposure + f);
      // Frames are numbered from 1 while `f` counts from 0.
      FrameReadLease frame(*saved, f + 1);
      ASSERT_EQ(frame.pixels().size(), ramp.size());
      // The binned window is 32 x 16 pixels, so index 37 lies past the first row, and the last
      // pixel shows that the frame is complete.
      EXPECT_EQ(frame.pixels()[37], static_cast<float>(ramp[37])) << "mode " << c.mode;
      EXPECT_EQ(frame.pixels().back(), static_cast<float>(ramp.back())) << "mode " << c.mode;
    }
  }
}

TEST_F(SaveSif, AcquisitionTypeThreeLeavesEverySlotEmpty) {
  ASSERT_EQ(SetAcquisitionType(3), ST_SUCCESS);
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  const std::filesystem::path path = FreshPath("type3.sif");
  ASSERT_EQ(SaveAsSif(path.string().c_str()), ST_SUCCESS);
  // With slot 1 empty too, the file is the title and five "0\n" marks, without any pixels.
  EXPECT_EQ(FileText(path), kTitle + "0\n" + kFourEmptySlots);
}

TEST_F(SaveSif, NothingIsSavedBeforeAnAcquisitionWasPrepared) {
  const std::filesystem::path path = FreshPath("early.sif");
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  // Setting the mode alone prepares no acquisition, so the answer is the same as after ShutDown.
  EXPECT_EQ(SaveAsSif(path.string().c_str()), ST_NOT_INITIALIZED);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveSif, AcquiringCameraSavesNothing) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  // The long exposure keeps the camera acquiring while the save is tried; AbortAcquisition then
  // ends it instead of waiting.
  ASSERT_EQ(SetExposureTime(1000.0f), ST_SUCCESS);
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  const std::filesystem::path path = FreshPath("running.sif");
  EXPECT_EQ(SaveAsSif(path.string().c_str()), ST_ACQUIRING);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(AbortAcquisition(), ST_SUCCESS);
}

TEST_F(SaveSif, FileThatCannotBeWrittenWholeIsAnErrorAndTheDataStay) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<int32_t>(ST_IDLE));
  EXPECT_EQ(SaveAsSif("/nonexistent-directory/run.sif"), ST_ARG1_INVALID);
  EXPECT_EQ(SaveAsSif(nullptr), ST_ARG1_INVALID);
  // /dev/full can be opened but refuses every write, so this reaches the failure after opening,
  // unlike the two calls above. Where the device is missing, only this step is skipped.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(SaveAsSif("/dev/full"), ST_ARG1_INVALID);  // a full disk
  }
  // No new acquisition is started, so the pixel below can only be right if the failed saves left
  // the data in place.
  const std::filesystem::path path = FreshPath("after.sif");
  ASSERT_EQ(SaveAsSif(path.string().c_str()), ST_SUCCESS);
  const std::vector<float> pixels = FloatsBefore(FileText(path), kFourEmptySlots.size(), 1024);
  EXPECT_EQ(pixels[5], static_cast<float>(RampImage({kFvb}, 1, 1)[5]));
}

TEST_F(SaveSif, CameraNotInitialisedSavesNothing) {
  ASSERT_EQ(ShutDown(), ST_SUCCESS);
  EXPECT_EQ(SaveAsSif("x.sif"), ST_NOT_INITIALIZED);
  EXPECT_EQ(SaveAsCommentedSif("x.sif", "c"), ST_NOT_INITIALIZED);
  // The comment can be set without an initialised camera, while both saves are refused.
  EXPECT_EQ(SetSifComment("any state"), ST_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists("x.sif"));
}

}  // namespace
}  // namespace tarvo::test
