// The row-event table: the run-length description of one frame that the
// controller program reads out by (host command 9), and from which the timing
// model takes the read-out time.
//
// Wire format, a sequence of 32-bit words in which dump entries and row groups
// strictly alternate, beginning and ending with a dump entry:
//
//   dump entry  one word: rows to shift out without reading. The entry that
//               ends the table carries both bits of kRowTableEnd, the rows in
//               its low 14 bits; every other dump entry has bits 14 and 15
//               clear, and one between two row groups may be 0.
//   row group   repeat (binned rows of this layout), vbin (rows summed into
//               each binned row), then one triple per area crossed, left to
//               right: skip (columns passed before the area), count (binned
//               pixels), hbin; last the columns left in the line with
//               kRowGroupEnd set. No word of a triple has bit 15 set.
//
// Full vertical binning outside the frame-transfer ring modes uses a fixed
// eight-word form instead: 0, 1, all rows, columns before, binned pixels,
// hbin, columns after | kRowGroupEnd, kRowTableEnd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "settings/readout_area.h"

namespace tarvo {

// Words of the table that the controller program accepts.
inline constexpr std::size_t kRowEventTableCapacity = 16384;

inline constexpr std::uint32_t kRowGroupEnd = 0x8000;  // marks a group's last word
inline constexpr std::uint32_t kRowTableEnd = 0xc000;  // marks the final dump entry

// The sensor around the areas, in rows and columns as they are shifted. Only
// the low 16 bits of each value are used.
struct FrameRecord {
  std::int32_t Width = 0;          // columns of the image area
  std::int32_t Height = 0;         // rows of the image area
  std::int32_t RowsAfter = 0;      // rows shifted out after the last image row
  std::int32_t RowsBefore = 0;     // rows shifted out before the first image row
  std::int32_t ColumnsBefore = 0;  // columns read before column 1
  std::int32_t ColumnsAfter = 0;   // columns read after the last image column
};

// The table of one frame read out as `areas` (ordered by bottom row, as the
// read-out area builders give them) in `readMode` and `acquisitionMode`.
// No areas give an empty table. Gives nothing when the frame cannot be
// described in `capacity` words of this format: more words than that, a dump
// count or column value too large for its marks, or a binning below 1 (which
// the setting functions refuse before it gets here). The caller answers
// ST_MEMORY_ERROR then.
std::optional<std::vector<std::uint32_t>> BuildRowEventTable(
    const FrameRecord& frame, std::span<const ReadoutArea> areas, int readMode, int acquisitionMode,
    std::size_t capacity = kRowEventTableCapacity);

// For a sensor whose every row is shifted `factor` times: the frame's rows
// (height, rows after, rows before) multiplied by it.
FrameRecord ScaleFrameRows(const FrameRecord& frame, std::int32_t factor);

// The areas with their rows scaled the same way: top row x factor, bottom row
// (bottom - 1) x factor + 1, vertical binning x factor. A copy; the caller's
// list stays as it is.
std::vector<ReadoutArea> ScaleAreaRows(std::span<const ReadoutArea> areas, std::int32_t factor);

}  // namespace tarvo
