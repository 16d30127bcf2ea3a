// The master-file reader: block lines, the file's structure, and what it does
// with files outside its format or cut off.
#include "patterns/master_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tarvo {
namespace {

namespace fs = std::filesystem;

std::int32_t Read(const std::string& text, BoundedList<TTrigger>& sections) {
  std::istringstream stream(text);
  return ReadMasterStream(stream, sections);
}

// Two sections, CRLF line ends, comments between header and sections, empty
// lines between sections and blocks, and a line holding only a carriage return
// between loop blocks.
const std::string kTwoSections =
    "Version = 1\r\n"
    "CCD = TEST512\r\n"
    "Clock lines: see the P-file.\r\n"
    "<SINSIN><single scan, internal trigger>\r\n"
    "<LB1>\r\n"
    "<EXPOSE>\r\n"
    "HS-EXP\tExpTime\t00000110\t00000111\t000000001\t00000000\r\n"
    "VS-all\t1\t00000000\t00000100\t00000000\t00000000\r\n"
    "<\\EXPOSE>\r\n"
    "\n"
    "<READ>\r\n"
    "HS-pix\tX\t00000001\t00000100\t00000000\t00000000\r\n"
    "<\\READ>\r\n"
    "<\\LB1>\r\n"
    "\r\n"
    "<LB2>\r\n"
    "<MAIN>\r\n"
    "EXPOSE\t1\t00000000\t00000000\t00000000\t00000000\r\n"
    "READ\tY\t00000000\t00000000\t00000000\t00000000\r\n"
    "<\\MAIN>\r\n"
    "<\\LB2>\r\n"
    "<\\SINSIN>\r\n"
    "\n"
    "<SEHSIN><external trigger, binned>\r\n"
    "<LB1>\r\n"
    "<ONE>\r\n"
    "HS-EXP\t1\t00000000\t00000001\t00000000\t00000000\r\n"
    "<\\ONE>\r\n"
    "<\\LB1>\r\n"
    "<\\SEHSIN>\r\n";

TEST(BlockLineTest, ColumnsFollowTheOneSeparatorAfterTheCount) {
  struct Case {
    const char* line;
    const char* name;
    const char* count;
    std::uint32_t columns[4];
  };
  const Case cases[] = {
      {"HS-EXP\tExpTime\t00000110\t00000111\t000000001\t00000000",
       "HS-EXP",
       "ExpTime",
       {6, 7, 1, 0}},
      // A second TAB after the count: column 1 reads 0 and the columns shift.
      {"HS-EXP\tExpTime\t\t00000110\t00000111\t000000001\t00000000",
       "HS-EXP",
       "ExpTime",
       {0, 6, 7, 1}},
      // Any character but "1" is a zero bit; blanks separate as TABs do.
      {"  VS-all   12 10x1 1 0 11", "VS-all", "12", {9, 1, 0, 3}},
      // A carriage return at the end of the line ends the last column.
      {"A\t0\t1\t1\t1\t101\r", "A", "0", {1, 1, 1, 5}},
  };
  for (const Case& c : cases) {
    const std::optional<TLoopInst> inst = ParseBlockLine(c.line);
    ASSERT_TRUE(inst.has_value()) << c.line;
    EXPECT_EQ(inst->Name, c.name) << c.line;
    EXPECT_EQ(inst->CountText, c.count) << c.line;
    EXPECT_EQ(inst->Column1, c.columns[0]) << c.line;
    EXPECT_EQ(inst->Column2, c.columns[1]) << c.line;
    EXPECT_EQ(inst->Column3, c.columns[2]) << c.line;
    EXPECT_EQ(inst->Column4, c.columns[3]) << c.line;
  }
}

TEST(BlockLineTest, BackslashLineIsAnEmptyLineAndShortOrBlankLinesAreRejected) {
  EXPECT_EQ(ParseBlockLine("  \\anything"), TLoopInst{});
  const char* rejected[] = {
      "",
      " \t\r",
      "HS-EXP",
      "HS-EXP\tExpTime",
      "HS-EXP\tExpTime\t",
      "HS-EXP\tExpTime\t00000110\t00000111\t000000001",
      "HS-EXP\tExpTime\t\t00000110\t00000111",
      "A23456789012345678901234567890\t1\t0\t0\t0\t0",  // a name of 30 characters
      "A\t123456789012345678901234567890\t0\t0\t0\t0",  // a count of 30 characters
  };
  for (const char* line : rejected) EXPECT_FALSE(ParseBlockLine(line).has_value()) << line;
  EXPECT_TRUE(ParseBlockLine("A2345678901234567890123456789\t1\t0\t0\t0\t0").has_value());
}

TEST(MasterFileTest, ReadsSectionsLoopBlocksBlocksAndLines) {
  BoundedList<TTrigger> sections;
  ASSERT_EQ(Read(kTwoSections, sections), kPatternFileRead);
  ASSERT_EQ(sections.Count(), 2);
  const TTrigger& single = *sections.At(1);
  EXPECT_EQ(single.Name, "SINSIN");
  ASSERT_EQ(single.LoopBlockCount(), 2);
  const TLoopBlock& lb1 = *single.GetLoopBlock(1);
  EXPECT_EQ(lb1.Name, "LB1");
  ASSERT_EQ(lb1.BlockCount(), 2);
  EXPECT_EQ(lb1.BlockPtr(1)->Name, "EXPOSE");
  EXPECT_EQ(lb1.BlockPtr(2)->Name, "READ");
  ASSERT_EQ(lb1.BlockPtr(1)->LineCount(), 2);
  const TLoopInst& vs = *lb1.BlockPtr(1)->GetInst(2);
  EXPECT_EQ(vs.Name, "VS-all");
  EXPECT_EQ(vs.CountText, "1");
  EXPECT_EQ(vs.Column2, 4u);
  EXPECT_EQ(lb1.BlockPtr(3), nullptr);
  EXPECT_EQ(lb1.BlockPtr(2)->GetInst(0), nullptr);
  const TLoopBlock& lb2 = *single.GetLoopBlock(2);
  EXPECT_EQ(lb2.Name, "LB2");
  EXPECT_EQ(lb2.BlockPtr(1)->GetInst(2)->CountText, "Y");
  EXPECT_EQ(sections.At(2)->Name, "SEHSIN");
  EXPECT_EQ(sections.At(2)->GetLoopBlock(1)->BlockPtr(1)->LineCount(), 1);
}

TEST(MasterFileTest, VersionOtherThanOneIsFoundButAddsNothing) {
  BoundedList<TTrigger> sections;
  std::string text = kTwoSections;
  text.replace(text.find("= 1"), 3, "= 2");
  EXPECT_EQ(Read(text, sections), kPatternFileRead);
  EXPECT_TRUE(sections.Empty());
}

TEST(MasterFileTest, LineHoldingMinusOneWhereASectionMayStartEndsTheFile) {
  BoundedList<TTrigger> sections;
  std::string text = kTwoSections;
  text.insert(text.find("<SEHSIN>"), "end of sections: -1\r\n");
  EXPECT_EQ(Read(text, sections), kPatternFileRead);
  ASSERT_EQ(sections.Count(), 1);
  EXPECT_EQ(sections.At(1)->Name, "SINSIN");
}

TEST(MasterFileTest, FileOutsideTheFormatGivesThreeAndAddsNothing) {
  const auto replaced = [](const std::string& from, const std::string& to) {
    std::string text = kTwoSections;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::pair<const char*, std::string> cases[] = {
      {"no version line", replaced("Version = 1", "Release 1")},
      {"version without =", replaced("Version = 1", "Version 1")},
      {"no CCD line", replaced("CCD = TEST512", "sensor TEST512")},
      {"CCD without =", replaced("CCD = TEST512", "CCD TEST512")},
      {"blank line in a block", replaced("<\\READ>", "\r\n<\\READ>")},
      {"short block line", replaced("\t00000000\t00000000\r\n<\\READ>", "\r\n<\\READ>")},
      {"tag without >", replaced("<ONE>", "<ONE")},
      {"closing tag for an opening one", replaced("<LB2>", "<\\LB2>")},
      {"section name of 30 characters", replaced("<SEHSIN>", "<" + std::string(30, 'S') + ">")},
      // The carriage return counts: 298 characters and the CR.
      {"line of 299 characters", replaced("Clock lines: see the P-file.", std::string(298, 'c'))},
  };
  for (const auto& [what, text] : cases) {
    BoundedList<TTrigger> sections;
    sections.Append(TTrigger{.Name = "EARLIER"});
    EXPECT_EQ(Read(text, sections), kPatternFileUnreadable) << what;
    EXPECT_EQ(sections.Count(), 1) << what;
  }
  BoundedList<TTrigger> sections;
  EXPECT_EQ(Read(replaced("Clock lines: see the P-file.", std::string(297, 'c')), sections),
            kPatternFileRead);
}

TEST(MasterFileTest, FileCutOffAnywhereEndsWithWhatWasRead) {
  for (std::size_t length = 0; length < kTwoSections.size(); ++length) {
    BoundedList<TTrigger> sections;
    const std::int32_t result = Read(kTwoSections.substr(0, length), sections);
    EXPECT_TRUE(result == kPatternFileRead || result == kPatternFileUnreadable) << length;
  }
  // Cut after the first block line of the second section.
  const std::string cut = kTwoSections.substr(0, kTwoSections.find("<\\ONE>"));
  BoundedList<TTrigger> sections;
  ASSERT_EQ(Read(cut, sections), kPatternFileRead);
  ASSERT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections.At(2)->GetLoopBlock(1)->BlockPtr(1)->LineCount(), 1);
}

TEST(MasterFileTest, ArbitraryBytesEndTheReader) {
  std::mt19937 random(5);
  const std::string alphabet = "<>\\-1=0 \t\r\nVersionCCDab";
  for (int round = 0; round < 300; ++round) {
    std::string text = round % 2 ? "Version=1\nCCD=x\n" : "";
    for (int i = 0; i < 400; ++i) text += alphabet[random() % alphabet.size()];
    BoundedList<TTrigger> sections;
    const std::int32_t result = Read(text, sections);
    EXPECT_TRUE(result == kPatternFileRead || result == kPatternFileUnreadable);
  }
}

TEST(MasterFileTest, ListsKeepTheirFirst65Entries) {
  std::string text = "Version=1\nCCD=x\n<SINSIN><many>\n<LB1>\n<B>\n";
  for (int i = 1; i <= 70; ++i) text += "L" + std::to_string(i) + "\t1\t0\t0\t0\t0\n";
  text += "<\\B>\n<\\LB1>\n<\\SINSIN>\n";
  for (int i = 1; i <= 66; ++i) text += "<S" + std::to_string(i) + "><>\n<\\S>\n";
  BoundedList<TTrigger> sections;
  ASSERT_EQ(Read(text, sections), kPatternFileRead);
  EXPECT_EQ(sections.Count(), 65);
  EXPECT_EQ(sections.Back().Name, "S64");  // SINSIN and S1..S64
  const TBlock& block = *sections.At(1)->GetLoopBlock(1)->BlockPtr(1);
  EXPECT_EQ(block.LineCount(), 65);
  EXPECT_EQ(block.Lines.Back().Name, "L65");
}

// The test program's archive holds a master.txt of one section, ARCHIV.
class MasterFileSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        fs::temp_directory_path() / ("tarvo_master_file_" + std::to_string(std::random_device{}()));
    fs::create_directories(directory_);
    std::ofstream(directory_ / "master.txt", std::ios::binary) << kTwoSections;
    std::ofstream(directory_ / "trydir.ini", std::ios::binary) << "[System]\r\nTryDir=1\r\n";
    std::ofstream(directory_ / "archive.ini", std::ios::binary) << "[System]\r\nTryDir=0\r\n";
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string Path(const char* name) const { return (directory_ / name).string(); }

  std::vector<std::string> SectionNames(const char* file, const char* ini) {
    PatternStore store;
    EXPECT_EQ(ReadMasterFile(store, Path(file), Path(ini)), kPatternFileRead) << file << ini;
    std::vector<std::string> names;
    for (const TTrigger& section : store.Sections) names.push_back(section.Name);
    return names;
  }

  fs::path directory_;
};

TEST_F(MasterFileSourceTest, DiskFileIsReadUnderTryDirElseTheArchiveMember) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(SectionNames("master.txt", "trydir.ini"), (Names{"SINSIN", "SEHSIN"}));
  EXPECT_EQ(SectionNames("master.txt", "archive.ini"), Names{"ARCHIV"});
  // Not on disk: the archive member of the same name.
  fs::remove(directory_ / "master.txt");
  EXPECT_EQ(SectionNames("master.txt", "trydir.ini"), Names{"ARCHIV"});
}

TEST_F(MasterFileSourceTest, ReadingAgainAppendsAndAMissingFileChangesNothing) {
  PatternStore store;
  ASSERT_EQ(ReadMasterFile(store, Path("master.txt"), Path("trydir.ini")), kPatternFileRead);
  ASSERT_EQ(ReadMasterFile(store, Path("master.txt"), Path("trydir.ini")), kPatternFileRead);
  EXPECT_EQ(store.Sections.Count(), 4);
  EXPECT_EQ(ReadMasterFile(store, Path("absent.txt"), Path("trydir.ini")), kPatternFileUnreadable);
  EXPECT_EQ(store.Sections.Count(), 4);
}

}  // namespace
}  // namespace tarvo
