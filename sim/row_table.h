// The row-event table of host command 9: the run-length description of one
// frame's read-out, as the card's sequencer follows it.
//
// Words alternate between dump entries and row groups, beginning and ending with
// a dump entry:
//   dump entry  one word: rows shifted out unread; the last one carries both bits
//               0xC000 and its count in the low 14 bits, the others neither bit;
//   row group   repeat (binned rows of this layout), vbin (rows summed into each),
//               then per read-out area a triple {skip, count, hbin} (columns passed,
//               binned pixels read, columns summed into each), and an end word with
//               bit 15 set whose low 15 bits are the columns left in the line.
// No word of a triple carries bit 15.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvo::sim {

struct FrameGeometry;

struct AreaStretch {
  std::uint32_t skip = 0;
  std::uint32_t count = 0;
  std::uint32_t hbin = 0;
};

struct RowGroup {
  std::uint32_t dump_before = 0;  // rows dumped before this group
  std::uint32_t repeat = 0;
  std::uint32_t vbin = 0;
  std::vector<AreaStretch> stretches;
  std::uint32_t columns_left = 0;  // of the end word
};

struct RowTable {
  std::vector<RowGroup> groups;
  std::uint32_t final_dump = 0;

  // Pixels that one read-out of the table delivers.
  std::uint64_t Pixels() const;
};

// The card holds at most this many table words.
constexpr std::size_t kMaxRowTableWords = 16384;

// Reads a table; answers nothing when it is malformed or longer than the card holds.
std::optional<RowTable> ParseRowTable(std::span<const std::uint32_t> words);

// Whether every line of the table ends within the line of `geometry`: a table that
// clocks past the end of the line was built for another sensor.
bool FitsFrame(const RowTable& table, const FrameGeometry& geometry);

}  // namespace tarvo::sim
