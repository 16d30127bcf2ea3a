// Choosing and preparing the section of a build: the section code, the
// read-out areas as the sequencer reads them, the compile context, the
// random-track dump block, and BuildSequencerProgram over a small master file.
#include "patterns/section_selection.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "patterns/master_file.h"
#include "patterns/p_file.h"
#include "patterns/section_selection_code.h"
#include "patterns/section_selection_steps.h"
#include "settings/acq_data.h"
#include "settings/acquisition_modes.h"

namespace tarvo {
namespace {

using namespace acq_mode;
using namespace read_mode;

AcqData Settings(int acqMode, int readMode) {
  AcqData s;
  s.AcqMode = static_cast<std::uint8_t>(acqMode);
  s.ReadMode = static_cast<std::uint8_t>(readMode);
  s.DetectorWidth = 512;
  s.DetectorHeight = 513;
  s.HeadWidth = 512;
  s.DummyPixels = {8, 8, 0, 2};  // right, left, top, bottom
  return s;
}

std::string Code(const AcqData& s, std::int64_t xbin = 1, std::int64_t mtdump = 0) {
  CompilerSettings c;
  c.PatternAcqMode = s.AcqMode;
  CopyBuildSettings(s, c);
  return SectionCode(s, c, xbin, mtdump);
}

TEST(SectionCodeTest, EachPositionFollowsItsSetting) {
  AcqData accumulate = Settings(kAccumulate, kImage);
  EXPECT_EQ(Code(accumulate), "SINSIN");
  accumulate.TriggerMode = 1;
  EXPECT_EQ(Code(accumulate, 2), "SEHSIN");
  accumulate.SequencerFlag = 1;  // external trigger through the sequencer: 8
  EXPECT_EQ(Code(accumulate), "SBNSIN");

  AcqData frameTransfer = Settings(kFrameTransfer, kImage);
  frameTransfer.TriggerMode = 6;
  EXPECT_EQ(Code(frameTransfer), "FSNSIN");
  frameTransfer.TriggerMode = 1;
  frameTransfer.SequencerFlag = 1;  // not in the frame-transfer modes
  EXPECT_EQ(Code(frameTransfer), "FENSIN");

  EXPECT_EQ(Code(Settings(kFastKinetics, kImage)), "KINSIN");
  EXPECT_EQ(Code(Settings(kSeriesDroppingFirstFrame, kImage)), "SINTDI");
  AcqData virtualChip = Settings(kSingleScan, kImage);
  virtualChip.VirtualChip = 3;
  EXPECT_EQ(Code(virtualChip), "KIN3");
}

TEST(SectionCodeTest, LayoutsAndHeadsHaveTheirOwnCodes) {
  AcqData tracks = Settings(kSingleScan, kMultiTrack);
  tracks.MultiTrackNumber = 2;
  EXPECT_EQ(Code(tracks, 1, 5), "SINMIN");
  EXPECT_EQ(Code(tracks, 1, 0), "SINSIN");  // tracks that touch
  tracks.CustomSizeMode = 255;
  EXPECT_EQ(Code(tracks, 1, 5), "VCIN900");
  EXPECT_EQ(Code(tracks, 2, 5), "VCIH900");

  AcqData random = Settings(kSingleScan, kRandomTrack);
  random.NumberRandomTracks = 2;
  EXPECT_EQ(Code(random), "SINCIN");
  random.NumberRandomTracks = 1;
  EXPECT_EQ(Code(random), "SINSIN");

  AcqData usb = Settings(kSingleScan, kFullVerticalBinning);
  usb.IsUSB = 1;
  usb.DeviceDescription = "Tarvo USB camera";
  EXPECT_EQ(Code(usb), "VINSIN");
  usb.DeviceDescription = "Dexbox 2";
  EXPECT_EQ(Code(usb), "SINSIN");

  AcqData ampSwitch = Settings(kFastKinetics, kMultiTrack);
  ampSwitch.AmpSwitchPattern = 1;
  ampSwitch.TriggerMode = 1;
  EXPECT_EQ(Code(ampSwitch, 2, 5), "CABSIN");
  EXPECT_EQ(Code(ampSwitch, 1, 5), "CANSIN");
}

std::vector<ReadoutArea> Areas(AcqData& s, int patternAcqMode, CompilerSettings* out = nullptr) {
  CompilerSettings c;
  c.PatternAcqMode = patternAcqMode;
  EXPECT_TRUE(RebuildReadoutAreas(s, c));
  if (out) *out = c;
  return s.ReadoutAreas;
}

TEST(BuildAreasTest, AreasAreThoseTheSequencerReads) {
  // Full vertical binning: every row into one, the right column to whole bins.
  AcqData fvb = Settings(kSingleScan, kFullVerticalBinning);
  fvb.FVBHBin = 3;
  EXPECT_EQ(Areas(fvb, kSingleScan), (std::vector<ReadoutArea>{{1, 513, 510, 1, 513, 3}}));

  // Fast kinetics: the exposed rows above the offset, binned to all of them.
  AcqData kinetics = Settings(kFastKinetics, kFullVerticalBinning);
  kinetics.FKExposedRows = 10;
  kinetics.FKOffset = 5;
  EXPECT_EQ(Areas(kinetics, kFastKinetics), (std::vector<ReadoutArea>{{1, 15, 512, 6, 10, 1}}));

  // An image window: columns 3..102 in bins of 4, rows 11..40 in bins of 2.
  AcqData image = Settings(kSingleScan, kImage);
  image.ImageAreaDefault = 0;
  image.ImageHStart = 3;
  image.ImageHEnd = 102;
  image.ImageVStart = 11;
  image.ImageVEnd = 40;
  image.ImageHBin = 4;
  image.ImageVBin = 2;
  image.NumberReadoutAreas = 3;  // left over from an earlier read mode
  EXPECT_EQ(Areas(image, kSingleScan), (std::vector<ReadoutArea>{{3, 40, 102, 11, 2, 4}}));
  EXPECT_EQ(image.NumberReadoutAreas, 1);
  image.ImageAreaDefault = 1;
  EXPECT_EQ(Areas(image, kSingleScan), (std::vector<ReadoutArea>{{1, 513, 512, 1, 1, 1}}));

  // Two tracks of 5 rows over a custom size of 100 x 35: 25 free rows, gaps
  // of 12 and a rest of 1, so the first track starts 6 rows up.
  AcqData custom = Settings(kSingleScan, kMultiTrack);
  custom.CustomSizeMode = 255;
  custom.MultiTrackHeight = 5;
  custom.MultiTrackNumber = 2;
  CompilerSettings c;
  EXPECT_EQ(Areas(custom, kSingleScan, &c),
            (std::vector<ReadoutArea>{{1, 11, 100, 7, 5, 1}, {1, 28, 100, 24, 5, 1}}));
  EXPECT_TRUE(c.CustomLayoutFlag);
  EXPECT_EQ(custom.NumberReadoutAreas, 2);
  custom.CustomSizeMode = 1;  // over the head's width instead
  custom.HeadWidth = 520;
  EXPECT_EQ(Areas(custom, kSingleScan, &c).front().Right, 520);
  EXPECT_FALSE(c.CustomLayoutFlag);

  AcqData random = Settings(kSingleScan, kRandomTrack);
  random.RandomTracks = {{1, 20, 512, 11, 10, 1}, {1, 35, 512, 31, 5, 1}, {1, 59, 512, 50, 10, 1}};
  random.NumberRandomTracks = 2;
  EXPECT_EQ(Areas(random, kSingleScan),
            (std::vector<ReadoutArea>{{1, 20, 512, 11, 10, 1}, {1, 35, 512, 31, 5, 1}}));
  EXPECT_EQ(random.NumberReadoutAreas, 2);
}

TEST(BuildAreasTest, ComplexImageHasNoSequencerAreas) {
  AcqData complex = Settings(kSingleScan, kComplexImage);
  complex.ReadoutAreas = {{1, 10, 100, 1, 1, 1}};
  CompilerSettings c;
  EXPECT_FALSE(RebuildReadoutAreas(complex, c));
  EXPECT_EQ(complex.ReadoutAreas, (std::vector<ReadoutArea>{{1, 10, 100, 1, 1, 1}}));
}

TEST(CompileContextTest, RandomTracksGiveRowsAndGaps) {
  AcqData s = Settings(kSingleScan, kRandomTrack);
  s.RandomTracks = {{1, 20, 512, 11, 10, 1}, {1, 35, 512, 31, 5, 1}};
  s.NumberRandomTracks = 2;
  s.MasterFile = "C:\\heads\\Z4_master.txt";
  CompileContext context;
  ASSERT_TRUE(FillCompileContext(s, context));
  EXPECT_EQ(context.TrackCount, 2);
  EXPECT_TRUE(context.Z4Master);
  EXPECT_EQ(context.TrackRows, (std::vector<std::int32_t>{10, 5}));
  EXPECT_EQ(context.TrackGaps, (std::vector<std::int32_t>{10, 0}));  // 31 - 20 - 1

  s.MasterFile = "z4_master.txt";  // the case counts
  s.RandomTracks.assign(33, ReadoutArea{1, 1, 512, 1, 1, 1});
  s.NumberRandomTracks = 33;
  EXPECT_FALSE(FillCompileContext(s, context));
  EXPECT_FALSE(context.Z4Master);
}

TEST(RandomTrackDumpTest, DumpBlockIsRepeatedOncePerArea) {
  const auto loopBlocksWith = [](const char* name, int lines) {
    TBlock block{.Name = name};
    for (int i = 1; i <= lines; ++i) block.Lines.Append(TLoopInst{.Name = std::to_string(i)});
    TLoopBlock loopBlock;
    loopBlock.Blocks.Append(block);
    BoundedList<TLoopBlock> loopBlocks;
    loopBlocks.Append(loopBlock);
    return loopBlocks;
  };
  const auto names = [](const BoundedList<TLoopBlock>& loopBlocks) {
    std::string joined;
    for (const TLoopInst& line : loopBlocks.At(1)->BlockPtr(1)->Lines) joined += line.Name;
    return joined;
  };
  AcqData s = Settings(kSingleScan, kRandomTrack);
  s.NumberReadoutAreas = 3;
  BoundedList<TLoopBlock> dump = loopBlocksWith("RTDUMP", 2);
  ASSERT_TRUE(UnrollRandomTrackDumps(dump, s));
  EXPECT_EQ(names(dump), "121212");
  BoundedList<TLoopBlock> lowerCase = loopBlocksWith("rtdump", 2);
  ASSERT_TRUE(UnrollRandomTrackDumps(lowerCase, s));
  EXPECT_EQ(names(lowerCase), "12");
  // 3 x 22 lines do not fit a block.
  BoundedList<TLoopBlock> tooMany = loopBlocksWith("RTDUMP", 22);
  EXPECT_FALSE(UnrollRandomTrackDumps(tooMany, s));
}

// Two sections; line counts are symbols. Patterns of one word each: bit 47
// shifts a row, bit 46 a pixel (their meaning does not matter to the build),
// bit 44 marks the last row.
const char kMaster[] =
    "Version=1\n"
    "CCD=TEST\n"
    "<SINSIN><single scan>\n"
    "<LB1>\n"
    "<DUMP>\n"
    "VS-all\tR+D+E\t00000000\t00000100\t00000000\t00000000\n"
    "<\\DUMP>\n"
    "<READ>\n"
    "HS-pix\tX/XBIN\t00000001\t00000100\t00000000\t00000000\n"
    "VS-all\tY/YBIN\t00000000\t00000100\t00000000\t00000000\n"
    "<\\READ>\n"
    "<\\LB1>\n"
    "<LB2>\n"
    "<FRAME>\n"
    "DUMP\t1\t00000000\t00000000\t00000000\t00000000\n"
    "READ\t1\t00000000\t00000000\t00000000\t00000000\n"
    "<\\FRAME>\n"
    "<\\LB2>\n"
    "<\\SINSIN>\n"
    "<SEHSIN><external trigger>\n"
    "<LB1>\n<B>\nVS-all\t1\t0\t0\t0\t0\n<\\B>\n<\\LB1>\n"
    "<\\SEHSIN>\n";
const char kPatterns[] =
    "<VS-all>\n"
    "10010000\t00000000\t00000000\t00000000\t00000000\t00000000\n"
    "<HS-PIX2B10>\n"
    "01010000\t00000000\t00000000\t00000000\t00000000\t00000000\n";

class BuildTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int camera : {0, 1}) {
      PatternStore& store = stores_.SelectPatternCamera(camera);
      std::istringstream master(kMaster);
      std::istringstream patterns(kPatterns);
      ASSERT_EQ(ReadMasterStream(master, store.Sections), kPatternFileRead);
      ASSERT_EQ(ReadPatternStream(patterns, store.Patterns[0]), kPatternFileRead);
      SetPatternHeadSuffix(store, "2B10");
    }
  }

  ProgramBuild Build(PatternStore& store, AcqData& s) {
    SetPatternAcqMode(store, s.AcqMode);
    return BuildSequencerProgram(store, context_, s);
  }

  static std::string Count(const PatternStore& store, int loopBlock, int block, int line) {
    return store.LoopBlocks.At(loopBlock)->BlockPtr(block)->GetInst(line)->CountText;
  }

  PatternStores stores_;
  CompileContext context_;
};

TEST_F(BuildTest, FittingSectionIsCopiedWithItsCountsFilledIn) {
  PatternStore& store = stores_.Store(0);
  AcqData s = Settings(kSingleScan, kImage);
  ASSERT_EQ(Build(store, s), ProgramBuild::kBuilt);
  EXPECT_EQ(store.LastBuild, ProgramBuild::kBuilt);
  ASSERT_EQ(store.LoopBlocks.Count(), 2);
  EXPECT_EQ(Count(store, 1, 1, 1), "515");  // 513 rows + 0 + 2 dark rows
  EXPECT_EQ(Count(store, 1, 2, 1), "512");
  EXPECT_EQ(Count(store, 1, 2, 2), "513");
  EXPECT_TRUE(store.PatternMemoryText.has_value());
  // The section as read keeps its symbols for the next build.
  EXPECT_EQ(store.Sections.At(1)->GetLoopBlock(1)->BlockPtr(1)->GetInst(1)->CountText, "R+D+E");

  s.ImageAreaDefault = 0;
  s.ImageVBin = 3;
  s.ImageHStart = 1;
  s.ImageHEnd = 100;
  s.ImageVStart = 1;
  s.ImageVEnd = 30;
  ASSERT_EQ(Build(store, s), ProgramBuild::kBuilt);
  EXPECT_EQ(Count(store, 1, 2, 1), "100");
  EXPECT_EQ(Count(store, 1, 2, 2), "10");
  EXPECT_EQ(s.ReadoutAreas, (std::vector<ReadoutArea>{{1, 30, 100, 1, 3, 1}}));
}

TEST_F(BuildTest, EachCameraBuildsWithItsOwnCompilerSettings) {
  PatternStore& first = stores_.Store(0);
  PatternStore& second = stores_.Store(1);
  SetPatternHeadSuffix(second, "1A05");  // a speed this head has no pattern for
  AcqData s = Settings(kSingleScan, kImage);
  AcqData slower = s;
  slower.CrystalSpeed = 50.0f;
  EXPECT_EQ(Build(second, slower), ProgramBuild::kMissingPattern);
  EXPECT_EQ(Build(first, s), ProgramBuild::kBuilt);
  EXPECT_EQ(first.Settings.ClockPeriodNs, 25.0f);
  EXPECT_EQ(second.Settings.ClockPeriodNs, 50.0f);
  // A failed build leaves nothing that a refit could compile.
  EXPECT_TRUE(second.LoopBlocks.Empty());
  EXPECT_EQ(second.LastBuild, ProgramBuild::kMissingPattern);
}

TEST_F(BuildTest, BuildWithoutAFittingSectionSaysSoAndKeepsNothingOfIt) {
  PatternStore& store = stores_.Store(0);
  AcqData s = Settings(kSingleScan, kImage);
  ASSERT_EQ(Build(store, s), ProgramBuild::kBuilt);
  const std::optional<std::string> memory = store.PatternMemoryText;

  s.TriggerMode = 6;  // SSNSIN: not in the file
  EXPECT_EQ(Build(store, s), ProgramBuild::kNoSection);
  EXPECT_EQ(store.LastBuild, ProgramBuild::kNoSection);
  EXPECT_TRUE(store.LoopBlocks.Empty());
  EXPECT_EQ(store.PatternMemoryText, memory);  // the earlier text, marked as not this build's

  s.TriggerMode = 1;  // SEHSIN needs binning: SENSIN is not there either
  EXPECT_EQ(Build(store, s), ProgramBuild::kNoSection);
  s.ImageAreaDefault = 0;
  s.ImageHBin = 2;
  EXPECT_EQ(Build(store, s), ProgramBuild::kBuilt);

  AcqData complex = Settings(kSingleScan, kComplexImage);
  EXPECT_EQ(Build(store, complex), ProgramBuild::kNoSection);

  AcqData tooTall = Settings(kSingleScan, kMultiTrack);
  tooTall.MultiTrackHeight = 300;  // two tracks of 300 rows on 513
  tooTall.MultiTrackNumber = 2;
  EXPECT_EQ(Build(store, tooTall), ProgramBuild::kNoReadoutAreas);

  PatternStore unselected;
  EXPECT_EQ(Build(unselected, s), ProgramBuild::kNoPatternData);
}

}  // namespace
}  // namespace tarvo
