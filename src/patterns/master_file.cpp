#include "patterns/master_file.h"

#include <utility>
#include <vector>

#include "patterns/pattern_text.h"
#include "settings/config_file_source.h"

namespace tarvo {
namespace {

constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kSensorKey = "CCD";
constexpr std::int32_t kSupportedVersion = 1;
constexpr std::string_view kTagOpen = "<";
constexpr std::string_view kClosingTag = "<\\";
// A line holding this where a section may start ends the file.
constexpr std::string_view kEndOfSections = "-1";

// The lines of a master file and the reader's place in them. Every read takes
// at least one line, so the reader ends on any input.
class LineCursor {
 public:
  explicit LineCursor(const std::vector<std::string>& lines) : lines_(lines) {}

  bool AtEnd() const { return next_ >= lines_.size(); }
  const std::string& Peek() const { return lines_[next_]; }
  const std::string& Take() { return lines_[next_++]; }

  // Takes lines up to and including the first that contains `text`; null when
  // the file ends first.
  const std::string* TakeThrough(std::string_view text) {
    while (!AtEnd()) {
      const std::string& line = Take();
      if (Contains(line, text)) return &line;
    }
    return nullptr;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

// The name of the opening tag of a header line: the text between its first
// "<" and the first ">" after it. Nothing when there is no ">", when the tag is
// a closing one, or when the name is longer than a name may be.
std::optional<std::string> OpeningTagName(std::string_view line) {
  const std::size_t open = line.find('<');
  const std::size_t close = line.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  std::string name(line.substr(open + 1, close - open - 1));
  if (name.starts_with('\\') || name.size() > TLoopInst::kTextCapacity) return std::nullopt;
  return name;
}

enum class Tag { kFound, kCutOff, kOutsideFormat };

// Takes lines up to the first that holds a tag (lines without one are passed
// over) and gives its name.
Tag TakeOpeningTag(LineCursor& lines, std::string& name) {
  const std::string* line = lines.TakeThrough(kTagOpen);
  if (!line) return Tag::kCutOff;
  std::optional<std::string> tagName = OpeningTagName(*line);
  if (!tagName) return Tag::kOutsideFormat;
  name = std::move(*tagName);
  return Tag::kFound;
}

// The integer after the first "=" of `line`; nothing without "=".
std::optional<std::int32_t> ValueAfterEquals(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return LeadingInteger(line.substr(equals + 1));
}

// A block: its tag, then block lines up to its closing tag.
bool ReadBlock(LineCursor& lines, TBlock& block) {
  const Tag tag = TakeOpeningTag(lines, block.Name);
  if (tag != Tag::kFound) return tag == Tag::kCutOff;
  while (!lines.AtEnd()) {
    const std::string& line = lines.Take();
    if (Contains(line, kClosingTag)) return true;
    std::optional<TLoopInst> inst = ParseBlockLine(line);
    if (!inst) return false;
    block.Lines.Append(std::move(*inst));
  }
  return true;
}

// The children of a section or loop block, up to its closing tag; empty lines
// between them are passed over.
template <class Child, class ReadChild>
bool ReadChildren(LineCursor& lines, BoundedList<Child>& children, ReadChild readChild) {
  while (!lines.AtEnd()) {
    const std::string& line = lines.Peek();
    if (line.empty()) {
      lines.Take();
      continue;
    }
    if (Contains(line, kClosingTag)) {
      lines.Take();
      return true;
    }
    Child child;
    if (!readChild(lines, child)) return false;
    children.Append(std::move(child));
  }
  return true;
}

bool ReadLoopBlock(LineCursor& lines, TLoopBlock& loopBlock) {
  const Tag tag = TakeOpeningTag(lines, loopBlock.Name);
  if (tag != Tag::kFound) return tag == Tag::kCutOff;
  return ReadChildren(lines, loopBlock.Blocks, ReadBlock);
}

// The "Version" line, and the "CCD" line after it. False when either is
// missing or has no "="; `versionOne` says whether the sections may be read.
bool ReadHeader(LineCursor& lines, bool& versionOne) {
  const std::string* version = lines.TakeThrough(kVersionKey);
  if (!version) return false;
  const std::optional<std::int32_t> number = ValueAfterEquals(*version);
  if (!number) return false;
  versionOne = *number == kSupportedVersion;
  if (!versionOne) return true;
  const std::string* sensor = lines.TakeThrough(kSensorKey);
  return sensor && Contains(*sensor, "=");  // the sensor's name is not used
}

// The sections, up to the end of the file or a line holding "-1" where a
// section may start. Lines between sections without a tag are passed over.
bool ReadSections(LineCursor& lines, BoundedList<TTrigger>& sections) {
  while (!lines.AtEnd()) {
    const std::string& first = lines.Take();
    if (first.empty()) continue;
    if (Contains(first, kEndOfSections)) return true;
    const std::string* header = Contains(first, kTagOpen) ? &first : lines.TakeThrough(kTagOpen);
    if (!header) return true;
    std::optional<std::string> name = OpeningTagName(*header);  // the description is not used
    if (!name) return false;
    TTrigger section;
    section.Name = std::move(*name);
    if (!ReadChildren(lines, section.LoopBlocks, ReadLoopBlock)) return false;
    sections.Append(std::move(section));
  }
  return true;
}

}  // namespace

std::int32_t ReadMasterStream(std::istream& stream, BoundedList<TTrigger>& sections) {
  const std::optional<std::vector<std::string>> lines =
      ReadTextLines(stream, kMasterLineCapacity, /*dropCarriageReturn=*/false);
  if (!lines) return kPatternFileUnreadable;
  LineCursor cursor(*lines);
  bool versionOne = false;
  if (!ReadHeader(cursor, versionOne)) return kPatternFileUnreadable;
  if (!versionOne) return kPatternFileRead;
  // Read into a list of its own, so that a file outside the format adds nothing.
  BoundedList<TTrigger> read;
  if (!ReadSections(cursor, read)) return kPatternFileUnreadable;
  for (TTrigger& section : read) sections.Append(std::move(section));
  return kPatternFileRead;
}

std::int32_t ReadMasterFile(PatternStore& store, std::string_view path,
                            const std::string& iniPath) {
  // From disk the file is read in binary, so carriage returns stay in the lines.
  const std::unique_ptr<std::istream> stream =
      OpenConfigurationFile(path, iniPath, std::ios_base::in | std::ios_base::binary);
  if (!stream) return kPatternFileUnreadable;
  return ReadMasterStream(*stream, store.Sections);
}

}  // namespace tarvo
