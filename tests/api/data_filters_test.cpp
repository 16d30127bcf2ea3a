// Which data filter suits which acquisition, and which filter runs over the
// acquired frames; the filters' own arithmetic is tested with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "api/data_filters.h"
#include "settings/acq_data.h"

namespace tarvo {
namespace {

using Pixels = std::vector<std::int32_t>;

// A full-vertical-binning spectrum of 30 columns on a 30-column sensor.
AcqData SpectrumSettings() {
  AcqData settings;
  settings.DetectorWidth = 30;
  settings.DetectorHeight = 256;
  settings.ReadoutAreas = {{1, 256, 30, 1, 256, 1}};
  settings.NumberReadoutAreas = 1;
  return settings;
}

TEST(DataFiltersTest, FilterThatDoesNotSuitTheAcquisitionIsSwitchedOff) {
  struct Case {
    std::int32_t mode;
    std::uint8_t acqMode;
    std::int32_t accumulations;
    TarvoStatus status;
  };
  for (const Case& c : {
           Case{1, 4, 1, ST_FILTER_MODE_CONFLICT},  // fast kinetics
           Case{1, 3, 2, ST_SUCCESS},
           Case{2, 1, 1, ST_FILTER_MODE_CONFLICT},  // a single scan has one frame
           Case{2, 4, 1, ST_FILTER_MODE_CONFLICT},
           Case{2, 2, 1, ST_FILTER_MODE_CONFLICT},  // an accumulation of one
           Case{2, 2, 2, ST_SUCCESS},
           Case{2, 3, 2, ST_FILTER_MODE_CONFLICT},  // a series of accumulations
           Case{2, 3, 1, ST_SUCCESS},
           Case{2, 5, 1, ST_SUCCESS},
           Case{0, 4, 1, ST_SUCCESS},
       }) {
    SharedFilterSettings filter;
    ASSERT_EQ(filter.SetMode(c.mode), ST_SUCCESS);
    AcqData settings = SpectrumSettings();
    settings.AcqMode = c.acqMode;
    settings.NumberAccumulations = c.accumulations;
    EXPECT_EQ(CheckFilterMode(filter, settings), c.status)
        << "filter " << c.mode << ", mode " << int{c.acqMode};
    const auto kept = c.status == ST_SUCCESS ? c.mode : 0;
    EXPECT_EQ(static_cast<std::int32_t>(filter.Get().Mode), kept);
  }
}

TEST(DataFiltersTest, OnlyADataAccumulationIsTakenAsASeriesOfItsExposures) {
  AcqData settings = SpectrumSettings();
  settings.AcqMode = 2;
  settings.NumberAccumulations = 5;
  settings.AccumulationCycleTime = 0.25f;
  settings.NumberKinetics = 7;
  settings.KineticCycleTime = 2.0f;
  EXPECT_EQ(FilteredAccumulationFrames(FilterMode::kAccumulation, settings), 5);
  EXPECT_EQ(FilteredAccumulationFrames(FilterMode::kSpike, settings), 0);

  const AcqData series = AccumulationAsSeries(settings);
  EXPECT_EQ(series.AcqMode, 3);
  EXPECT_EQ(series.NumberKinetics, 5);
  EXPECT_EQ(series.NumberAccumulations, 1);
  EXPECT_EQ(series.KineticCycleTime, 0.25f);
  EXPECT_EQ(series.ReadoutAreas, settings.ReadoutAreas);

  settings.AcquisitionType = 1;  // a background: the camera sums it
  EXPECT_EQ(FilteredAccumulationFrames(FilterMode::kAccumulation, settings), 0);
  settings.AcquisitionType = 0;
  settings.AcqMode = 3;
  settings.NumberAccumulations = 1;
  EXPECT_EQ(FilteredAccumulationFrames(FilterMode::kAccumulation, settings), 0);
}

TEST(DataFiltersTest, SummedAccumulationGoesThroughTheAccumulationFilter) {
  // Two exposures of 1000 pixels at 100, the second with a hit of 1000: the
  // hit is scaled back to 100 and the sum is 200 everywhere.
  AcqData settings = SpectrumSettings();
  settings.AcqMode = 2;
  Pixels data(2000, 100);
  data[1000 + 500] = 1000;
  FilterSettings filter;  // the sum is made whatever the mode is now
  FilterAcquiredData(data, 1000, 2, settings, filter, true);
  EXPECT_EQ(Pixels(data.begin(), data.begin() + 1000), Pixels(1000, 200));
}

TEST(DataFiltersTest, SpikeFilterWorksOnEveryFrameTheDataHold) {
  // A series of two spectra, flat at 100 and at 300, with a hit in the
  // second; the settings say one frame (a series that drops its first frame
  // counts it, the data hold it).
  AcqData settings = SpectrumSettings();
  settings.AcqMode = 1;
  Pixels data(60, 100);
  for (std::size_t i = 30; i < 60; ++i) data[i] = 300;
  data[30 + 15] = 9000;
  FilterSettings filter;
  filter.Mode = FilterMode::kSpike;
  FilterAcquiredData(data, 30, 2, settings, filter, false);
  Pixels expected(60, 100);
  for (std::size_t i = 30; i < 60; ++i) expected[i] = 300;
  EXPECT_EQ(data, expected);

  // Without a filter nothing changes.
  data[30 + 15] = 9000;
  FilterAcquiredData(data, 30, 2, settings, FilterSettings{}, false);
  EXPECT_EQ(data[45], 9000);
}

TEST(DataFiltersTest, ResetGivesNoFilterAndTheDefaultParameters) {
  SharedFilterSettings filter;
  ASSERT_EQ(filter.SetMode(1), ST_SUCCESS);
  ASSERT_EQ(filter.SetParameters(7, 3.0f, 9, 2.0f, 20, 50), ST_SUCCESS);
  EXPECT_EQ(filter.Get().ReplaceWidth, 7);
  filter.Reset();
  const FilterSettings reset = filter.Get();
  EXPECT_EQ(reset.Mode, FilterMode::kNone);
  EXPECT_EQ(reset.ReplaceWidth, 3);
  EXPECT_EQ(reset.MedianRatio, 2.25f);
  EXPECT_EQ(reset.PeakWindow, 5);
  EXPECT_EQ(reset.SpikeWidth, 1.5f);
  EXPECT_EQ(reset.BaselineWindow, 10);
  EXPECT_EQ(reset.PeakLevel, 200);
}

}  // namespace
}  // namespace tarvo
