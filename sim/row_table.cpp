/*
 * Decodes the row table the host sends as a flat list of words into groups of rows, and answers
 * questions about the result. ParseRowTable reads group after group through one WordReader, whose
 * position ReadStretches advances too, until the final dump word ends the table. FitsFrame and
 * Pixels then work on the parsed groups.
 */
#include "row_table.h"

#include "acquisition_plan.h"

namespace tarvo::sim {
namespace {

// Both top bits of a 16-bit word mark the final dump, with the count in the lower 14: 0xC005 dumps
// 5 rows.
constexpr std::uint32_t kLastDumpMark = 0xC000;
constexpr std::uint32_t kDumpCountMask = 0x3FFF;
constexpr std::uint32_t kGroupEndMark = 0x8000;
constexpr std::uint32_t kGroupEndMask = 0x7FFF;

class WordReader {
 public:
  explicit WordReader(std::span<const std::uint32_t> words) : words_(words) {}
  bool AtEnd() const { return next_ == words_.size(); }
  // Answers nullopt at the end and stays there, so callers can fetch several words and check them
  // together afterwards.
  std::optional<std::uint32_t> Next() {
    if (AtEnd()) return std::nullopt;
    return words_[next_++];
  }

 private:
  std::span<const std::uint32_t> words_;
  std::size_t next_ = 0;
};

// The triples and the end word of a group; false when they are malformed.
bool ReadStretches(WordReader& reader, RowGroup& group) {
  for (;;) {
    std::optional<std::uint32_t> word = reader.Next();
    if (!word) return false;
    // Bit 15 tells the end word from the skip that opens a triple: 0x8064 ends the group with 100
    // columns left.
    if (*word & kGroupEndMark) {
      group.columns_left = *word & kGroupEndMask;
      return true;
    }
    std::optional<std::uint32_t> count = reader.Next();
    std::optional<std::uint32_t> hbin = reader.Next();
    if (!count || !hbin || (*count & kGroupEndMark) || (*hbin & kGroupEndMark) || *hbin == 0) {
      return false;
    }
    group.stretches.push_back({*word, *count, *hbin});
  }
}

// The columns a line of the group clocks must fit in the line.
bool FitsTheLine(const RowGroup& group, const FrameGeometry& geometry) {
  std::uint64_t columns = group.columns_left;
  for (const AreaStretch& stretch : group.stretches) {
    // Widened to 64 bits before multiplying so that large counts cannot wrap and seem to fit. A
    // skip of 10 and 100 pixels binned by 2 take 210 columns.
    columns += stretch.skip + std::uint64_t{stretch.count} * stretch.hbin;
  }
  return columns <= static_cast<std::uint64_t>(geometry.LineLength());
}

}  // namespace

// Each repeat yields one row of pixels, whatever its vbin: stretches of 100 and 50 pixels repeated
// 3 times give 450.
std::uint64_t RowTable::Pixels() const {
  std::uint64_t pixels = 0;
  for (const RowGroup& group : groups) {
    std::uint64_t per_row = 0;
    for (const AreaStretch& stretch : group.stretches) per_row += stretch.count;
    pixels += per_row * group.repeat;
  }
  return pixels;
}

bool FitsFrame(const RowTable& table, const FrameGeometry& geometry) {
  for (const RowGroup& group : table.groups) {
    if (!FitsTheLine(group, geometry)) return false;
  }
  return true;
}

std::optional<RowTable> ParseRowTable(std::span<const std::uint32_t> words) {
  if (words.empty() || words.size() > kMaxRowTableWords) return std::nullopt;
  RowTable table;
  WordReader reader(words);
  for (;;) {
    std::optional<std::uint32_t> dump = reader.Next();
    if (!dump) return std::nullopt;
    std::uint32_t marks = *dump & kLastDumpMark;
    if (marks == kLastDumpMark) {
      table.final_dump = *dump & kDumpCountMask;
      // Words after the final dump make the whole table malformed.
      if (!reader.AtEnd()) return std::nullopt;
      return table;
    }
    // One of the two mark bits alone is no valid dump count.
    if (marks != 0) return std::nullopt;

    RowGroup group;
    group.dump_before = *dump;
    std::optional<std::uint32_t> repeat = reader.Next();
    std::optional<std::uint32_t> vbin = reader.Next();
    if (!repeat || !vbin || *repeat == 0 || *vbin == 0) return std::nullopt;
    group.repeat = *repeat;
    group.vbin = *vbin;
    if (!ReadStretches(reader, group)) return std::nullopt;
    table.groups.push_back(std::move(group));
  }
}

}  // namespace tarvo::sim
