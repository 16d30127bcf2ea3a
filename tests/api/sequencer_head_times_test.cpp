// A head with the I2C sequencer runs the times of its compiled program, not
// the times asked for: the saved file's header and the per-second float data
// take the times that GetAcquisitionTimings reports.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/sequencer_head_fixture.h"
#include "imagefile/multi_channel_file_io.h"
#include "imagefile/multi_channel_file_records.h"

namespace tarvo::test {
namespace {

using SequencerHeadTimes = SequencerHeadCamera;

struct ReportedTimes {
  float exposure = 0.0f;
  float accumulate = 0.0f;
  float kinetic = 0.0f;
};

ReportedTimes Reported() {
  ReportedTimes t;
  EXPECT_EQ(GetAcquisitionTimings(&t.exposure, &t.accumulate, &t.kinetic), ST_SUCCESS);
  return t;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The channel record of slot 1 of a saved multi-channel file.
std::unique_ptr<TGundleImage> SavedDataSet(const std::filesystem::path& path) {
  const std::string file = FileText(path);
  const std::string head = "Tarvo Technology Multi-Channel File\n65538 1\n";
  if (file.compare(0, head.size(), head) != 0) return nullptr;
  RecordReader reader(std::string_view(file).substr(head.size()));
  return ReadChannelRecord(reader);
}

TEST_F(SequencerHeadTimes, TheSavedHeaderHoldsTheTimesTheHeadRuns) {
  struct Case {
    float exposure;
    float kineticCycle;
  };
  // The second asks for less than the head can do in both times.
  for (const Case c : {Case{0.01f, 0.2f}, Case{0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "exposure " << c.exposure << " cycle " << c.kineticCycle);
    ASSERT_EQ(SetAcquisitionMode(3), ST_SUCCESS);
    ASSERT_EQ(SetNumberKinetics(2), ST_SUCCESS);
    ASSERT_EQ(SetNumberAccumulations(1), ST_SUCCESS);
    ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
    ASSERT_EQ(SetExposureTime(c.exposure), ST_SUCCESS);
    ASSERT_EQ(SetKineticCycleTime(c.kineticCycle), ST_SUCCESS);
    ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
    const ReportedTimes reported = Reported();
    ASSERT_GT(reported.exposure, 0.0f);
    ASSERT_GT(reported.accumulate, 0.0f);

    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) / "tarvo_sequencer_times.sif";
    std::filesystem::remove(path);
    ASSERT_EQ(SaveAsSif(path.string().c_str()), ST_SUCCESS);
    std::unique_ptr<TGundleImage> saved = SavedDataSet(path);
    ASSERT_NE(saved, nullptr);
    const GundleHeader& header = saved->Header;
    EXPECT_FLOAT_EQ(header.ExposureTime, reported.exposure);
    EXPECT_FLOAT_EQ(header.IntegrationCycleTime, reported.accumulate);
    EXPECT_FLOAT_EQ(header.KineticCycleTime, reported.kinetic);
    // One accumulation: the frame takes the accumulation's cycle.
    EXPECT_GT(header.Delay, 0.0f);
    EXPECT_FLOAT_EQ(saved->GetFrameTime(2), reported.kinetic);
  }
}

TEST_F(SequencerHeadTimes, PerSecondDataDivideByTheExposureTheHeadRuns) {
  // Asking for no exposure leaves the head at the shortest its program runs.
  ASSERT_EQ(SetAcquisitionMode(1), ST_SUCCESS);
  ASSERT_EQ(SetReadMode(0), ST_SUCCESS);
  ASSERT_EQ(SetExposureTime(0.0f), ST_SUCCESS);
  ASSERT_EQ(AcquireAndWait(), static_cast<std::int32_t>(ST_IDLE));
  ASSERT_EQ(SetDataType(17), ST_SUCCESS);
  const ReportedTimes reported = Reported();
  ASSERT_GT(reported.exposure, 0.0f);
  std::vector<std::int32_t> counts(kEmWidth);
  ASSERT_EQ(GetAcquiredData(counts.data(), kEmWidth), ST_SUCCESS);

  using FloatGetter = TarvoStatus (*)(float*, std::uint32_t);
  for (const FloatGetter getter :
       {FloatGetter{GetAcquiredFloatData}, FloatGetter{GetNewFloatData}}) {
    std::vector<float> perSecond(kEmWidth);
    ASSERT_EQ(getter(perSecond.data(), kEmWidth), ST_SUCCESS);
    int wrong = 0;
    int counted = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (counts[i] <= 0) continue;
      ++counted;
      // The per-second type is scaled by 1000: counts / exposure × 1000.
      const float expected = static_cast<float>(counts[i]) / reported.exposure * 1000.0f;
      if (std::abs(perSecond[i] - expected) > expected * 1e-4f) ++wrong;
    }
    EXPECT_GT(counted, 0);
    EXPECT_EQ(wrong, 0) << "first pixel: " << perSecond[0] << " from " << counts[0];
  }
}

}  // namespace
}  // namespace tarvo::test
