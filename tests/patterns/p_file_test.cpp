// The P-file reader, pattern words and the pattern store.
#include "patterns/p_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "patterns/compile_context.h"

namespace tarvo {
namespace {

// Returns only the reader's status; the patterns land in the caller's list, which may already hold
// some.
std::int32_t Read(const std::string& text, BoundedList<TPattern>& patterns) {
  std::istringstream stream(text);
  return ReadPatternStream(stream, patterns);
}

// Covers three ways a pattern ends (last-row mark, "-1", closing tag) and mixes "\n" with "\r\n"
// line ends, so a change to either rule shows up here.
const std::string kPatterns =
    "demo.pat\n"
    "bit 47 first; six groups of eight\n"
    "<VS-st>\n"
    "11110000\t11101100\t00000000\t00001001\t00000000\t00101000\n"
    "<<>>\n"
    "<HS-EXP2B10>\r\n"
    "/ rows beginning with a slash are comments\r\n"
    "00000011\t00000000\t00000000\t00000000\t00000000\t00000000\r\n"
    "00000000\t00000000\t00000000\t00000000\t00000000\t00000001\r\n"
    "-1\r\n"
    "<VS-all>\n"
    "1 1\n"
    "<\\VS-all>\n"
    "11111111 outside every pattern\n";

TEST(PatternFileTest, RowsBecomeWordsWithBit47First) {
  BoundedList<TPattern> patterns;
  ASSERT_EQ(Read(kPatterns, patterns), kPatternFileRead);
  // The lines before the first header, the "<<>>" line, the closing tag and the text after it add
  // no pattern of their own.
  ASSERT_EQ(patterns.Count(), 3);

  // The row's fourth character is the last-row mark: the pattern ends there.
  const TPattern& vsStart = *patterns.At(1);
  EXPECT_EQ(vsStart.Name, "VS-st");
  EXPECT_EQ(vsStart.WordCount, 1);
  // Tabs take no bit position, so the six groups read straight off as F0 EC 00 09 00 28.
  EXPECT_EQ(*vsStart.GetWord(1), 0xF0EC00090028u);

  // Ended by "-1"; the comment row takes no word.
  const TPattern& exposure = *patterns.At(2);
  EXPECT_EQ(exposure.Name, "HS-EXP2B10");
  ASSERT_EQ(exposure.WordCount, 2);
  EXPECT_EQ(*exposure.GetWord(1), 0x030000000000u);
  EXPECT_EQ(*exposure.GetWord(2), 0x000000000001u);

  // A blank takes a bit position as a digit does.
  const TPattern& vsAll = *patterns.At(3);
  EXPECT_EQ(vsAll.Name, "VS-all");
  ASSERT_EQ(vsAll.WordCount, 1);
  EXPECT_EQ(*vsAll.GetWord(1), (std::uint64_t{1} << 47) | (std::uint64_t{1} << 45));
}

TEST(PatternFileTest, PatternKeeps65WordsButCountsEveryRow) {
  std::string text = "<LONG>\n";
  // The ninth character lands on bit 47 - 8 = 39. The fourth is 0, so no row carries the last-row
  // mark and all 70 belong to one pattern.
  for (int i = 0; i < 70; ++i) text += "000000001\n";  // bit 39 on every row
  BoundedList<TPattern> patterns;
  ASSERT_EQ(Read(text, patterns), kPatternFileRead);  // cut off: ends at the end of the file
  TPattern pattern = patterns.Back();
  EXPECT_EQ(pattern.Words.Count(), 65);
  EXPECT_EQ(pattern.WordCount, 70);
  pattern.Placement = PlacementFlags::FromColumn1(1u << 0);
  pattern.VSValue = 2;
  // Column 1 bit 0 goes to word bit 8, and the VS value is ORed in from bit 40 up, where the dwell
  // code sits.
  const std::uint64_t flagsOnly = (std::uint64_t{1} << 8) | (std::uint64_t{2} << 40);
  EXPECT_EQ(pattern.GetWord(65), (std::uint64_t{1} << 39) | flagsOnly);
  // Rows 66 to 70 are counted but not stored, so their words consist of the flags alone. Only an
  // index outside 1 to WordCount gives nullopt.
  EXPECT_EQ(pattern.GetWord(70), flagsOnly);
  EXPECT_EQ(pattern.GetWord(71), std::nullopt);
  EXPECT_EQ(pattern.GetWord(0), std::nullopt);
}

// 0x1C7 sets exactly the six placing bits: 0x100 + 0x200 + 0x2000 + 0x2000000 + 0x4000 + 0x10 =
// 0x2006310.
TEST(PatternFileTest, PlacementFlagsGoToTheirWordBits) {
  // Column 1 bits 0, 1, 2, 6, 7 and 8 go to word bits 8, 9, 13, 25, 14 and 4;
  // bits 3 to 5 are instruction bits and place nothing.
  EXPECT_EQ(PlacementFlags::FromColumn1(0x1C7).WordBits(), 0x2006310u);
  EXPECT_EQ(PlacementFlags::FromColumn1(0x38), PlacementFlags{});
}

TEST(PatternFileTest, DurationCountsTheDwellOfEveryWordAsPlaced) {
  TPattern pattern("P");
  // Dwell codes 0, 3 and 15: 1 + 5 + 1793 clock periods.
  for (std::uint64_t code : {0u, 3u, 15u}) pattern.Words.Append(code << 40);
  // Appending to Words leaves WordCount alone, so a pattern built by hand has to set both.
  pattern.WordCount = 3;
  // The clock period goes in as nanoseconds and the duration comes out in seconds.
  EXPECT_DOUBLE_EQ(PatternDurationClocks(pattern, 25.0f), 1799 * 25e-9);
  // A VS value of 2 ORed into the codes makes them 2, 3 and 15: 3 + 5 + 1793.
  pattern.VSValue = 2;
  EXPECT_DOUBLE_EQ(PatternDurationClocks(pattern, 25.0f), 1801 * 25e-9);
}

TEST(PatternFileTest, CutOffAndOverlongFilesEnd) {
  // Runs from the empty text to the whole file, so cuts also fall inside headers, inside rows and
  // between "\r" and "\n".
  for (std::size_t length = 0; length <= kPatterns.size(); ++length) {
    BoundedList<TPattern> patterns;
    EXPECT_EQ(Read(kPatterns.substr(0, length), patterns), kPatternFileRead) << length;
  }
  BoundedList<TPattern> patterns;
  patterns.Append(TPattern("EARLIER"));
  EXPECT_EQ(Read(kPatterns + std::string(255, '0') + "\n", patterns), kPatternFileUnreadable);
  // Three complete patterns precede the 255-character line, yet the count stays 1: a failed read
  // adds none of them. A line of 254 characters is still accepted.
  EXPECT_EQ(patterns.Count(), 1);
  EXPECT_EQ(Read(kPatterns + std::string(254, '0') + "\n", patterns), kPatternFileRead);
}

TEST(PatternStoreTest, VSAllRowCountIsTheLastSuchPatternsOrEight) {
  PatternStore store;
  EXPECT_EQ(GetVSAllRowCount(store), 8);  // no lists
  store.CreateLists();
  // The names differ only in case and both match; the later pattern's 5 rows win over the earlier
  // one's 3.
  ASSERT_EQ(Read("<VS-all>\n0\n0\n0\n<\\VS-all>\n<vs-ALL>\n0\n0\n0\n0\n0\n", store.Patterns[0]),
            kPatternFileRead);
  ASSERT_EQ(Read("<HS-EXP>\n0\n", store.Patterns[1]), kPatternFileRead);
  EXPECT_EQ(GetVSAllRowCount(store), 5);
  store.Settings.ActiveSlot = 1;
  // Slot 1 holds only HS-EXP, so the count falls back to 8 although slot 0 still has its VS-all
  // patterns.
  EXPECT_EQ(GetVSAllRowCount(store), 8);
}

TEST(PatternStoreTest, FreeingDropsTheDataButNotTheSettings) {
  PatternStores stores;
  PatternStore& first = stores.SelectPatternCamera(3);
  EXPECT_EQ(stores.CurrentPatternCamera(), 3);
  EXPECT_TRUE(first.HasLists);
  EXPECT_FALSE(stores.Store(0).HasLists);
  // Each member set from here on gets a value unlike its freed state, so the checks below can tell
  // freeing from never having been filled.
  first.Settings.NameSuffix1 = "2B10";
  first.Patterns[0].Append(TPattern("VS-all"));
  first.ProgramTexts = {"-1\n"};
  first.PatternMemoryText = "-1\n";
  first.LastBuild = ProgramBuild::kBuilt;
  FreePatternData(first);
  EXPECT_FALSE(first.HasLists);
  EXPECT_TRUE(first.Patterns[0].Empty());
  EXPECT_TRUE(first.ProgramTexts.empty());
  EXPECT_FALSE(first.PatternMemoryText.has_value());
  EXPECT_EQ(first.LastBuild, ProgramBuild::kNotBuilt);
  EXPECT_EQ(first.Settings.NameSuffix1, "2B10");
  EXPECT_EQ(stores.Store(0).Settings.NameSuffix1, "");
}

TEST(PatternNameTest, HorizontalPatternsTakeTheSuffixes) {
  CompilerSettings settings;
  settings.NameSuffix1 = "2B10";
  // Names come out in upper case, while the reader keeps them as written, so looking a pattern up
  // must ignore case. "H-S" shows that a leading H alone does not earn the suffix.
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"hs-amp-rst", "HS-AMP-RST2B10"}, {"VS-all", "VS-ALL"}, {"vhbin", "VHBIN2B10"},
      {"PixClk-x", "PIXCLK-X2B10"},     {"H-S", "H-S"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TLoopInst{.Name = c.name}.MakePatternName(settings), c.expected) << c.name;
  }
  settings.NameSuffix2 = "EM";
  EXPECT_EQ(TLoopInst{.Name = "HS"}.MakePatternName(settings), "HS2B10EM");
}

}  // namespace
}  // namespace tarvo
