// Our master files and P-files, compiled by the library for a head's settings
// and run by the simulated sequencer: the pixels of the requested area come out,
// in order, each the sum of the ramp over its bin.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/compiled_sequence.h"

namespace tarvo::simtest {
namespace {

using Light = std::function<std::uint32_t(std::int32_t x, std::int32_t y, std::uint32_t k)>;

// One binned row that the read-out should give: `pixels` pixels of `hbin`
// columns from column x, each over rows y .. y + vbin - 1 of exposure k.
struct BinnedRow {
  std::int32_t x;
  std::int32_t pixels;
  std::int32_t hbin;
  std::int32_t y;
  std::int32_t vbin;
  std::uint32_t k;
};

// The binned rows of an area read whole, bottom row first.
std::vector<BinnedRow> Area(std::int32_t left, std::int32_t right, std::int32_t hbin,
                            std::int32_t bottom, std::int32_t top, std::int32_t vbin,
                            std::uint32_t k = 1) {
  std::vector<BinnedRow> rows;
  for (std::int32_t y = bottom; y + vbin - 1 <= top; y += vbin) {
    rows.push_back({left, (right - left + 1) / hbin, hbin, y, vbin, k});
  }
  return rows;
}

std::vector<BinnedRow> Frames(std::uint32_t frames,
                              const std::function<std::vector<BinnedRow>(std::uint32_t)>& frame) {
  std::vector<BinnedRow> rows;
  for (std::uint32_t k = 1; k <= frames; ++k) {
    for (const BinnedRow& row : frame(k)) rows.push_back(row);
  }
  return rows;
}

std::vector<std::uint64_t> Pixels(const std::vector<BinnedRow>& rows, const Light& light) {
  std::vector<std::uint64_t> pixels;
  for (const BinnedRow& row : rows) {
    for (std::int32_t p = 0; p < row.pixels; ++p) {
      std::uint64_t sum = 0;
      for (std::int32_t x = row.x + p * row.hbin; x < row.x + (p + 1) * row.hbin; ++x) {
        for (std::int32_t y = row.y; y < row.y + row.vbin; ++y) sum += light(x, y, row.k);
      }
      pixels.push_back(sum);
    }
  }
  return pixels;
}

// Fast kinetics lights only the exposed rows, from `first_row` up, and counts
// them from 1. Read out, the exposures lie one above the other, the first at
// the bottom: row y of the read-out is row (y - 1) % rows + 1 of exposure
// (y - 1) / rows + 1.
Light FastKineticsScene(std::int32_t first_row, std::int32_t rows) {
  return [=](std::int32_t x, std::int32_t y, std::uint32_t k) -> std::uint32_t {
    if (y < first_row || y >= first_row + rows) return 0;
    return Ramp(x, y - first_row + 1, k);
  };
}

Light StackedExposures(std::int32_t rows) {
  return [=](std::int32_t x, std::int32_t y, std::uint32_t) {
    return Ramp(x, (y - 1) % rows + 1, static_cast<std::uint32_t>((y - 1) / rows + 1));
  };
}

struct ReadoutCase {
  std::string name;
  SimulatedHead head;
  std::function<void(AcqData&)> set;
  std::vector<BinnedRow> expected;
  Light scene = Ramp;
  Light expected_light = Ramp;
  sim::SensorOutput output = sim::SensorOutput::kElectronMultiplying;
  std::uint32_t triggers = 0;  // the frames that wait for the trigger
};

void SetImage(AcqData& s, std::int32_t hbin, std::int32_t vbin, std::int32_t left,
              std::int32_t right, std::int32_t bottom, std::int32_t top) {
  s.ImageAreaDefault = 0;
  s.ImageHBin = hbin;
  s.ImageVBin = vbin;
  s.ImageHStart = left;
  s.ImageHEnd = right;
  s.ImageVStart = bottom;
  s.ImageVEnd = top;
}

void SetFastKinetics(AcqData& s, std::int32_t hbin) {
  s.AcqMode = 4;
  s.FKExposedRows = 4;
  s.FKNumberSeries = 3;
  s.FKOffset = 2;
  s.FKVBin = 2;
  s.FKHBin = hbin;
  s.FKExposureTime = 1e-3f;
}

std::vector<ReadoutCase> Cases() {
  const SimulatedHead em = EmHead(40, 30);
  const SimulatedHead usb = UsbHead();
  // The fast-kinetics exposures: 4 rows from row 3, three times, binned by 2.
  const std::vector<BinnedRow> fk_rows = Area(1, 40, 1, 1, 12, 2);
  const std::vector<BinnedRow> fk_binned_rows = Area(1, 40, 2, 1, 12, 2);
  return {
      {"WholeImage", em, [](AcqData&) {}, Area(1, 40, 1, 1, 30, 1)},
      {"FullSizeImage", EmHead(512, 512), [](AcqData&) {}, Area(1, 512, 1, 1, 512, 1)},
      {"BinnedSubImage", em, [](AcqData& s) { SetImage(s, 2, 3, 5, 16, 4, 15); },
       Area(5, 16, 2, 4, 15, 3)},
      {"ConventionalAmplifier", em,
       [](AcqData& s) {
         s.OutputAmplifier = 1;
         SetImage(s, 1, 1, 3, 10, 2, 5);
       },
       Area(3, 10, 1, 2, 5, 1), Ramp, Ramp, sim::SensorOutput::kConventional},
      // Three tracks of 4 rows on 30 rows: 6 rows between them, the first from row 4.
      {"TracksWithRowsBetween",
       em,
       [](AcqData& s) {
         s.ReadMode = 1;
         s.MultiTrackNumber = 3;
         s.MultiTrackHeight = 4;
       },
       {{1, 40, 1, 4, 4, 1}, {1, 40, 1, 14, 4, 1}, {1, 40, 1, 24, 4, 1}}},
      {"TouchingTracks", em,
       [](AcqData& s) {
         s.ReadMode = 1;
         s.MultiTrackNumber = 3;
         s.MultiTrackHeight = 10;
       },
       Area(1, 40, 1, 1, 30, 10)},
      {"RandomTracks",
       em,
       [](AcqData& s) {
         s.ReadMode = 2;
         s.BuildRandomTrackAreas({2, 4, 9, 9, 20, 25});
       },
       {{1, 40, 1, 2, 3, 1}, {1, 40, 1, 9, 1, 1}, {1, 40, 1, 20, 6, 1}}},
      {"ExternalTrigger", em, [](AcqData& s) { s.TriggerMode = 1; }, Area(1, 40, 1, 1, 30, 1), Ramp,
       Ramp, sim::SensorOutput::kElectronMultiplying, 1},
      {"FrameTransferSeries", em,
       [](AcqData& s) {
         s.AcqMode = 6;
         s.FTKinetic = 1;
         s.NumberKinetics = 3;
       },
       Frames(3, [](std::uint32_t k) { return Area(1, 40, 1, 1, 30, 1, k); })},
      {"FrameTransferBinned", em,
       [](AcqData& s) {
         s.AcqMode = 6;
         s.NumberKinetics = 2;
         SetImage(s, 4, 5, 1, 40, 1, 30);
       },
       Frames(2, [](std::uint32_t k) { return Area(1, 40, 4, 1, 30, 5, k); })},
      {"FastKinetics", em, [](AcqData& s) { SetFastKinetics(s, 1); }, fk_rows,
       FastKineticsScene(3, 4), StackedExposures(4)},
      {"FastKineticsBinnedColumns", em, [](AcqData& s) { SetFastKinetics(s, 2); }, fk_binned_rows,
       FastKineticsScene(3, 4), StackedExposures(4)},
      {"UsbFullVerticalBinning", usb, [](AcqData& s) { s.ReadMode = 0; },
       Area(1, 48, 1, 1, 20, 20)},
      // The USB head has no dark row at the bottom: its dump of the rows below
      // the area counts 0, and the host leaves the line out.
      {"UsbBinnedImage", usb, [](AcqData& s) { SetImage(s, 3, 2, 4, 15, 1, 6); },
       Area(4, 15, 3, 1, 6, 2)},
  };
}

class CompiledReadout : public testing::TestWithParam<ReadoutCase> {};

TEST_P(CompiledReadout, GivesThePixelsOfTheRequestedArea) {
  const ReadoutCase& c = GetParam();
  AcqData settings = HeadSettings(c.head);
  c.set(settings);
  CompiledSequence compiled = Compile(c.head, settings);
  ASSERT_EQ(compiled.build, ProgramBuild::kBuilt);

  const SequenceRun run =
      RunSequence(c.head, compiled.image, c.scene, sim::RunLimits::kNoLimit, c.output);
  EXPECT_EQ(run.state, sim::SequencerState::kFinished);
  EXPECT_EQ(run.triggers, c.triggers);
  const std::vector<std::uint64_t> expected = Pixels(c.expected, c.expected_light);
  ASSERT_EQ(run.pixels.size(), expected.size());
  EXPECT_EQ(run.pixels, expected);
}

INSTANTIATE_TEST_SUITE_P(OurPatternFiles, CompiledReadout, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ReadoutCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace tarvo::simtest
