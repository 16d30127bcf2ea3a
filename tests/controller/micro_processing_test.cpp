// The controller's per-image processing over acquisition buffers filled by
// hand: which images it takes, where they go, and what it does at the end.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "controller/micro.h"
#include "controller/stub_device.h"
#include "imagefile/frame_lease.h"

namespace tarvo::test {
namespace {

using Floats = std::vector<float>;
using Words = std::vector<std::uint32_t>;

class StopCountingDevice final : public StubDevice {
 public:
  StopCountingDevice(CameraRecords& records, DeviceOwner& owner, int& stops)
      : StubDevice(records, owner), stops_(stops) {}
  TarvoStatus StopAcquisition() override {
    ++stops_;
    return ST_SUCCESS;
  }

 private:
  int& stops_;
};

class MicroProcessing : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    ini_ = std::filesystem::temp_directory_path() /
           ("tarvo-processing-" + std::to_string(seed()) + ".ini");
    std::ofstream(ini_) << "[System]\n";
    MicroSetup setup;
    setup.IniPath = ini_.string();
    setup.Records = &records_;
    setup.MakeDevice = [this](DeviceKind, CameraRecords& records, DeviceOwner& owner,
                              std::int32_t) -> std::unique_ptr<Device> {
      return std::make_unique<StopCountingDevice>(records, owner, stops_);
    };
    micro_ = std::make_unique<Micro>(std::move(setup));
  }
  void TearDown() override {
    micro_.reset();
    std::error_code ignored;
    std::filesystem::remove(ini_, ignored);
  }

  // A running acquisition of `images` images read out as `area`, held in
  // the acquisition buffer one after the other.
  void Acquire(const ReadoutArea& area, const std::vector<Words>& images) {
    Micro::AcquisitionSetup& a = micro_->acquisition;
    a.Area = area;
    a.PixelsPerImage = static_cast<std::int32_t>(images.front().size());
    a.NumberImages = static_cast<std::int32_t>(images.size());
    a.NumberAccumulations = 1;
    a.AcqMode = 3;
    a.DataType = 1;
    a.Acquiring = true;
    micro_->buffers.BufferImageSize = a.PixelsPerImage;
    micro_->buffers.BufferImageCount = a.NumberImages;
    micro_->buffers.Acquisition.clear();
    for (const Words& image : images) {
      micro_->buffers.Acquisition.insert(micro_->buffers.Acquisition.end(), image.begin(),
                                         image.end());
    }
  }

  // A data set of `frames` frames of `area`; frame 1 holds `first` if given.
  static std::unique_ptr<TTarvoImage> DataSet(const ReadoutArea& area, std::int32_t frames,
                                              const Floats& first = {}) {
    const ImageFormat format{1, area.Top, area.Right, 1};
    auto image = std::make_unique<TTarvoImage>(format, std::span(&area, 1), frames, false, true);
    if (!first.empty()) image->SetFrame(first, 1);
    return image;
  }
  static Floats Frame(const TTarvoImage& image, std::int32_t n) {
    FrameReadLease lease(image, n);
    return {lease.pixels().begin(), lease.pixels().end()};
  }

  std::filesystem::path ini_;
  CameraRecords records_;
  int stops_ = 0;
  std::unique_ptr<Micro> micro_;
};

// Three columns, two rows.
const ReadoutArea kSmall{1, 2, 3, 1, 1, 1};

TEST_F(MicroProcessing, SeriesImagesAreProcessedInOrderAndTheLastStopsTheDevice) {
  // Image k: k1 0 k3 / k4 0 k6, column 2 a dud.
  Acquire(kSmall, {{11, 0, 13, 14, 0, 16}, {21, 0, 23, 24, 0, 26}, {31, 0, 33, 34, 0, 36}});
  Micro::AcquisitionSetup& a = micro_->acquisition;
  a.DataType = 2;
  a.FlipFlags = {1, 0, 0, 0};
  a.DudColumns = {2};
  micro_->dataSets.Image = DataSet(kSmall, 3);
  micro_->dataSets.Raw = DataSet(kSmall, 3);
  micro_->dataSets.Background = DataSet(kSmall, 1, Floats(6, 1.0f));
  records_.AcquisitionComplete = 1;

  micro_->ProcessNewImages(2, 1);
  // Mirrored: k3 . k1 / k6 . k4; the dud takes the mean; then less 1.
  const TTarvoImage& image = *micro_->dataSets.Image;
  EXPECT_EQ(Frame(image, 1), (Floats{12, 11, 10, 15, 14, 13}));
  EXPECT_EQ(Frame(image, 2), (Floats{22, 21, 20, 25, 24, 23}));
  EXPECT_EQ(Frame(image, 3), Floats(6, 0.0f));
  EXPECT_EQ(Frame(*micro_->dataSets.Raw, 2), (Floats{23, 22, 21, 26, 25, 24}));
  EXPECT_EQ(stops_, 0);
  EXPECT_TRUE(micro_->acquisition.Acquiring);

  micro_->ProcessNewImages(3, 1);
  EXPECT_EQ(Frame(image, 3), (Floats{32, 31, 30, 35, 34, 33}));
  EXPECT_EQ(micro_->processing.ImagesProcessed, 3u);
  EXPECT_EQ(stops_, 1);
  EXPECT_FALSE(micro_->acquisition.Acquiring);
  EXPECT_EQ(records_.AcquisitionComplete.load(), 0);
  micro_->ProcessNewImages(3, 1);  // no longer acquiring
  EXPECT_EQ(stops_, 1);
}

TEST_F(MicroProcessing, RingTakesItsNewestSlotIntoFrameOneOnce) {
  Acquire(kSmall, {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3}});
  micro_->acquisition.AcqMode = 5;
  micro_->dataSets.Image = DataSet(kSmall, 1);
  records_.TotalImagesAcquired = 5;  // in slot (5 - 1) mod 3 = 1

  micro_->ProcessNewImages(5, 1);
  EXPECT_EQ(Frame(*micro_->dataSets.Image, 1), Floats(6, 2.0f));
  micro_->buffers.Acquisition[6] = 99;
  micro_->ProcessNewImages(5, 1);  // nothing new
  EXPECT_EQ(Frame(*micro_->dataSets.Image, 1), Floats(6, 2.0f));
  EXPECT_EQ(stops_, 0);
  EXPECT_TRUE(micro_->acquisition.Acquiring);
}

TEST_F(MicroProcessing, HostAccumulationSumsImagesWithTheirSpikesRejected) {
  // Two exposures of 1000 pixels at 100; the second has a hit of 1000 that
  // the comparison with the first scales back to 100 (100 / r truncated).
  const ReadoutArea row{1, 1, 1000, 1, 1, 1};
  Words hit(1000, 100);
  hit[500] = 1000;
  for (std::uint16_t type : {0, 1}) {  // data, background
    Acquire(row, {Words(1000, 100), hit});
    micro_->acquisition.Operation = 99;
    micro_->acquisition.HostAccumulation = 1;
    micro_->acquisition.AcquisitionType = type;
    micro_->dataSets.Image = DataSet(row, 1);
    stops_ = 0;

    micro_->ProcessNewImages(1, 1);
    EXPECT_EQ(Frame(*micro_->dataSets.Image, 1), Floats(1000, 100.0f));
    micro_->ProcessNewImages(2, 1);
    // A background's sum is halved at the end.
    EXPECT_EQ(Frame(*micro_->dataSets.Image, 1), Floats(1000, type == 0 ? 200.0f : 100.0f))
        << "acquisition type " << type;
    EXPECT_EQ(stops_, 1);
    EXPECT_TRUE(micro_->dataSets.AccumulationSum.empty());
    micro_->processing = {};
  }
}

TEST_F(MicroProcessing, ImageStillAccumulatingIsScaledToTheWholeAccumulation) {
  Acquire(kSmall, {Words(6, 10), Words(6, 0)});
  micro_->acquisition.NumberAccumulations = 4;
  micro_->acquisition.DataType = 2;
  micro_->dataSets.Image = DataSet(kSmall, 2);
  micro_->dataSets.Background = DataSet(kSmall, 1, Floats(6, 1.0f));

  micro_->ProcessNewImages(0, 2);  // image 1 has 2 of its 4 accumulations
  EXPECT_EQ(Frame(*micro_->dataSets.Image, 1), Floats(6, 19.0f));
  EXPECT_EQ(micro_->processing.ImagesProcessed, 0u);

  // Processed on its own with the partial flag, the background is scaled down.
  micro_->CopyImageToDataSet(0, false);
  micro_->ProcessImageData(0, true);
  EXPECT_EQ(Frame(*micro_->dataSets.Image, 1), Floats(6, 9.5f));
}

TEST_F(MicroProcessing, FrameConvertedInPlaceHoldsTheBitsOfItsFloats) {
  const ReadoutArea three{1, 1, 3, 1, 1, 1};
  Acquire(three, {{10, 20, 30}});
  micro_->dataSets.Background = DataSet(three, 1, Floats{1, 2, 3});
  micro_->dataSets.Reference = DataSet(three, 1, Floats{2, 4, 6});
  const auto asFloats = [](const Words& words) {
    Floats floats;
    for (std::uint32_t word : words) floats.push_back(std::bit_cast<float>(word));
    return floats;
  };
  struct Case {
    std::int32_t type;
    Floats expected;
  };
  for (const Case& c : {Case{1, {10, 20, 30}},  // counts: no background
                        Case{20, {9, 18, 27}},  // in place, only 0 and 1 keep the counts
                        // The reference mean 4 times (v - background) / reference.
                        Case{16, {18, 18, 18}}}) {
    micro_->acquisition.DataType = c.type;
    Words buffer = {10, 20, 30};
    micro_->ConvertFrameInPlace(buffer);
    EXPECT_EQ(asFloats(buffer), c.expected) << "data type " << c.type;
  }
  EXPECT_EQ(micro_->dataSets.ReferenceMean, 4.0f);
}

TEST_F(MicroProcessing, CalibratedTypesCycleTheCalibrationAndRefuseANegativeScale) {
  const ReadoutArea three{1, 1, 3, 1, 1, 1};
  Acquire(three, {{10, 20, 30}});
  micro_->acquisition.DataType = 11;
  micro_->SetBackgroundDataSet(DataSet(three, 1, Floats{1, 2, 3}));
  micro_->SetReferenceDataSet(DataSet(three, 1, Floats{3, 6, 9}));
  // Only two calibration values are used: 2, 4, then 2 again.
  micro_->SetCalibrationDataSet(DataSet(three, 1, Floats{2, 4, 100}), 2);
  struct Case {
    float scale;
    Floats expected;  // (v - background) x c / (r x scale)
  };
  for (const Case& c : {Case{2.0f, {3, 6, 3}}, Case{-3.0f, {6, 12, 6}}}) {
    micro_->SetCalibrationScale(c.scale);
    Words buffer = {10, 20, 30};
    micro_->ConvertFrameInPlace(buffer);
    Floats values;
    for (std::uint32_t word : buffer) values.push_back(std::bit_cast<float>(word));
    EXPECT_EQ(values, c.expected) << "scale " << c.scale;
  }
}

TEST_F(MicroProcessing, CompletionPostedCountsUntilTheLastImageTakesItOff) {
  Acquire(kSmall, {Words(6, 1)});
  records_.AcquisitionComplete = 1;
  EXPECT_TRUE(micro_->IsAcquisitionComplete());
  EXPECT_TRUE(micro_->CheckAcquisitionComplete());
  micro_->ProcessNewImages(1, 1);
  EXPECT_FALSE(micro_->IsAcquisitionComplete());
  EXPECT_FALSE(micro_->CheckAcquisitionComplete());
}

}  // namespace
}  // namespace tarvo::test
