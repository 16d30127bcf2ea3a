#include "patterns/row_event_table.h"

#include <utility>

#include "patterns/timing_modes.h"

namespace tarvo {
namespace {

// A dump count must leave the two mark bits free, a column word bit 15.
constexpr std::int64_t kDumpLimit = 0x4000;
constexpr std::int64_t kColumnLimit = 0x8000;

std::int64_t Low16(std::int64_t value) { return value & 0xffff; }

// The frame with only the low 16 bits of each value, as the format takes it.
struct Frame {
  std::int64_t Width, Height, RowsAfter, RowsBefore, ColumnsBefore, ColumnsAfter;
};

Frame Low16Frame(const FrameRecord& f) {
  return {Low16(f.Width),      Low16(f.Height),        Low16(f.RowsAfter),
          Low16(f.RowsBefore), Low16(f.ColumnsBefore), Low16(f.ColumnsAfter)};
}

// Collects the words and notes whatever the format cannot carry; once that
// happens the table is given up and nothing more is written.
class TableWriter {
 public:
  explicit TableWriter(std::size_t capacity) : capacity_(capacity) {}

  bool Failed() const { return failed_; }
  void Fail() { failed_ = true; }

  // Appends a word; answers its position.
  std::size_t Append(std::int64_t word) {
    if (words_.size() >= capacity_ || word < 0 || word > 0xffffffffLL) failed_ = true;
    if (failed_) return 0;
    words_.push_back(static_cast<std::uint32_t>(word));
    return words_.size() - 1;
  }

  // A word that sits in a column field, where bit 15 is a mark.
  void AppendColumnWord(std::int64_t word) {
    if (word < 0 || word >= kColumnLimit) failed_ = true;
    Append(word);
  }

  // The last word of a row group: the columns left in the line, marked.
  void AppendGroupEnd(std::int64_t columnsLeft) {
    if (columnsLeft < 0 || columnsLeft >= kColumnLimit) failed_ = true;
    Append(columnsLeft | kRowGroupEnd);
  }

  std::size_t AppendDump(std::int64_t rows) {
    const std::size_t at = Append(rows);
    if (!failed_) dumps_.push_back(at);
    return at;
  }

  // Adds rows to the count at `at` (a repeat word or a dump entry).
  void Add(std::size_t at, std::int64_t rows) {
    if (failed_) return;
    const std::int64_t sum = std::int64_t{words_[at]} + rows;
    if (sum > 0xffffffffLL) {
      failed_ = true;
      return;
    }
    words_[at] = static_cast<std::uint32_t>(sum);
  }

  // Ends the table on the dump entry at `at`: marks it as the last one, once
  // every dump count is known to leave the marks free.
  std::optional<std::vector<std::uint32_t>> Finish(std::size_t at) {
    if (failed_) return std::nullopt;
    for (std::size_t dump : dumps_) {
      if (words_[dump] >= kDumpLimit) return std::nullopt;
    }
    words_[at] |= kRowTableEnd;
    return std::move(words_);
  }

 private:
  std::size_t capacity_;
  std::vector<std::uint32_t> words_;
  std::vector<std::size_t> dumps_;
  bool failed_ = false;
};

// Full vertical binning: every row of the sensor into one binned row.
std::optional<std::vector<std::uint32_t>> BuildFullVerticalBinningTable(const Frame& frame,
                                                                        const ReadoutArea& area,
                                                                        std::size_t capacity) {
  if (area.HBin < 1) return std::nullopt;
  TableWriter table(capacity);
  table.AppendDump(0);
  table.Append(1);  // repeat
  table.Append(frame.Height + frame.RowsAfter + frame.RowsBefore);
  table.AppendColumnWord(frame.ColumnsBefore);
  table.AppendColumnWord(frame.Width / area.HBin);
  table.AppendColumnWord(area.HBin);
  table.AppendGroupEnd(frame.ColumnsAfter);
  return table.Finish(table.AppendDump(0));
}

// The areas that row `row` crosses: the list is ordered by bottom row, so the
// walk stops at the first area that starts above the row.
std::vector<std::size_t> SelectAreas(std::span<const ReadoutArea> areas, std::int64_t row) {
  std::vector<std::size_t> selection;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (areas[i].Bottom > row) break;
    if (areas[i].Top >= row) selection.push_back(i);
  }
  return selection;
}

void OrderLeftToRight(std::span<const ReadoutArea> areas, std::vector<std::size_t>& selection) {
  for (std::size_t i = 0; i < selection.size(); ++i) {
    for (std::size_t j = i + 1; j < selection.size(); ++j) {
      if (areas[selection[i]].Left > areas[selection[j]].Right) {
        std::swap(selection[i], selection[j]);
      }
    }
  }
}

// Appends the row group of one layout; answers the position of its repeat word.
std::size_t AppendRowGroup(TableWriter& table, const Frame& frame,
                           std::span<const ReadoutArea> areas,
                           const std::vector<std::size_t>& selection) {
  const std::size_t repeat = table.Append(1);
  table.Append(Low16(areas[selection.front()].VBin));
  std::int64_t columnsUsed = 0;
  std::int64_t previousRight = 0;
  for (std::size_t k = 0; k < selection.size(); ++k) {
    const ReadoutArea& area = areas[selection[k]];
    if (area.HBin < 1) table.Fail();
    if (table.Failed()) return repeat;
    const std::int64_t skip = k == 0 ? Low16(std::int64_t{area.Left} + frame.ColumnsBefore - 1)
                                     : Low16(std::int64_t{area.Left} - previousRight - 1);
    const std::int64_t width = Low16(std::int64_t{area.Right} - area.Left + 1);
    table.AppendColumnWord(skip);
    table.AppendColumnWord(width / area.HBin);
    table.AppendColumnWord(area.HBin);
    columnsUsed += skip + width;
    previousRight = area.Right;
  }
  table.AppendGroupEnd(frame.Width + frame.ColumnsAfter + frame.ColumnsBefore - columnsUsed);
  return repeat;
}

// The general form: row by row from the bottom, one row group per run of
// binned rows with the same areas, dump entries for the rows between.
std::optional<std::vector<std::uint32_t>> BuildGroupedTable(const Frame& frame,
                                                            std::span<const ReadoutArea> areas,
                                                            std::size_t capacity) {
  TableWriter table(capacity);
  std::size_t current = table.AppendDump(frame.RowsBefore);
  std::vector<std::size_t> previous;
  for (std::int64_t row = 1; row <= frame.Height && !table.Failed();) {
    std::vector<std::size_t> selection = SelectAreas(areas, row);
    OrderLeftToRight(areas, selection);
    if (selection == previous) {
      table.Add(current, 1);
    } else if (selection.empty()) {
      current = table.AppendDump(1);
    } else {
      if (!previous.empty()) table.AppendDump(0);
      current = AppendRowGroup(table, frame, areas, selection);
    }
    // Binned rows advance by the binning; a binning below 1 would never end.
    const std::int64_t step = selection.empty() ? 1 : areas[selection.front()].VBin;
    if (step < 1) return std::nullopt;
    row += step;
    previous = std::move(selection);
  }
  if (previous.empty()) {
    table.Add(current, frame.RowsAfter);
  } else {
    current = table.AppendDump(frame.RowsAfter);
  }
  return table.Finish(current);
}

}  // namespace

std::optional<std::vector<std::uint32_t>> BuildRowEventTable(const FrameRecord& frame,
                                                             std::span<const ReadoutArea> areas,
                                                             int readMode, int acquisitionMode,
                                                             std::size_t capacity) {
  if (areas.empty()) return std::vector<std::uint32_t>{};
  const Frame low = Low16Frame(frame);
  if (readMode == read_mode::kFullVerticalBinning && !timing::IsFrameTransfer(acquisitionMode)) {
    return BuildFullVerticalBinningTable(low, areas.front(), capacity);
  }
  return BuildGroupedTable(low, areas, capacity);
}

namespace {
// Wraps like the 32-bit value it becomes; the format takes the low bits only.
std::int32_t Wrap32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
}  // namespace

FrameRecord ScaleFrameRows(const FrameRecord& frame, std::int32_t factor) {
  FrameRecord scaled = frame;
  scaled.Height = Wrap32(std::int64_t{frame.Height} * factor);
  scaled.RowsAfter = Wrap32(std::int64_t{frame.RowsAfter} * factor);
  scaled.RowsBefore = Wrap32(std::int64_t{frame.RowsBefore} * factor);
  return scaled;
}

std::vector<ReadoutArea> ScaleAreaRows(std::span<const ReadoutArea> areas, std::int32_t factor) {
  std::vector<ReadoutArea> scaled(areas.begin(), areas.end());
  for (ReadoutArea& area : scaled) {
    area.Top = Wrap32(std::int64_t{area.Top} * factor);
    area.Bottom = Wrap32((std::int64_t{area.Bottom} - 1) * factor + 1);
    area.VBin = Wrap32(std::int64_t{area.VBin} * factor);
  }
  return scaled;
}

}  // namespace tarvo
