// The blocks that describe an acquisition to the controller program. Every
// expected word below is worked out by hand from the inputs of its case.
#include <gtest/gtest.h>

#include <cmath>

#include "controller/acquisition_block.h"

namespace tarvo::test {
namespace {

// A kinetic series of images, 5 frames of 2 accumulations and one extra frame.
struct BlockCase {
  // Fields are public so that a case can alter any input after construction and then call Build()
  // on the result.
  AcqData settings;
  ControllerCounts counts;
  ControllerTimes times;
  ControllerFacts facts;

  // The inputs are chosen to be told apart in the block: wait units of 7, 8 and 9 and ticks of 11
  // and 12 show which input reached which word. Times are in seconds; each is scaled, given a
  // small margin and cut off, so FKVSTime gives 3.4 + 0.5 = 3.9 and then 3 microseconds.
  BlockCase() {
    settings.AcqMode = 3;
    settings.ReadMode = 4;
    settings.DummyVSTime = 4.0e-6f;   // 4.1 -> 4
    settings.FKVSTimeCopy = 2.2e-6f;  // 2.7 -> 2
    settings.DummyHSTime = 1.3e-6f;   // 1.8 -> 1
    settings.HSTime = 1.6e-5f;        // 16.1 and 16.5 -> 16
    settings.VSTime = 1.2e-5f;        // 12.1 -> 12
    settings.FKVSTime = 3.4e-6f;      // 3.9 -> 3
    settings.Type = 1;
    settings.FastExtTrigger = 1;
    // The order is left, top, right, bottom, vertical binning, horizontal binning: here the full
    // 1024 x 256 sensor without binning.
    settings.ReadoutAreas = {{1, 256, 1024, 1, 1, 1}};
    settings.NumberReadoutAreas = 1;
    // These values are positional, so a field inserted into ControllerCounts shifts all that
    // follow it. After the mode and a 0 come 2 accumulations, 5 frames, 1 extra frame and 1025
    // pixels per image.
    counts = {3, 0, 2, 5, 1, 1025, 3, 1, 1, false, false, 4};
    times.Results = {0.0123f, 0.3f, 0.0123f, 0.4f, 1.0f, 0.0f};  // 12.8 ms -> 12
    times.FrameWaitUnits = 7;
    times.AccumulateWaitUnits = 8;
    times.KineticWaitUnits = 9;
    times.ExposureTicks = 11;
    times.ExposureTicksFirstRow = 12;
    // Program version 150 is the last that sends one pixel per word on this high-speed controller;
    // the cases below step to 151 to cross that limit.
    facts = {{0x1000, 0x2000}, 150, 1, false};
  }
  AcquisitionBlockWords Build() const {
    return BuildAcquisitionBlock(settings, counts, times, facts);
  }
};

// Comparing the whole block catches a word that moves as well as one that changes. The image count
// of 6 is 5 frames plus the extra one, and the exposure is 0.0123 x 1000 + 0.5 = 12.8, cut to 12,
// sent with the divisor 1000.
TEST(AcquisitionBlock, KineticSeriesGoesWordByWord) {
  const AcquisitionBlockWords expected = {3, 4, 0,  0, 0,      12,     7, 8,    9,    2,
                                          6, 4, 12, 2, 1,      16,     1, 1,    1000, 1,
                                          1, 0, 0,  0, 0x1000, 0x2000, 3, 1025, 3,    0};
  EXPECT_EQ(BlockCase().Build(), expected);
}

TEST(AcquisitionBlock, ModesChangeTheWordsTheControllerRunsBy) {
  struct Change {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; whatever a case
    // needs must come through its BlockCase argument.
    void (*apply)(BlockCase&);
    // Only the words listed here are checked, so a change may affect others without failing its
    // case.
    std::vector<std::pair<std::size_t, std::uint32_t>> words;
  };
  const Change changes[] = {
      {"run till abort counts for ever",
       [](BlockCase& c) { c.settings.AcqMode = c.counts.AcqMode = 5; },
       {{kWordAcqMode, 3}, {kWordImages, 0x7FFFFFFF}}},
      {"a sequencer head counts to 65000",
       [](BlockCase& c) {
         // The mode is held in both settings and counts, and the two must be changed together or
         // the block would be built from a mixture of modes.
         c.settings.AcqMode = c.counts.AcqMode = 7;
         c.facts.SequencerHead = true;
       },
       {{kWordAcqMode, 3}, {kWordImages, 65000}}},
      {"the series dropping its first frame goes as a series",
       [](BlockCase& c) { c.settings.AcqMode = c.counts.AcqMode = 9; },
       {{kWordAcqMode, 3}, {kWordImages, 6}}},
      {"fast kinetics: its read mode, microseconds, its own divisor, every frame",
       [](BlockCase& c) {
         // ReadMode is set to 0 to prove that the word comes from FKReadMode instead. The exposure
         // is scaled to microseconds, 25.3 + 0.5 = 25.8, cut to 25, and the pixel count covers the
         // whole series: 5 x 1025 = 5125.
         c.settings.AcqMode = c.counts.AcqMode = 4;
         c.settings.ReadMode = 0;
         c.settings.FKReadMode = 4;
         c.counts.FKNumberSeries = 5;
         c.times.Results[kFastKineticsExposureResult] = 2.53e-5f;  // 25.8 us -> 25
       },
       {{kWordAcqMode, 4},
        {kWordReadMode, 4},
        {kWordExposure, 25},
        {kWordClockDivisor, 1},
        {kWordFKNumberSeries, 5},
        {kWordPixelsPerImage, 5125}}},
      {"fast kinetics on a virtual chip: one frame",
       [](BlockCase& c) {
         c.settings.AcqMode = c.counts.AcqMode = 4;
         c.counts.FKNumberSeries = 5;
         // With the virtual chip the series length no longer multiplies the pixels, so the count
         // stays at 1025 although FKNumberSeries is 5.
         c.counts.VirtualChip = true;
       },
       {{kWordPixelsPerImage, 1025}}},
      {"fast operation divides by 100",
       [](BlockCase& c) { c.counts.Operation = 2; },
       {{kWordClockDivisor, 100}}},
      {"frame transfer runs on ticks and reads a track for binning",
       [](BlockCase& c) {
         // Binning, read mode 0, goes out as 3 here. The three wait words drop to 0 in this mode,
         // and the tick word takes the 11 from ExposureTicks.
         c.settings.AcqMode = c.counts.AcqMode = 6;
         c.settings.ReadMode = 0;
       },
       {{kWordReadMode, 3},
        {kWordExposure, 12},
        {kWordFrameWaitUnits, 0},
        {kWordAccumulateWaitUnits, 0},
        {kWordKineticWaitUnits, 0},
        {kWordExposureTicks, 11}}},
      {"frame transfer on an external trigger has no ticks",
       [](BlockCase& c) {
         // The external trigger clears the exposure and tick words even though the case still
         // holds ticks of 11 and 12.
         c.settings.AcqMode = c.counts.AcqMode = 7;
         c.settings.TriggerMode = 1;
       },
       {{kWordExposure, 0}, {kWordFrameWaitUnits, 0}, {kWordExposureTicks, 0}}},
      {"an external trigger waits one unit",
       [](BlockCase& c) { c.settings.TriggerMode = 1; },
       {{kWordTriggerMode, 1},
        {kWordFrameWaitUnits, 1},
        {kWordAccumulateWaitUnits, 1},
        {kWordKineticWaitUnits, 1}}},
      {"random tracks read as multi-track",
       [](BlockCase& c) { c.settings.ReadMode = 2; },
       {{kWordReadMode, 1}}},
      {"a newer program packs two pixels per word on a high-speed controller",
       [](BlockCase& c) { c.facts.ProgramVersion = 151; },
       {{kWordPixelsPerImage, 513}}},
      {"... but not on another controller",
       [](BlockCase& c) {
         // Two pixels share a word and an odd last pixel still needs one of its own: (1025 + 1) /
         // 2 = 513.
         c.facts.ProgramVersion = 151;
         c.facts.HighSpeedController = 0;
       },
       {{kWordPixelsPerImage, 1025}}},
      {"photon counting in image mode adds the register row",
       [](BlockCase& c) {
         c.counts.PhotonCounting = true;
         // Horizontal binning of 2 shows that the added row is counted in binned pixels: 1024 / 2
         // = 512.
         c.settings.ReadoutAreas = {{1, 256, 1024, 1, 1, 2}};
       },
       {{kWordPixelsPerImage, 1025 + 512}}},
      {"a fast pixel clock below 2.1 us",
       [](BlockCase& c) { c.settings.HSTime = 1.0e-6f; },
       {{kWordHSTime, 1}, {kWordFastPixelClock, 1}}},
  };
  // Each change is applied to a fresh BlockCase, so no case depends on the order of the table. The
  // name and word index in the message identify the failing entry.
  for (const Change& change : changes) {
    BlockCase c;
    change.apply(c);
    const AcquisitionBlockWords block = c.Build();
    for (const auto& [word, value] : change.words) {
      EXPECT_EQ(block[word], value) << change.name << ", word " << word;
    }
  }
}

// The depth is found by matching HSTime, 16 microseconds, against HSSpeeds. ControllerPipeLine
// holds a pair per speed, unbinned first, then binned: speed 1 uses entries 2 and 3, which are 5
// and 6.
TEST(AcquisitionBlock, PipelineDepthFollowsTheSpeedAndTheBinning) {
  BlockCase c;
  c.settings.NumberHSSpeeds = 5;
  c.settings.HSSpeeds = {};
  c.settings.HSSpeeds[0] = 1.0f;
  c.settings.HSSpeeds[1] = 16.0f;  // the selected 16 us
  c.settings.ControllerPipeLine = {2, 2, 5, 6, 0, 0, 0, 0};
  EXPECT_EQ(c.Build()[kWordPipelineDepth], 5u);
  c.settings.ReadoutAreas[0].HBin = 2;
  EXPECT_EQ(c.Build()[kWordPipelineDepth], 6u);

  // The table holds four speeds: a fifth has no pipeline, nor does no match.
  c.settings.HSSpeeds[1] = 0.0f;
  // Index 4 would need entries 8 and 9 of an eight-entry table, so the answer must be 0 rather
  // than a read past its end.
  c.settings.HSSpeeds[4] = 16.0f;
  EXPECT_EQ(c.Build()[kWordPipelineDepth], 0u);
  c.settings.HSSpeeds[4] = 8.0f;
  EXPECT_EQ(c.Build()[kWordPipelineDepth], 0u);
}

TEST(AcquisitionBlock, TimesSaturateInsteadOfWrapping) {
  // 1.0e9 x 1000 is 1e12, beyond 31 bits, so the largest positive value is given. NaN has no
  // integer value and converting it directly would be undefined behaviour, hence the fixed 0.
  EXPECT_EQ(TruncatedUnits(1.0e9, 1000.0, 0.5), 0x7FFFFFFFu);
  EXPECT_EQ(TruncatedUnits(std::nan(""), 1000.0, 0.5), 0u);
  EXPECT_EQ(TruncatedUnits(0.0305, 1000.0, 0.5), 31u);
}

TEST(FrameGeometry, RowsScaleAndPhotonCountingWidensTheFrame) {
  AcqData a;
  // The four values differ so that each can be followed: the first comes out last, after the
  // columns, the second before them, and the third and fourth frame the row count.
  a.DummyPixels = {3, 5, 2, 4};
  EXPECT_EQ(BuildFrameGeometry(a, {}), (FrameGeometryBlock{4, 256, 2, 5, 1024, 3}));
  // The factor scales the three row values, 4, 256 and 2, but leaves the column values alone.
  a.SlowVerticalSpeedFactor = 2;
  EXPECT_EQ(BuildFrameGeometry(a, {}), (FrameGeometryBlock{8, 512, 4, 5, 1024, 3}));

  a.SlowVerticalSpeedFactor = 1;
  a.PhotonCountingCCD = 1;
  a.EMCCDRegisterSize = 16;
  // Here the 16 register columns add to the 5 leading ones, giving 21, and the offset of -5 has no
  // effect.
  a.ReadMode = 1;  // the register's columns come before the image
  EXPECT_EQ(BuildFrameGeometry(a, {-5, 0}), (FrameGeometryBlock{4, 256, 2, 21, 1024, 3}));
  a.ReadMode = 4;  // shifted by the readout offset, one column at least; one more row
  EXPECT_EQ(BuildFrameGeometry(a, {-5, 0}), (FrameGeometryBlock{4, 257, 2, 1, 1024, 1}));
  a.ImageAreaDefault = 0;
  a.ImageVEnd = 256;
  a.ImageVBin = 2;
  // The extra row is as high as the vertical binning, so 256 + 2 = 258.
  EXPECT_EQ(BuildFrameGeometry(a, {1, 0})[1], 258);
  // An image ending at 100 leaves room for its extra row on the sensor, 100 + 2 = 102, so the
  // height stays 256.
  a.ImageVEnd = 100;
  EXPECT_EQ(BuildFrameGeometry(a, {1, 0})[1], 256);

  a.Vexa = 1;  // a sequencer head's register is its own business
  EXPECT_EQ(BuildFrameGeometry(a, {-5, 0}), (FrameGeometryBlock{4, 256, 2, 5, 1024, 3}));
}

TEST(ReadoutFrame, FastKineticsReadsTheExposedRowsAsOneArea) {
  // The area is binned 4 x 2 and starts at column 5, so the expected results show which values are
  // replaced and which are kept.
  AcqData a;
  a.AcqMode = 4;
  a.FKNumberSeries = 3;
  a.FKExposedRows = 10;
  a.ReadoutAreas = {{5, 256, 900, 1, 4, 2}};
  a.NumberReadoutAreas = 1;
  ReadoutFrame frame = BuildReadoutFrame(a, {});
  // bottom 256 - 4 x 10 + 1 = 217, top 217 + 30 - 1 = 246; binned as the image
  ASSERT_EQ(frame.Areas.size(), 1u);
  EXPECT_EQ(frame.Areas[0], (ReadoutArea{5, 246, 900, 217, 4, 2}));
  EXPECT_EQ(frame.ReadMode, 1);

  a.FKReadMode = 4;  // every row on its own
  // Rows are scaled after the area is worked out: the top is 246 x 2 = 492, the bottom (217 - 1) x
  // 2 + 1 = 433, and a binning of 1 becomes 2.
  a.SlowVerticalSpeedFactor = 2;
  frame = BuildReadoutFrame(a, {});
  EXPECT_EQ(frame.Areas[0], (ReadoutArea{5, 492, 900, 433, 2, 2}));
  EXPECT_EQ(frame.Frame.Height, 512);
  EXPECT_EQ(a.ReadoutAreas[0], (ReadoutArea{5, 256, 900, 1, 4, 2}));  // the settings' own stay

  // The exposed-row calculation is skipped, but scaling still applies: top 256 x 2 = 512, bottom
  // (1 - 1) x 2 + 1 = 1, binning 4 x 2 = 8.
  a.VirtualChip = 1;  // the areas themselves
  a.ReadMode = 4;
  frame = BuildReadoutFrame(a, {});
  EXPECT_EQ(frame.Areas[0], (ReadoutArea{5, 512, 900, 1, 8, 2}));
  EXPECT_EQ(frame.ReadMode, 4);
}

TEST(ReadoutFrame, PhotonCountingImageGrowsByOneRow) {
  AcqData a;
  a.ReadMode = 4;
  a.PhotonCountingCCD = 1;
  a.DummyPixels = {8, 8, 0, 0};
  a.ReadoutAreas = {{1, 256, 1024, 1, 1, 1}};
  a.NumberReadoutAreas = 1;
  // The offset of -4 comes off the 8 dummy columns on both sides, leaving 4 and 4, while the
  // area's top must grow together with the frame height.
  ReadoutFrame frame = BuildReadoutFrame(a, {-4, 0});
  EXPECT_EQ(frame.Frame.Height, 257);
  EXPECT_EQ(frame.Frame.ColumnsBefore, 4);
  EXPECT_EQ(frame.Frame.ColumnsAfter, 4);
  EXPECT_EQ(frame.Areas[0].Top, 257);

  a.ImageAreaDefault = 0;
  a.ImageVEnd = 200;
  a.ImageVBin = 2;
  // With a user-set image the top becomes 200 + 2 = 202, one binned row more, and the full sensor
  // height already covers it.
  frame = BuildReadoutFrame(a, {});
  EXPECT_EQ(frame.Areas[0].Top, 202);
  EXPECT_EQ(frame.Frame.Height, 256);
}

}  // namespace
}  // namespace tarvo::test
