// The INI functions against one table of cases. The same expectations hold on
// Windows, where the system's private-profile functions answer (the test runs
// under Wine), and on POSIX systems, where our own reader and writer must
// behave the same way.
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace tarvo::platform {
namespace {

namespace fs = std::filesystem;

// Ends with a line that has no line break.
constexpr const char* kReadFixture =
    "; settings of the test head\n"
    "[General]\n"
    "Name=Alpha\n"
    "  Spaced Key  =   value with blanks   \n"
    "Quoted=\"  in quotes  \"\n"
    "Single='single'\n"
    "Unbalanced=\"open\n"
    "Inner=a \"b\" c\n"
    "Empty=\n"
    "Long=abcdefghij\n"
    "Eq=a=b\n"
    ";Commented=1\n"
    "Minus=-12\n"
    "Padded=  7 \n"
    "Trailing=12abc\n"
    "Word=abc\n"
    "Plus=+5\n"
    "Hex=0x10\n"
    "\n"
    "  [ Other Section ]  \n"
    "Key=other\n"
    "[Last]\n"
    "k = v";

// Owns a directory below the system's temporary one for as long as the object lives. Its
// destructor removes the directory with everything in it, so paths from File() are of use only
// until then.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    // The steady clock's current count goes into the name, so directories made one after another,
    // as in the write test's loop, do not share files.
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = fs::temp_directory_path() / ("tarvo_platform_" + std::to_string(stamp));
    fs::create_directories(path_);
  }
  ~ScratchDirectory() {
    // With an error code to fill, remove_all reports a failure there instead of throwing; an
    // exception leaving a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Replaces the file's whole content. Binary mode matters on Windows, where text mode would turn
// the "\r\n" of the write fixture into "\r\r\n". The stream closes on return, so the functions
// under test find the complete text.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// Returns the bytes untranslated, so line breaks can be compared exactly. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

enum class Source { kFixture, kMissingFile };

// One lookup and its answer. The capacity counts a terminating null as the system call does, so at
// most capacity - 1 characters come back: the ten letters of "abcdefghij" need 11, 10 gives
// "abcdefghi", and 1 gives an empty string.
struct ReadCase {
  Source source;
  const char* section;
  const char* key;
  const char* defaultValue;
  std::size_t capacity;
  const char* expected;
};

// Section and key match without regard to case or surrounding blanks. One pair of enclosing quotes
// is removed before the value is cut, so "Quoted" with capacity 5 gives two blanks and "in". A
// default is cut too and loses its trailing blanks but keeps its leading ones. "Key" exists only
// in another section, so asking for it in "General" gives the default.
TEST(IniFile, ReadsStringsAsTheSystemDoes) {
  const ReadCase cases[] = {
      {Source::kFixture, "General", "Name", "d", 64, "Alpha"},
      {Source::kFixture, "GENERAL", "nAmE", "d", 64, "Alpha"},
      {Source::kFixture, "  General ", "Name ", "d", 64, "Alpha"},
      {Source::kFixture, "General", "Spaced Key", "d", 64, "value with blanks"},
      {Source::kFixture, "General", "Quoted", "d", 64, "  in quotes  "},
      {Source::kFixture, "General", "Quoted", "d", 5, "  in"},
      {Source::kFixture, "General", "Single", "d", 64, "single"},
      {Source::kFixture, "General", "Unbalanced", "d", 64, "\"open"},
      {Source::kFixture, "General", "Inner", "d", 64, "a \"b\" c"},
      {Source::kFixture, "General", "Empty", "d", 64, ""},
      {Source::kFixture, "General", "Long", "d", 11, "abcdefghij"},
      {Source::kFixture, "General", "Long", "d", 10, "abcdefghi"},
      {Source::kFixture, "General", "Long", "d", 4, "abc"},
      {Source::kFixture, "General", "Long", "d", 1, ""},
      {Source::kFixture, "General", "Eq", "d", 64, "a=b"},
      {Source::kFixture, "General", "Commented", "d", 64, "d"},
      {Source::kFixture, "General", "Missing", "default", 64, "default"},
      {Source::kFixture, "General", "Missing", "defaultvalue", 5, "defa"},
      {Source::kFixture, "General", "Missing", "  def  ", 64, "  def"},
      {Source::kFixture, "General", "Key", "d", 64, "d"},
      {Source::kFixture, "Nowhere", "Name", "dflt", 64, "dflt"},
      {Source::kFixture, "other section", "KEY", "d", 64, "other"},
      {Source::kFixture, "Last", "K", "d", 64, "v"},
      {Source::kMissingFile, "General", "Name", "fallback", 64, "fallback"},
  };
  ScratchDirectory directory;
  const std::string fixture = directory.File("read.ini");
  WriteFile(fixture, kReadFixture);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "[" << c.section << "] " << c.key << " capacity " << c.capacity);
    // Nothing creates none.ini, so this path stands for a file that does not exist.
    const std::string path = c.source == Source::kFixture ? fixture : directory.File("none.ini");
    EXPECT_EQ(ReadIniString(c.section, c.key, c.defaultValue, c.capacity, path), c.expected);
  }
}

struct IntCase {
  Source source;
  const char* section;
  const char* key;
  std::int32_t defaultValue;
  std::int32_t expected;
};

// The default answers only for a missing file, section or key, or an empty value. Text that does
// not start with a number gives 0 instead, as "Word" does, and digits are read up to the first
// other character, so "12abc" gives 12. A 0x prefix selects hexadecimal: 0x10 is 16.
TEST(IniFile, ReadsIntegersAsTheSystemDoes) {
  const IntCase cases[] = {
      {Source::kFixture, "General", "Minus", 5, -12},
      {Source::kFixture, "General", "Padded", 5, 7},
      {Source::kFixture, "General", "Trailing", 5, 12},
      {Source::kFixture, "General", "Word", 5, 0},
      {Source::kFixture, "General", "Plus", 5, 5},
      {Source::kFixture, "General", "Hex", 5, 16},
      {Source::kFixture, "General", "Quoted", 5, 0},
      {Source::kFixture, "General", "Empty", 5, 5},
      {Source::kFixture, "General", "Missing", -7, -7},
      {Source::kFixture, "Nowhere", "Minus", 42, 42},
      {Source::kMissingFile, "General", "Minus", 3, 3},
  };
  ScratchDirectory directory;
  const std::string fixture = directory.File("read.ini");
  WriteFile(fixture, kReadFixture);
  for (const IntCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.section << "] " << c.key);
    const std::string path = c.source == Source::kFixture ? fixture : directory.File("none.ini");
    EXPECT_EQ(ReadIniInt(c.section, c.key, c.defaultValue, path), c.expected);
  }
}

// Windows rewrites a file in its own layout where ours keeps every byte; the
// two agree on a file already in that layout (CR LF, no blank lines, no blanks
// around '='), which is what this table uses.
constexpr const char* kWriteFixture =
    "; head settings\r\n"
    "[First]\r\n"
    "a=1\r\n"
    "; note\r\n"
    "b=2\r\n"
    "[Second]\r\n"
    "Key=old\r\n"
    "other=x\r\n";

// One write and the file it should leave. Without expected bytes the test falls back on weaker
// checks, because the layout around a new section is left open.
struct WriteCase {
  const char* what;
  std::optional<std::string> initial;  // nothing: the file does not exist yet
  const char* section;
  const char* key;
  const char* value;
  std::optional<std::string> expected;  // nothing: only the start is fixed
};

// "second" finds "[Second]" and the header keeps its spelling. A new key goes at the end of its
// own section, not of the file: "c=3" lands after "b=2" and before "[Second]". If the last line
// has no line break, it gets one first; otherwise "k=1" and "j=2" would run together.
TEST(IniFile, WritesOneKeyAndKeepsTheRestOfTheFile) {
  const std::string fixture = kWriteFixture;
  const WriteCase cases[] = {
      {"replaces a key", fixture, "second", "Key", "new value",
       "; head settings\r\n[First]\r\na=1\r\n; note\r\nb=2\r\n[Second]\r\nKey=new value\r\n"
       "other=x\r\n"},
      {"adds a key after the section's last line", fixture, "First", "c", "3",
       "; head settings\r\n[First]\r\na=1\r\n; note\r\nb=2\r\nc=3\r\n[Second]\r\nKey=old\r\n"
       "other=x\r\n"},
      {"ends the last line before adding after it", std::string("[A]\r\nk=1"), "A", "j", "2",
       "[A]\r\nk=1\r\nj=2\r\n"},
      {"adds a section at the end", fixture, "Third", "z", "9", std::nullopt},
      {"creates the file", std::nullopt, "New", "key", "v", std::nullopt},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own directory, so the one that creates the file cannot find one left by
    // an earlier case.
    ScratchDirectory directory;
    const std::string path = directory.File("write.ini");
    if (c.initial) WriteFile(path, *c.initial);

    ASSERT_TRUE(WriteIniString(c.section, c.key, c.value, path));

    // No case writes "ERROR", so a key that was not stored cannot pass by way of the default.
    EXPECT_EQ(ReadIniString(c.section, c.key, "ERROR", 64, path), c.value);
    const std::string written = ReadFile(path);
    if (c.expected) {
      EXPECT_EQ(written, *c.expected);
    } else if (c.initial) {
      // Only the old content must survive as the start of the new file; what follows it is not
      // compared. A result shorter than the old content fails here as well, since substr then
      // returns fewer characters. A case with neither text rests on the read-back above.
      EXPECT_EQ(written.substr(0, c.initial->size()), *c.initial);
    }
  }
}

TEST(IniFile, WriteIntoAMissingDirectoryFails) {
  ScratchDirectory directory;
  // Only the scratch directory exists, not "absent" within it, so the write has to report failure
  // rather than success.
  EXPECT_FALSE(WriteIniString("S", "k", "v", directory.File("absent") + "/deeper.ini"));
}

}  // namespace
}  // namespace tarvo::platform
