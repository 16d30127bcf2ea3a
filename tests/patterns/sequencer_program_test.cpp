#include "patterns/sequencer_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patterns/pattern_memory.h"
#include "patterns/section_builder.h"
#include "patterns/sequencer_program_mif.h"

namespace tarvo {
namespace {

using test::Block;
using test::Lines;
using test::LoopBlock;
using test::Pattern;
using test::StoreWith;

std::string Emitted(std::int32_t address, std::int32_t control, std::int32_t countField,
                    std::int32_t index) {
  std::string text;
  EmitInstruction(address, control, countField, index, text);
  return text;
}

TEST(SequencerProgramText, InstructionLinesCarryBinaryFieldsAndAHexComment) {
  struct Case {
    std::int32_t address, control, countField, index;
    const char* line;
  };
  const Case cases[] = {
      {0, 2, 0, 0, "00000000 00000010 00000000 00000000        00 00h 0000\n"},
      // An address above 255 travels as bit 0 of the control.
      {300, 8, 0, 1, "00101100 00001001 00000000 00000000        01 2ch 0000\n"},
      // A count of 256: the low byte all ones, the high byte zero.
      {5, 0, 255, 2, "00000101 00000000 11111111 00000000        02 05h 00ff\n"},
      {1, 0, 0x1234, 0x1a, "00000001 00000000 00110100 00010010        1a 01h 1234\n"},
      // A series of 0: the count field -1 goes out as zeros.
      {7, 0, -1, 3, "00000111 00000000 00000000 00000000        03 07h ffffffff\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Emitted(c.address, c.control, c.countField, c.index), c.line) << c.address;
  }
}

TEST(SequencerProgramText, BinaryDigitsSaturate) {
  EXPECT_EQ(ToBinaryDigits(5, 8), "00000101");
  EXPECT_EQ(ToBinaryDigits(-3, 8), "00000000");
  EXPECT_EQ(ToBinaryDigits(256, 8), "11111111");
  EXPECT_EQ(ToBinaryDigits(1000, 4), "1111");
}

TEST(SeriesLength, FollowsTheAcquisitionMode) {
  struct Case {
    std::int32_t mode;
    bool usb, virtualChip;
    std::int32_t ftFromKinetics;
    std::int64_t series, lessOne;
  };
  // Kinetics 7, accumulations 3, extra 2, fast-kinetics series 5.
  const Case cases[] = {
      {3, false, false, 0, 7 * 3 + 2, 7 * 3 + 1},
      {9, false, false, 0, 7, 6},
      {2, false, false, 0, 2 + 3, 4},
      {0, false, false, 0, 65000, 65000},
      {0, true, false, 0, 1, 65000},
      {5, true, false, 0, 65000, 65000},
      {7, false, false, 0, 65000, 65000},
      {6, false, true, 1, 65000, 65000},
      {6, false, false, 1, 2 + 7, 8},
      {6, false, false, 0, 2 + 3, 4},
      {4, false, false, 0, 5, 4},
      {1, false, false, 0, 1, 0},
  };
  for (const Case& c : cases) {
    CompilerSettings s;
    s.PatternAcqMode = c.mode;
    s.UsbHead = c.usb;
    s.VirtualChipOn = c.virtualChip;
    s.FTFromKinetics = c.ftFromKinetics;
    s.KineticsCount = 7;
    s.AccumulationCount = 3;
    s.SeriesExtra = 2;
    s.FKSeriesCount = 5;
    EXPECT_EQ(SeriesLength(s, false), c.series) << "mode " << c.mode;
    EXPECT_EQ(SeriesLength(s, true), c.lessOne) << "mode " << c.mode;
  }
}

// Loop block 1 with two blocks of patterns; loop block 2 calls them.
PatternStore TwoLevelStore() {
  return StoreWith(
      {LoopBlock({Block("CLEAN", {{"VS-all", "3", 0b1000}, {"HS-pix", "12"}}),
                  Block("READ", {{"VS-all", "1"}, {"HS-pix", "256", 0b1}})}),
       LoopBlock({Block("MAIN", {{"CLEAN", "2"}, {"READ", "SeriesLength", 0b100000}})})},
      {Pattern("VS-all", {1, 2}), Pattern("HS-PIX", {0, 0, 3})});
}

TEST(CompileLoopBlocks, AddressesPatternsAndBlocksAndMarksLastLines) {
  PatternStore store = TwoLevelStore();
  CompileContext context;
  ASSERT_EQ(CompilePatternRam(store), ProgramBuild::kBuilt);
  ASSERT_EQ(CompileLoopBlocks(store, context), ProgramBuild::kBuilt);
  ASSERT_EQ(store.ProgramTexts.size(), 2u);
  // VS-all at 0 (2 words), HS-PIX at 2 (3 words), HS-PIX with flag bit 0 at 5.
  EXPECT_EQ(
      Lines(store.ProgramTexts[0]),
      (std::vector<std::string>{"00000000 00001000 00000010 00000000        00 00h 0002",
                                "00000010 00000010 00001011 00000000        01 02h 000b",
                                "00000000 00000000 00000000 00000000        02 00h 0000",
                                "00000101 00000010 11111111 00000000        03 05h 00ff", "-1"}));
  // READ starts at instruction 2 and is the block's last line; in mode 0 its
  // series is endless (65000 repeats), control bit 5 giving 4.
  EXPECT_EQ(
      Lines(store.ProgramTexts[1]),
      (std::vector<std::string>{"00000000 00000000 00000001 00000000        00 00h 0001",
                                "10000010 00000100 11100111 11111101        01 82h fde7", "-1"}));
}

TEST(CompileLoopBlocks, SplitsLongSeriesIntoInstructionsOf65000) {
  PatternStore store = TwoLevelStore();
  store.Settings.PatternAcqMode = 3;
  store.Settings.KineticsCount = 1000;
  store.Settings.AccumulationCount = 100;
  CompileContext context;
  CompilePatternRam(store);
  ASSERT_EQ(CompileLoopBlocks(store, context), ProgramBuild::kBuilt);
  const std::vector<std::string> lines = Lines(store.ProgramTexts[1]);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "00000010 00000100 11100111 11111101        01 02h fde7");  // 64999
  EXPECT_EQ(lines[2], "10000010 00000100 10110111 10001000        02 82h 88b7");  // 34999
}

TEST(CompileLoopBlocks, UsbHeadLeavesOutZeroCountsAndMovesTheMark) {
  PatternStore store = StoreWith({LoopBlock({Block("A", {{"P", "1"}}), Block("B", {{"P", "2"}})}),
                                  LoopBlock({Block("MAIN", {{"A", "4"}, {"B", "3"}, {"A", "0"}})})},
                                 {Pattern("P", {0})});
  store.Settings.UsbHead = true;
  CompileContext context;
  CompilePatternRam(store);
  ASSERT_EQ(CompileLoopBlocks(store, context), ProgramBuild::kBuilt);
  EXPECT_EQ(
      Lines(store.ProgramTexts[1]),
      (std::vector<std::string>{"00000000 00000000 00000011 00000000        00 00h 0003",
                                "10000001 00000000 00000010 00000000        01 81h 0002",
                                "00000000 00000000 00000000 00000000        02 00h 0000", "-1"}));
}

TEST(PatternMemory, PlacesEachPatternAndFlagCombinationOnce) {
  PatternStore store =
      StoreWith({LoopBlock({Block("A", {{"HS-pix", "1"}, {"HS-pix", "1", 0b1}, {"hs-PIX", "1"}}),
                            Block("B", {{"HS-pix", "2", 0b1}})})},
                {Pattern("HS-PIX", {0, 1}, 0xF0EC'0009'0028)});
  ASSERT_EQ(CompilePatternRam(store), ProgramBuild::kBuilt);
  // The second copy carries placement bit 0 at word bit 8, and the last-row
  // mark and dwell code 1 sit in the second word of each copy.
  EXPECT_EQ(Lines(*store.PatternMemoryText),
            (std::vector<std::string>{
                "11110000 11101100 00000000 00001001 00000000 00101000         00",
                "11110001 11101100 00000000 00001001 00000000 00101000         01",
                "11110000 11101100 00000000 00001001 00000001 00101000         02",
                "11110001 11101100 00000000 00001001 00000001 00101000         03", "-1"}));
}

TEST(PatternMemory, VerticalShiftPatternsTakeTheVsSettingInTheirDwell) {
  PatternStore store = StoreWith({LoopBlock({Block("A", {{"VS-all", "1"}, {"Vs-odd", "1"}})})},
                                 {Pattern("VS-all", {0}), Pattern("Vs-odd", {0})});
  store.Settings.VSSetting = 3;
  ASSERT_EQ(CompilePatternRam(store), ProgramBuild::kBuilt);
  EXPECT_EQ(Lines(*store.PatternMemoryText),
            (std::vector<std::string>{
                "00010011 00000000 00000000 00000000 00000000 00000000         00",
                "00010000 00000000 00000000 00000000 00000000 00000000         01", "-1"}));
}

TEST(CompileFailures, LeaveTheStoreWithoutTextsAndSayWhy) {
  PatternStore missingPattern = TwoLevelStore();
  missingPattern.LoopBlocks.At(1)->Blocks.At(2)->Lines.Append(TLoopInst{"1", 0, 0, 0, 0, "GONE"});
  EXPECT_EQ(CompilePatternRam(missingPattern), ProgramBuild::kMissingPattern);
  EXPECT_FALSE(missingPattern.PatternMemoryText);

  // Only the top loop block names a block that doesn't exist: the texts that
  // an earlier compile left are dropped too.
  PatternStore missingBlock = TwoLevelStore();
  CompileContext context;
  CompilePatternRam(missingBlock);
  ASSERT_EQ(CompileLoopBlocks(missingBlock, context), ProgramBuild::kBuilt);
  missingBlock.LoopBlocks.At(2)->Blocks.At(1)->Lines.Append(TLoopInst{"1", 0, 0, 0, 0, "GONE"});
  EXPECT_EQ(CompileLoopBlocks(missingBlock, context), ProgramBuild::kMissingBlock);
  EXPECT_TRUE(missingBlock.ProgramTexts.empty());
  EXPECT_EQ(missingBlock.LastBuild, ProgramBuild::kMissingBlock);
}

TEST(CompileFailures, ProgramsBeyondWhatTheHeadHoldsAreRefused) {
  // 513 words of pattern memory.
  TPattern big = Pattern("BIG", {0});
  big.WordCount = kPatternMemoryWords + 1;
  PatternStore tooManyWords = StoreWith({LoopBlock({Block("A", {{"BIG", "1"}})})}, {big});
  EXPECT_EQ(CompilePatternRam(tooManyWords), ProgramBuild::kTooLarge);

  // A count beyond 16 bits.
  PatternStore longCount =
      StoreWith({LoopBlock({Block("A", {{"P", "65537"}})})}, {Pattern("P", {0})});
  CompileContext context;
  CompilePatternRam(longCount);
  EXPECT_EQ(CompileLoopBlocks(longCount, context), ProgramBuild::kTooLarge);

  // A series that needs more instructions than the program holds.
  PatternStore longSeries = TwoLevelStore();
  longSeries.Settings.PatternAcqMode = 3;
  longSeries.Settings.KineticsCount = 65000;
  longSeries.Settings.AccumulationCount = 200;
  CompilePatternRam(longSeries);
  EXPECT_EQ(CompileLoopBlocks(longSeries, context), ProgramBuild::kTooLarge);

  // More instructions than one loop block's program holds (a block starting
  // at 128 could not even be called: the mark shares its address field).
  TBlock filler = Block("FILL", {});
  for (int i = 0; i < 65; ++i) filler.Lines.Append(TLoopInst{"1", 0, 0, 0, 0, "P"});
  PatternStore deep = StoreWith({LoopBlock({filler, filler})}, {Pattern("P", {0})});
  CompilePatternRam(deep);
  EXPECT_EQ(CompileLoopBlocks(deep, context), ProgramBuild::kTooLarge);
  EXPECT_TRUE(deep.ProgramTexts.empty());
}

// Random tracks: loop block 1 reads a track (READROWS) and dumps the gap after
// it (DUMPROWS), loop block 2 calls them per track (RTPART2R), loop block 3
// runs the tracks (RNDTRKS).
PatternStore RandomTrackStore() {
  return StoreWith(
      {LoopBlock({Block("READROWS", {{"VS-all", "1"}, {"HS-pix", "RTREAD"}, {"VS-all", "2"}}),
                  Block("DUMPROWS", {{"VS-dump", "RTDUMP"}, {"VS-all", "1"}})}),
       LoopBlock(
           {Block("RTPART2R",
                  {{"DUMPROWS", "1"}, {"READROWS", "1"}, {"READROWS", "1"}, {"DUMPROWS", "1"}})}),
       LoopBlock({Block("RNDTRKS", {{"RTPART2R", "1"}, {"RTPART2R", "1"}})})},
      {Pattern("VS-all", {0}), Pattern("HS-PIX", {0}), Pattern("VS-DUMP", {0})});
}

TEST(RandomTracks, BlocksAreCompiledOncePerTrack) {
  PatternStore store = RandomTrackStore();
  CompileContext context;
  context.ReadMode = 2;
  context.TrackCount = 2;
  context.TrackRows = {10, 10};
  context.TrackGaps = {5, 0};
  CompilePatternRam(store);
  ASSERT_EQ(CompileLoopBlocks(store, context), ProgramBuild::kBuilt);

  // READROWS twice with 10 rows each, then DUMPROWS once for the gap of 5.
  EXPECT_EQ(
      Lines(store.ProgramTexts[0]),
      (std::vector<std::string>{"00000000 00000000 00000000 00000000        00 00h 0000",
                                "00000001 00000000 00001001 00000000        01 01h 0009",
                                "00000000 00000010 00000001 00000000        02 00h 0001",
                                "00000000 00000000 00000000 00000000        03 00h 0000",
                                "00000001 00000000 00001001 00000000        04 01h 0009",
                                "00000000 00000010 00000001 00000000        05 00h 0001",
                                "00000010 00000000 00000100 00000000        06 02h 0004",
                                "00000000 00000010 00000000 00000000        07 00h 0000", "-1"}));
  // Per track: the gap's DUMPROWS copy (only the first track has one, at
  // 3 + 2 x 0 + 3 x 1), the line after it, that track's READROWS copy (0, 3)
  // and the last line (a call of DUMPROWS at 3, marked).
  EXPECT_EQ(
      Lines(store.ProgramTexts[1]),
      (std::vector<std::string>{"00000110 00000000 00000000 00000000        00 06h 0000",
                                "00000000 00000000 00000000 00000000        01 00h 0000",
                                "00000000 00000000 00000000 00000000        02 00h 0000",
                                "10000011 00000000 00000000 00000000        03 83h 0000",
                                "00000000 00000000 00000000 00000000        04 00h 0000",
                                "00000011 00000000 00000000 00000000        05 03h 0000",
                                "10000011 00000000 00000000 00000000        06 83h 0000", "-1"}));
  // Per track: the first line as written, then each track's RTPART2R copy
  // (4 long), the last one marked.
  EXPECT_EQ(
      Lines(store.ProgramTexts[2]),
      (std::vector<std::string>{"00000000 00000000 00000000 00000000        00 00h 0000",
                                "00000000 00000000 00000000 00000000        01 00h 0000",
                                "00000000 00000000 00000000 00000000        02 00h 0000",
                                "10000100 00000000 00000000 00000000        03 84h 0000", "-1"}));
}

TEST(RandomTracks, MoreThanTheUnrollingHoldsIsRefused) {
  CompileContext context;
  context.ReadMode = 2;
  context.TrackCount = 2;
  context.TrackRows = {10, 10};
  context.TrackGaps = {5, 0};

  // An RNDTRKS block holds three lines at most.
  PatternStore longTracks = RandomTrackStore();
  longTracks.LoopBlocks.At(3)->Blocks.At(1)->Lines.Append(TLoopInst{"1", 0, 0, 0, 0, "RTPART2R"});
  longTracks.LoopBlocks.At(3)->Blocks.At(1)->Lines.Append(TLoopInst{"1", 0, 0, 0, 0, "RTPART2R"});
  CompilePatternRam(longTracks);
  EXPECT_EQ(CompileLoopBlocks(longTracks, context), ProgramBuild::kTooLarge);

  // A track count that the context has no rows for.
  PatternStore store = RandomTrackStore();
  context.TrackCount = 3;
  CompilePatternRam(store);
  EXPECT_EQ(CompileLoopBlocks(store, context), ProgramBuild::kTooLarge);
}

TEST(MemoryInitializationFile, HoldsTheWordsAsTheMemoryDoesAndZerosTheRest) {
  const std::string header = "ADDRESS_RADIX=HEX;\nDATA_RADIX=BIN;\nCONTENT BEGIN\n";
  // Instructions: the bytes of each half swapped, the top 3 bits dropped.
  const std::string program =
      "00000000 00000010 00000000 00000000        00 00h 0000\n"
      "00101100 00001001 11111111 00000001        01 2ch 01ff\n"
      "-1\n";
  EXPECT_EQ(TMIF::ConvertToMif(program, MifFormat::kPatternProgram),
            "WIDTH=29;\nDEPTH=128;\n\n" + header +
                "00 : 00010000000000000000000000000;\n"
                "01 : 01001001011000000000111111111;\n"
                "[02..7f] : 00000000000000000000000000000;\n"
                "END;");
  // Pattern words: low byte first.
  const std::string memory =
      "11110000 11101100 00000000 00001001 00000000 00101000         00\n-1\n";
  EXPECT_EQ(TMIF::ConvertToMif(memory, MifFormat::kPatternMemory),
            "WIDTH=48;\nDEPTH=512;\n\n" + header +
                "000 : 001010000000000000001001000000001110110011110000;\n"
                "[001..1ff] : 000000000000000000000000000000000000000000000000;\n"
                "END;");
  EXPECT_EQ(TMIF::ConvertToMif(std::string(513, '0') + "\n-1\n", MifFormat::kCallingProgram),
            "Line with more than 512 characters: OUT OF RANGE!");
}

}  // namespace
}  // namespace tarvo
