// SaveAsEDF and SaveAsTiff on a simulated camera looking at the ramp scene:
// an image, a spectrum, several tracks and a series are saved in every form
// and opened by independent readers (fabio for EDF, tifffile for TIFF, run by
// check_edf_tiff.py), which find the ramp's pixels; ReadEdfFile reads a saved
// series back; and the answers when there is nothing to save, an argument is
// wrong or the disk is full.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "api/acquisition_fixture.h"
#include "imagefile/edf_reader.h"

namespace tarvo::test {
namespace {

namespace fs = std::filesystem;

// What was acquired, as the user set it up: the read-out areas, each frame's
// exposures (from 1), and whether it was read out as an image.
struct Acquired {
  std::vector<RampArea> areas;
  std::vector<std::pair<int, int>> exposures;
  bool image = false;
};

// The palette file of the palette pages: three colours, then grey.
constexpr const char* kPaletteText = "255 0 0\n0 255 0\n0 0 255\n";

class SavedEdfAndTiff : public AcquiringCamera {
 protected:
  void SetUp() override {
    AcquiringCamera::SetUp();
    dir_ = fs::temp_directory_path() /
           ("tarvo_save_edf_tiff_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "colours.pal") << kPaletteText;
  }
  void TearDown() override {
    fs::remove_all(dir_);
    AcquiringCamera::TearDown();
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  void Acquire(const std::function<void()>& configure) {
    configure();
    ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  }

  // Saves the acquisition as EDF in both modes and as TIFF of the three types
  // (frame `tiffFrame`), and has the readers check every file.
  void SaveAndCheck(const Acquired& acquired, std::int32_t tiffFrame) {
    ASSERT_EQ(SaveAsEDF(PathOf("all.edf").c_str(), 0), ST_SUCCESS);
    ASSERT_EQ(SaveAsEDF(PathOf("run.edf").c_str(), 1), ST_SUCCESS);
    const std::string palette = PathOf("colours.pal");
    for (int type = 0; type < 3; ++type) {
      const std::string path = PathOf("page" + std::to_string(type) + ".tif");
      ASSERT_EQ(SaveAsTiff(path.c_str(), palette.c_str(), tiffFrame, type), ST_SUCCESS) << type;
    }
    WriteManifest(acquired, tiffFrame);
    const std::string command = std::string("PATH=$(getconf PATH) python3 ") + TARVO_TESTS_DIR +
                                "/api/check_edf_tiff.py " + PathOf("manifest.json");
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Tells the checker what was acquired and where each file is.
  void WriteManifest(const Acquired& acquired, std::int32_t tiffFrame) const {
    std::ostringstream json;
    json << "{\"dir\": \"" << dir_.generic_string() << "\", \"areas\": [";
    for (std::size_t a = 0; a < acquired.areas.size(); ++a) {
      const RampArea& r = acquired.areas[a];
      json << (a ? ", " : "") << "[" << r.left << ", " << r.right << ", " << r.bottom << ", "
           << r.top << ", " << r.hbin << ", " << r.vbin << "]";
    }
    json << "], \"exposures\": [";
    for (std::size_t f = 0; f < acquired.exposures.size(); ++f) {
      json << (f ? ", " : "") << "[" << acquired.exposures[f].first << ", "
           << acquired.exposures[f].second << "]";
    }
    json << "], \"image\": " << (acquired.image ? "true" : "false") << ", \"detector\": [" << kWidth
         << ", " << kHeight << "], \"tiff_frame\": " << tiffFrame
         << ", \"palette\": [[255, 0, 0], [0, 255, 0], [0, 0, 255]]}\n";
    std::ofstream(dir_ / "manifest.json") << json.str();
  }

  fs::path dir_;
};

TEST_F(SavedEdfAndTiff, ImageOpensInOtherReadersWithTheRampsPixels) {
  // 100 x 30 binned pixels.
  const RampArea window{101, 300, 21, 80, 2, 2};
  Acquire([&] {
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    UseImage(window);
  });
  SaveAndCheck({{window}, {{1, 1}}, true}, 1);
}

TEST_F(SavedEdfAndTiff, SpectrumOpensInOtherReadersWithTheRampsPixels) {
  Acquire([] {
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  });
  SaveAndCheck({{RampArea{1, kWidth, 1, kHeight, 1, kHeight}}, {{1, 1}}, false}, 1);
}

TEST_F(SavedEdfAndTiff, TracksOpenInOtherReadersWithTheRampsPixels) {
  Acquire([] {
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(1), ST_SUCCESS);
    int32_t bottom = 0;
    int32_t gap = 0;
    ASSERT_EQ(SetMultiTrack(3, 10, 0, &bottom, &gap), ST_SUCCESS);
    ASSERT_EQ(SetMultiTrackHBin(2), ST_SUCCESS);
  });
  // Three tracks of 10 rows from row 38, 75 rows apart.
  const std::vector<RampArea> tracks = {RampArea{1, kWidth, 38, 47, 2, 10},
                                        RampArea{1, kWidth, 123, 132, 2, 10},
                                        RampArea{1, kWidth, 208, 217, 2, 10}};
  SaveAndCheck({tracks, {{1, 1}}, false}, 1);
}

TEST_F(SavedEdfAndTiff, SeriesOpensInOtherReadersFrameByFrame) {
  const RampArea window{1, 64, 1, 32, 2, 2};
  Acquire([&] {
    UseImage(window);
    ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
    ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
  });
  SaveAndCheck({{window}, {{1, 1}, {2, 2}, {3, 3}}, true}, 2);
}

TEST_F(SavedEdfAndTiff, ReadEdfFileReadsASavedSeriesBack) {
  const RampArea window{11, 40, 5, 24, 3, 2};
  Acquire([&] {
    UseImage(window);
    ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
    ASSERT_EQ(SetNumberKinetics(2), ST_SUCCESS);
    ASSERT_EQ(SetExposureTime(0.02f), ST_SUCCESS);
  });
  const std::string path = PathOf("series.edf");
  ASSERT_EQ(SaveAsEDF(path.c_str(), 0), ST_SUCCESS);

  std::unique_ptr<TGundleImage> read;
  ASSERT_EQ(ReadEdfFile(read, path), EdfReadResult::kRead);
  ASSERT_EQ(read->GetNumberImages(), 2);
  ASSERT_EQ(read->GetNumberSubImages(), 1);
  EXPECT_EQ(read->GetSubImage(1), (SubImage{11, 24, 40, 5, 2, 3}));
  EXPECT_EQ(read->GetImageFormat(), (ImageFormat{1, kHeight, kWidth, 1}));
  EXPECT_EQ(read->Header.Mode, 3);
  EXPECT_EQ(read->Header.ReadPattern, 4);
  EXPECT_NEAR(read->Header.ExposureTime, 0.02f, 1e-6f);
  EXPECT_EQ(read->Filename(), "Acquisition");
  for (std::int32_t frame = 1; frame <= 2; ++frame) {
    const std::vector<std::int64_t> expected = RampImage({window}, frame, frame);
    const auto pixels = read->GetFrame(frame);
    ASSERT_EQ(pixels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(pixels[i], static_cast<float>(expected[i])) << "frame " << frame << " pixel " << i;
    }
    read->ReleaseFrame(frame);
  }
}

TEST_F(SavedEdfAndTiff, NothingIsSavedBeforeAnAcquisitionWasPrepared) {
  EXPECT_EQ(SaveAsEDF(PathOf("none.edf").c_str(), 0), ST_NOT_INITIALIZED);
  EXPECT_EQ(SaveAsTiff(PathOf("none.tif").c_str(), nullptr, 1, 0), ST_NOT_INITIALIZED);
  EXPECT_FALSE(fs::exists(dir_ / "none.edf"));
  EXPECT_FALSE(fs::exists(dir_ / "none.tif"));
}

TEST_F(SavedEdfAndTiff, WrongArgumentsAreAnsweredByPositionAndWriteNothing) {
  Acquire([] {
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    UseImage(RampArea{1, 16, 1, 8});
  });
  const std::string edf = PathOf("wrong.edf");
  const std::string tif = PathOf("wrong.tif");
  const std::string palette = PathOf("colours.pal");
  const std::string noPalette = PathOf("missing.pal");
  EXPECT_EQ(SaveAsEDF(edf.c_str(), 2), ST_ARG2_INVALID);
  EXPECT_EQ(SaveAsEDF(edf.c_str(), -1), ST_ARG2_INVALID);
  EXPECT_EQ(SaveAsEDF(nullptr, 0), ST_ARG1_INVALID);
  EXPECT_EQ(SaveAsEDF(nullptr, 1), ST_ARG1_INVALID);
  EXPECT_EQ(SaveAsTiff(tif.c_str(), palette.c_str(), 0, 0), ST_ARG3_INVALID);
  EXPECT_EQ(SaveAsTiff(tif.c_str(), palette.c_str(), 2, 0), ST_ARG3_INVALID);  // one frame
  EXPECT_EQ(SaveAsTiff(tif.c_str(), palette.c_str(), 1, 3), ST_ARG4_INVALID);
  EXPECT_EQ(SaveAsTiff(tif.c_str(), noPalette.c_str(), 1, 2), ST_ARG2_INVALID);
  EXPECT_EQ(SaveAsTiff(tif.c_str(), nullptr, 1, 2), ST_ARG2_INVALID);
  EXPECT_EQ(SaveAsTiff(nullptr, palette.c_str(), 1, 0), ST_ARG1_INVALID);
  EXPECT_EQ(SaveAsTiff(PathOf("no/such/dir/x.tif").c_str(), nullptr, 1, 0), ST_ARG1_INVALID);
  EXPECT_FALSE(fs::exists(edf));
  EXPECT_FALSE(fs::exists(PathOf("wrong_0001.edf")));
  EXPECT_FALSE(fs::exists(tif));
  // Grey pages need no palette file.
  EXPECT_EQ(SaveAsTiff(tif.c_str(), noPalette.c_str(), 1, 1), ST_SUCCESS);
}

TEST_F(SavedEdfAndTiff, AFullDiskIsReportedAndTheAcquisitionCanStillBeSavedElsewhere) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  Acquire([] {
    ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
    UseImage(RampArea{1, 16, 1, 8});
  });
  EXPECT_EQ(SaveAsEDF("/dev/full", 0), ST_ARG1_INVALID);
  EXPECT_EQ(SaveAsTiff("/dev/full", nullptr, 1, 1), ST_ARG1_INVALID);
  EXPECT_EQ(SaveAsEDF(PathOf("elsewhere.edf").c_str(), 0), ST_SUCCESS);
  EXPECT_EQ(SaveAsTiff(PathOf("elsewhere.tif").c_str(), nullptr, 1, 1), ST_SUCCESS);
  EXPECT_GT(fs::file_size(dir_ / "elsewhere.edf"), 1024u + 16u * 8u * 4u);
}

TEST_F(SavedEdfAndTiff, FilePerFrameStopsAtTheFirstFileThatCannotBeWritten) {
  Acquire([] {
    UseImage(RampArea{1, 16, 1, 8});
    ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
    ASSERT_EQ(SetNumberKinetics(3), ST_SUCCESS);
  });
  fs::create_directories(dir_ / "run_0002.edf");  // frame 2's file cannot be opened
  EXPECT_EQ(SaveAsEDF(PathOf("run.edf").c_str(), 1), ST_ARG1_INVALID);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "run_0001.edf"));
  EXPECT_FALSE(fs::exists(dir_ / "run_0003.edf"));
}

TEST_F(SavedEdfAndTiff, TiffEndsAFinishedAcquisitionFirst) {
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  UseImage(RampArea{1, 16, 1, 8});
  ASSERT_EQ(StartAcquisition(), ST_SUCCESS);
  std::int32_t status = ST_ACQUIRING;
  // The camera stays in its acquiring state until someone asks; SaveAsTiff
  // asks itself, while SaveAsEDF answers that the camera is acquiring.
  for (int i = 0; i < 20000 && SaveAsTiff(PathOf("end.tif").c_str(), nullptr, 1, 0) == ST_ACQUIRING;
       ++i) {
    EXPECT_EQ(SaveAsEDF(PathOf("end.edf").c_str(), 0), ST_ACQUIRING);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(fs::exists(dir_ / "end.tif"));
  ASSERT_EQ(GetStatus(&status), ST_SUCCESS);
  EXPECT_EQ(status, static_cast<std::int32_t>(ST_IDLE));
}

}  // namespace
}  // namespace tarvo::test
