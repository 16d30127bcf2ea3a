// The count symbols: their values, worked out by hand, and how a build's lines
// take them.
#include "patterns/count_symbols.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

// A base with distinct values, so that a formula that takes the wrong one shows.
CountSymbolBase DistinctBase() {
  CountSymbolBase b;
  b.A = 8;
  b.B = 6;
  b.C = 512;
  b.D = 2;
  b.E = 3;
  b.F = 20;
  b.G = 600;
  b.H = 5;
  b.R = 513;
  b.Base = 128;
  b.Z = 4;
  b.X1 = 3;
  b.X2 = 102;
  b.Y1 = 11;
  b.Y2 = 90;
  b.AreaRows = 30;
  b.XBin = 4;
  b.YBin = 2;
  b.Pipe = 6;
  b.MTDump = 20;
  b.MTTracks = 3;
  b.Pad = 7;
  b.Fill = 5;
  b.FKRows = 4;
  b.FKSeries = 3;
  b.MultiTrackOffset = -2;
  b.GapList = {12, 10};
  b.RowList = {10, 5};
  return b;
}

TEST(CountSymbolsTest, EverySymbolHasItsValue) {
  const std::pair<const char*, std::int64_t> expected[] = {
      {"A", 8},
      {"B", 6},
      {"C", 512},
      {"D", 2},
      {"E", 3},
      {"F", 20},
      {"G", 600},
      {"H", 5},
      {"R", 513},
      {"Z", 4},
      {"X1", 3},
      {"X2", 102},
      {"Y1", 11},
      {"Y2", 90},
      {"X", 100},  // 102 - 3 + 1
      {"Y", 30},
      {"E+Y1", 14},
      {"E+Y1-1", 13},
      {"C+A+B", 526},
      {"A+B+C", 526},
      {"R+D+E", 518},
      {"A+B+C+H", 531},
      {"C+B-X2-PIPE", 410},  // 512 + 6 - 102 - 6
      {"C+B-X2-PIPE-1", 409},
      {"(C+B-X2-PIPE)/2", 205},
      {"(C+B-X2)/2", 208},
      {"C+B-X2", 416},
      {"G+A+X1-RESTORE", 606},  // 600 + 8 + 3 - 5
      {"G+H", 605},
      {"G+A+X1-RESTORE-PIPE", 600},
      {"RESTORE", 5},
      {"PIPE", 6},
      {"B-PIPE", 0},
      {"BASE", 128},
      {"EKC", 256},  // 513 / 2
      {"EKCP", 513},
      {"(G+A+B+C)/2", 563},          // 1126 / 2
      {"(G-A-B-C)/2", 37},           // 74 / 2
      {"(G+A+B+C)/(Z+1)", 225},      // 1126 / 5
      {"(A+B+C+G+H)/(Z+1)", 226},    // 1131 / 5
      {"(G-(A+B+C)Z)/(Z+1)", -300},  // (600 - 2104) / 5, toward zero
      {"A+X1-1", 10},
      {"A+X1", 11},
      {"XBIN", 4},
      {"XBIN-1", 3},
      {"X/XBIN", 25},
      {"X/XBIN-PIPE", 19},
      {"MTDUMP", 20},
      {"MTTRACKS", 3},
      {"RTGAP", 12},
      {"RTROW", 10},
      {"FKDUMP", 19},   // 11 + 20 - 4 x 3
      {"FKDUMP2", 23},  // 11 + 20 - 4 x 2
      {"FKROWS", 4},
      {"FKTRACKS", 45},  // 30 x 3 / 2
      {"Y/YBIN", 15},
      {"Y/YBIN-Z", 11},
      {"YBIN", 2},
      {"Pad", 7},
      {"Fill", 5},
      {"Fill+Z", 9},
      {"E+Y-1", 6},  // fast-kinetics rows + E - 1
      {"E+Y", 7},
      {"Pad-Z", 3},
      {"USY", 36},
      {"USE", 11},
      {"OFFSET+", 3},
      {"OFFSET-", 7},
      {"USPX-H", 11},
      {"USPX", 16},
      {"USYDARK", 6},
      {"VFVBY", 16},
      {"VFVBPRE", 11},  // 20 / 2 + 1
      {"VFVBDARK", 14},
  };
  ASSERT_EQ(std::size(expected), kCountSymbolCount);
  const CountSymbolBase base = DistinctBase();
  for (std::size_t i = 0; i < kCountSymbolCount; ++i) {
    const auto& [name, value] = expected[i];
    EXPECT_EQ(CountSymbolName(i), name) << "symbol " << i;
    CountSymbolReader reader(base);
    EXPECT_EQ(reader.Value(name), value) << name;
  }
  CountSymbolReader reader(base);
  EXPECT_EQ(reader.Value("pad"), 7);
  EXPECT_EQ(reader.Value("ExpTime"), std::nullopt);
}

AcqData SensorSettings() {
  AcqData s;
  s.DummyPixels = {8, 8, 0, 2};  // right, left, top, bottom
  s.DetectorWidth = 512;
  s.DetectorHeight = 513;
  return s;
}

const std::vector<ReadoutArea> kOneArea{{1, 513, 512, 1, 1, 1}};

TEST(CountSymbolsTest, RegisterLengthsAndRowsFollowTheSensor) {
  const struct {
    std::int32_t registerSize;
    std::int32_t outputAmplifier;
    std::int64_t z;
  } cases[] = {
      {600, 0, 1},   // 600 / 528
      {1200, 0, 4},  // 1200 / 528 is 2: above 1
      {0, 0, 0},
      {1200, 1, 0},  // the normal amplifier has no multiplying register
  };
  for (const auto& c : cases) {
    AcqData s = SensorSettings();
    s.EMCCDRegisterSize = c.registerSize;
    s.OutputAmplifier = c.outputAmplifier;
    EXPECT_EQ(ComputeCountSymbolBase(s, CompilerSettings{}, kOneArea).Z, c.z) << c.registerSize;
  }
  AcqData s = SensorSettings();
  s.EMCCDRegisterSize = 523;  // G - A - B - C = -5
  CountSymbolBase base = ComputeCountSymbolBase(s, CompilerSettings{}, kOneArea);
  CountSymbolReader reader(base);
  EXPECT_EQ(reader.Value("(G-A-B-C)/2"), -2);
  EXPECT_EQ(reader.Value("EKC"), 256);
  s.FastExtTrigger = 1;
  base = ComputeCountSymbolBase(s, CompilerSettings{}, kOneArea);
  CountSymbolReader fast(base);
  EXPECT_EQ(fast.Value("EKC"), 1);
  EXPECT_EQ(fast.Value("EKCP"), 1);
}

TEST(CountSymbolsTest, UsbHeadTakesAnOverscanColumnFromTheDarkColumns) {
  CompilerSettings usb;
  usb.UsbHead = true;
  const CountSymbolBase base = ComputeCountSymbolBase(SensorSettings(), usb, kOneArea);
  EXPECT_EQ(base.A, 7);
  EXPECT_EQ(base.H, 1);
}

TEST(CountSymbolsTest, PadIsTheLeastEvenPaddingOfTheStorageRows) {
  AcqData s = SensorSettings();
  // Series of 10 exposed rows and 2 dark rows in 100 storage rows: k = 3 leaves
  // 100 - 5 x 12 = 40 rows, 20 per gap; k = 4 leaves 16, not even over 3 gaps;
  // k = 2 leaves 64 in one gap.
  s.FTStorageRows = 100;
  s.FKExposedRows = 10;
  CountSymbolBase base = ComputeCountSymbolBase(s, CompilerSettings{}, kOneArea);
  EXPECT_EQ(base.Pad, 20);
  EXPECT_EQ(base.Fill, 3);
  s.FTStorageRows = 0;
  base = ComputeCountSymbolBase(s, CompilerSettings{}, kOneArea);
  EXPECT_EQ(base.Pad, 0);
  EXPECT_EQ(base.Fill, 0);
}

TEST(CountSymbolsTest, AreaValuesComeFromTheFirstAndLastArea) {
  AcqData s = SensorSettings();
  s.ReadMode = read_mode::kMultiTrack;
  s.MultiTrackNumber = 2;
  s.ADChannels[2].PipeLineLength = 6;
  CompilerSettings compiler;
  compiler.ActiveSlot = 2;
  const std::vector<ReadoutArea> areas{{3, 40, 102, 11, 2, 4}, {3, 90, 102, 61, 2, 4}};
  CountSymbolBase base = ComputeCountSymbolBase(s, compiler, areas);
  EXPECT_EQ(base.X1, 3);
  EXPECT_EQ(base.X2, 102);
  EXPECT_EQ(base.Y1, 11);
  EXPECT_EQ(base.Y2, 90);
  EXPECT_EQ(base.AreaRows, 30);
  EXPECT_EQ(base.XBin, 4);
  EXPECT_EQ(base.YBin, 2);
  EXPECT_EQ(base.Pipe, 6);
  EXPECT_EQ(base.MTDump, 20);  // 61 - 40 - 1
  EXPECT_EQ(base.MTTracks, 2);
  s.BinnedProcessing = 1;  // the head bins: the sequencer reads every pixel
  base = ComputeCountSymbolBase(s, compiler, areas);
  EXPECT_EQ(base.XBin, 1);
  EXPECT_EQ(base.YBin, 1);
}

TEST(CountSymbolsTest, RandomTrackSymbolsWalkTheTracksInLineOrder) {
  AcqData s = SensorSettings();  // two dark rows at the bottom
  s.ReadMode = read_mode::kRandomTrack;
  s.NumberRandomTracks = 3;
  const std::vector<ReadoutArea> tracks{
      {1, 20, 512, 11, 10, 1}, {1, 35, 512, 31, 5, 1}, {1, 59, 512, 50, 10, 1}};
  const CountSymbolBase base = ComputeCountSymbolBase(s, CompilerSettings{}, tracks);
  EXPECT_EQ(base.GapList, (std::vector<std::int64_t>{12, 10, 14}));  // 11 + 2 - 1, 31 - 20 - 1 ...
  EXPECT_EQ(base.RowList, (std::vector<std::int64_t>{10, 5, 10}));

  BoundedList<TLoopBlock> loopBlocks;
  TLoopBlock loopBlock;
  TBlock block;
  for (const char* count : {"RTGAP", "RTGAP", "rtrow", "RTGAP", "RTROW", "RTGAP", "RTROW", "RTROW",
                            "a+b+c", "0", "12", "-1", "ExpTime", "SeriesLength"}) {
    block.Lines.Append(TLoopInst{.CountText = count, .Name = "L"});
  }
  loopBlock.Blocks.Append(block);
  loopBlocks.Append(loopBlock);
  SubstituteCountSymbols(loopBlocks, base);
  std::vector<std::string> counts;
  for (const TLoopInst& line : loopBlocks.At(1)->BlockPtr(1)->Lines)
    counts.push_back(line.CountText);
  EXPECT_EQ(counts, (std::vector<std::string>{"12", "12", "10", "10", "5", "14", "10", "0", "528",
                                              "0", "12", "-1", "ExpTime", "SeriesLength"}));
}

}  // namespace
}  // namespace tarvo
