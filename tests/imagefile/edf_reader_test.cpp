/*
 * Writes a small data set as EDF text, reads it back and compares the two, then feeds the reader
 * damaged copies of that text. Saved() builds the data set, Written() turns it into one file held
 * in a string, and Read() passes that string and its length to ReadEdf. Changed() and Nth() edit
 * or cut the good text, so the keys and spacing they look for have to match what the writer
 * prints. The last test goes through the disk instead.
 */
#include "imagefile/edf_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "imagefile/edf_writer.h"
#include "support/scratch_dir.h"

namespace tarvo {
namespace {

std::vector<float> Ramp(std::size_t count, float first) {
  std::vector<float> values(count);
  std::iota(values.begin(), values.end(), first);
  return values;
}

// Two frames of two tracks, with records that differ from a new data set's.
std::unique_ptr<TGundleImage> Saved() {
  // An area is left, top, right, bottom, vertical bin, horizontal bin. The first has 6 / 2 = 3
  // columns and one binned row; the second has 6 / 3 = 2 columns and five rows. Their blocks are
  // thus 12 and 40 bytes, the sizes that the damaged-file cases search for.
  const std::vector<SubImage> tracks = {{1, 3, 6, 2, 2, 2}, {1, 9, 6, 5, 1, 3}};
  auto image = std::make_unique<TGundleImage>(ImageFormat{1, 10, 6, 1}, tracks, 2, false, true);
  image->SetFrame(Ramp(13, 0.5f), 1);  // 3 + 2 x 5 pixels
  image->SetFrame(Ramp(13, -7.25f), 2);
  image->SetImageTime(1, 11);
  image->SetImageTime(2, 22);
  image->Header.AcqTime = 1700000000;
  image->Header.Temperature = -60.0f;
  image->Header.ExposureTime = 0.125f;
  image->Header.KineticCycleTime = 1.5f;
  image->Header.NoIntegrations = 7;
  image->Header.TriggerSource = 6;
  image->Header.Serial = 4242;
  image->Header.PreAmpGain = 2.5f;
  image->SetHeadModel("DV420-OE");
  image->SetFilename("Acquisition");
  image->UserText = TUserText::FromComment("calibration lamp");
  image->SetXType(2, "");
  image->SetXUnit(3);
  image->SetXCal({400.0, 0.25, 0.0, 1e-6});
  image->SetYType(17, "");
  image->SetZType(5, "");
  image->SetZUnit(1);
  image->SetZCal({0.0f, 2.0f, 0.0f, 0.0f});
  image->RayleighWaveLength = 532.0f;
  image->PixelLength = 26.0f;
  image->Shutter.SetType(1);
  image->Shutter.SetMode(2);
  image->Shutter.SetOpeningTime(0.03f);
  image->Quillbay.IsActive = 1;
  image->Quillbay.Wave = 612.5f;
  image->Quillbay.SetGratBlaze("500nm");
  image->Quillbay.SetFilterString("OD2");
  image->Quillbay.Port3State = 1;
  return image;
}

// No clock is passed, unlike in the writer's tests, so the Date and Time lines vary between runs
// and nothing here compares them.
std::string Written(const TGundleImage& image) {
  std::ostringstream out;
  WriteEdfFile(out, image);
  return out.str();
}

EdfReadResult Read(const std::string& file, std::unique_ptr<TGundleImage>& result) {
  std::istringstream in(file);
  return ReadEdf(in, file.size(), result);
}

TEST(EdfReaderTest, ReadsBackWhatWasWritten) {
  const auto saved = Saved();
  std::unique_ptr<TGundleImage> read;
  // ASSERT leaves the test on a failed read, when the pointer would still be null for the lines
  // below.
  ASSERT_EQ(Read(Written(*saved), read), EdfReadResult::kRead);

  EXPECT_TRUE(read->SameLayout(*saved));
  for (std::int32_t n = 1; n <= 2; ++n) {
    const auto got = read->GetFrame(n);
    const auto want = saved->GetFrame(n);
    EXPECT_EQ(std::vector<float>(got.begin(), got.end()),
              std::vector<float>(want.begin(), want.end()));
    read->ReleaseFrame(n);
    saved->ReleaseFrame(n);
  }
  EXPECT_EQ(read->GetImageTime(1), 11u);
  EXPECT_EQ(read->GetImageTime(2), 22u);

  const GundleHeader& h = read->Header;
  EXPECT_EQ(h.AcqTime, 1700000000);
  EXPECT_FLOAT_EQ(h.Temperature, -60.0f);
  EXPECT_FLOAT_EQ(h.ExposureTime, 0.125f);
  EXPECT_FLOAT_EQ(h.KineticCycleTime, 1.5f);
  EXPECT_EQ(h.NoIntegrations, 7);
  EXPECT_EQ(h.TriggerSource, 6);
  EXPECT_EQ(h.Serial, 4242);
  EXPECT_FLOAT_EQ(h.PreAmpGain, 2.5f);
  EXPECT_EQ(h.Mode, saved->Header.Mode);
  EXPECT_EQ(h.ReadPattern, saved->Header.ReadPattern);
  // Saved() leaves this at a new data set's value, and digits past the sixth decimal are lost in
  // the text.
  EXPECT_NEAR(h.VShiftSpeed, 1.6e-5f, 1e-6f);  // six decimals
  EXPECT_EQ(read->HeadModel(), "DV420-OE");
  EXPECT_EQ(read->Filename(), "Acquisition");
  // The header text carries the comment without its closing null, so the reader has to put it
  // back.
  EXPECT_EQ(read->UserText.Bytes(), std::string("calibration lamp") + '\0');

  EXPECT_EQ(read->XType, 2);
  EXPECT_EQ(read->XUnit, 3);
  EXPECT_EQ(read->XLabel, "Wavelength");
  EXPECT_EQ(read->YType, 17);
  EXPECT_EQ(read->ZType, 5);
  EXPECT_EQ(read->ZUnit, 1);
  EXPECT_EQ(read->YUnit, 0);
  EXPECT_DOUBLE_EQ(read->XCal[0], 400.0);
  EXPECT_DOUBLE_EQ(read->XCal[1], 0.25);
  EXPECT_NEAR(read->XCal[3], 1e-6, 1e-6);
  EXPECT_FLOAT_EQ(read->ZCal[1], 2.0f);
  EXPECT_FLOAT_EQ(read->RayleighWaveLength, 532.0f);
  EXPECT_FLOAT_EQ(read->PixelLength, 26.0f);

  EXPECT_EQ(read->Shutter.Type(), 1);
  EXPECT_EQ(read->Shutter.Mode(), 2);
  EXPECT_FLOAT_EQ(read->Shutter.OpeningTime(), 0.03f);
  EXPECT_EQ(read->Quillbay.IsActive, 1);
  EXPECT_FLOAT_EQ(read->Quillbay.Wave, 612.5f);
  EXPECT_EQ(read->Quillbay.GratBlaze(), "500nm");
  EXPECT_EQ(read->Quillbay.FilterString(), "OD2");
  EXPECT_EQ(read->Quillbay.Port3State, 1);
}

TEST(EdfReaderTest, AFilePerFrameFileReadsAsOneFrame) {
  const auto saved = Saved();
  std::ostringstream out;
  WriteEdfFrameFile(out, *saved, 2);
  std::unique_ptr<TGundleImage> read;
  ASSERT_EQ(Read(out.str(), read), EdfReadResult::kRead);
  // The file was written from frame 2 but says NumberImages is 1, so the frame is number 1 once
  // read and keeps its own time, 22.
  EXPECT_EQ(read->GetNumberImages(), 1);
  EXPECT_EQ(read->GetImageTime(1), 22u);
  const auto pixels = read->GetFrame(1);
  EXPECT_EQ(std::vector<float>(pixels.begin(), pixels.end()), Ramp(13, -7.25f));
  read->ReleaseFrame(1);
}

// Replaces the first occurrence of `from` in the file.
std::string Changed(std::string file, const std::string& from, const std::string& to) {
  // A text that is not found fails the test by name and leaves the file as it was. EXPECT is used
  // because gtest's ASSERT macros need a function that returns void.
  const std::size_t at = file.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) file.replace(at, from.size(), to);
  return file;
}

// The start of the n-th (from 1) occurrence of `text`.
std::size_t Nth(const std::string& file, const std::string& text, int n) {
  // npos + 1 wraps to 0, so the first search starts at the beginning; later ones start one
  // character past the last hit.
  std::size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) at = file.find(text, at + 1);
  return at;
}

TEST(EdfReaderTest, CutOrGarbageFilesFailWithoutAllocatingWhatTheHeaderClaims) {
  const std::string good = Written(*Saved());
  const std::string secondSize = "Size                      = 40 ;";  // frame 1, track 2
  struct Case {
    const char* name;
    std::string file;
    EdfReadResult expected;
  };
  // Bad layout keys give kBadImageKeys, and a block whose Size or data do not fit gives kBadBlock.
  // In the wide case 200000 / 2 columns of one row at 4 bytes make 400000, so the keys agree with
  // each other and it is the file's length that gives them away. The 10-byte cut takes the closing
  // line feed and nine bytes of data. Two frames of two tracks make four blocks, so cutting at the
  // fourth header drops the last one.
  const Case cases[] = {
      {"empty", "", EdfReadResult::kBadImageKeys},
      {"not EDF", std::string(5000, '\x7f'), EdfReadResult::kBadImageKeys},
      {"header cut", good.substr(0, 700), EdfReadResult::kBadImageKeys},
      {"no image format", Changed(good, "ImageFormat ", "ImageFormed "),
       EdfReadResult::kBadImageKeys},
      {"no frames", Changed(good, "NumberImages              = 2 ;", "NumberImages = 0 ;"),
       EdfReadResult::kBadImageKeys},
      {"a billion frames",
       Changed(good, "NumberImages              = 2 ;", "NumberImages = 1000000000 ;"),
       EdfReadResult::kBadImageKeys},
      {"a billion sub-images",
       Changed(good, "NumberSubImages           = 2 ;", "NumberSubImages = 1000000000 ;"),
       EdfReadResult::kBadImageKeys},
      {"a sub-image of more columns than the file holds",
       Changed(
           Changed(good, "SubImageFormat            = 1 3 6 2;", "SubImageFormat = 1 3 200000 2;"),
           "Size                      = 12 ;", "Size = 400000 ;"),
       EdfReadResult::kBadBlock},
      {"zero binning", Changed(good, "VerticalBinning           = 2 ;", "VerticalBinning = 0 ;"),
       EdfReadResult::kBadImageKeys},
      {"no Size", Changed(good, secondSize, "Sighs = 24 ;"), EdfReadResult::kBadBlock},
      {"Size of another sub-image", Changed(good, secondSize, "Size = 12 ;"),
       EdfReadResult::kBadBlock},
      {"last block's data cut", good.substr(0, good.size() - 10), EdfReadResult::kBadBlock},
      {"last block missing", good.substr(0, Nth(good, "{\n", 4)), EdfReadResult::kBadBlock},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TGundleImage> read;
    EXPECT_EQ(Read(c.file, read), c.expected) << c.name;
    // A failed read leaves the caller's pointer null rather than handing over a partly filled data
    // set.
    EXPECT_EQ(read, nullptr) << c.name;
  }
}

TEST(EdfReaderTest, FileThatCannotBeOpenedIsReported) {
  std::unique_ptr<TGundleImage> read;
  const test::ScratchDir dir;
  EXPECT_EQ(ReadEdfFile(read, dir.File("no-such-dir/x.edf")), EdfReadResult::kCannotOpen);

  const auto path = dir / "written.edf";
  {
    // Binary mode keeps the line feeds and float bytes as they are on Windows too. The scope
    // closes the stream, so the whole file is written before it is opened for reading.
    std::ofstream file(path, std::ios::binary);
    const std::string text = Written(*Saved());
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  EXPECT_EQ(ReadEdfFile(read, path.string()), EdfReadResult::kRead);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetNumberImages(), 2);
}

}  // namespace
}  // namespace tarvo
