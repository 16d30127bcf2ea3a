// The row-event table of hand-worked frames. Each expected table is written
// out row by row in the comment above it.
#include "patterns/row_event_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvo {
namespace {

using Words = std::vector<std::uint32_t>;

constexpr int kFullVerticalBinning = 0;
constexpr int kSingleTrack = 3;
constexpr int kImage = 4;
constexpr int kComplexImage = 5;
constexpr int kSingleScan = 1;
constexpr int kFrameTransfer = 6;

// 1024 x 256 with 8 dark columns on each side and no dark rows.
constexpr FrameRecord kClassic{1024, 256, 0, 0, 8, 8};

Words Build(const FrameRecord& frame, const std::vector<ReadoutArea>& areas, int readMode,
            int acquisitionMode = kSingleScan) {
  auto table = BuildRowEventTable(frame, areas, readMode, acquisitionMode);
  EXPECT_TRUE(table.has_value());
  return table.value_or(Words{});
}

TEST(RowEventTableTest, FullVerticalBinningUsesTheEightWordForm) {
  // Every row, rows before and after included, into one binned row.
  const FrameRecord frame{1024, 256, 2, 4, 8, 8};
  EXPECT_EQ(Build(frame, {{1, 256, 1024, 1, 256, 1}}, kFullVerticalBinning),
            (Words{0, 1, 262, 8, 1024, 1, 8 | 0x8000, 0xc000}));
  // The count is the sensor width divided by the binning, whatever the right
  // column of the area.
  EXPECT_EQ(Build(kClassic, {{1, 256, 1023, 1, 256, 3}}, kFullVerticalBinning),
            (Words{0, 1, 256, 8, 341, 3, 8 | 0x8000, 0xc000}));
}

TEST(RowEventTableTest, FullVerticalBinningInFrameTransferIsBuiltRowByRow) {
  // Rows before in the first dump entry, one group of the area's 256 rows,
  // the rows after in the final entry.
  const FrameRecord frame{1024, 256, 2, 4, 8, 8};
  EXPECT_EQ(Build(frame, {{1, 256, 1024, 1, 256, 1}}, kFullVerticalBinning, kFrameTransfer),
            (Words{4, 1, 256, 8, 1024, 1, 8 | 0x8000, 2 | 0xc000}));
}

TEST(RowEventTableTest, FullImageIsOneGroupRepeatedForEveryRow) {
  EXPECT_EQ(Build(kClassic, {{1, 256, 1024, 1, 1, 1}}, kImage),
            (Words{0, 256, 1, 8, 1024, 1, 8 | 0x8000, 0xc000}));
}

TEST(RowEventTableTest, SingleTrackDumpsTheRowsAroundIt) {
  // Rows 1..118 dumped, rows 119..138 binned into one, rows 139..256 dumped.
  EXPECT_EQ(Build(kClassic, {{1, 138, 1024, 119, 20, 1}}, kSingleTrack),
            (Words{118, 1, 20, 8, 1024, 1, 8 | 0x8000, 118 | 0xc000}));
}

TEST(RowEventTableTest, TracksAreSeparatedByTheirDumpedRows) {
  // Rows 1..9, then track 10..20, rows 21..49, track 50..60, rows 61..256.
  const std::vector<ReadoutArea> tracks{{1, 20, 1024, 10, 11, 1}, {1, 60, 1024, 50, 11, 1}};
  EXPECT_EQ(Build(kClassic, tracks, 1), (Words{9, 1, 11, 8, 1024, 1, 8 | 0x8000,   //
                                               29, 1, 11, 8, 1024, 1, 8 | 0x8000,  //
                                               196 | 0xc000}));
}

TEST(RowEventTableTest, BinnedImageCountsBinnedPixelsAndLeftoverRows) {
  // 8 x 6 frame, 2 rows before, 1 after, 3 columns before, 1 after; the area
  // is columns 3..6 and rows 2..5 binned 2 x 2.
  //   row 1 dumped (with the 2 rows before: 3); rows 2-3 and 4-5 one group
  //   of two binned rows: skip 3 + 3 - 1 = 5, 4 / 2 = 2 pixels of 2, then
  //   8 + 1 + 3 - (5 + 4) = 3 columns left; row 6 and the row after: 2.
  const FrameRecord frame{8, 6, 1, 2, 3, 1};
  EXPECT_EQ(Build(frame, {{3, 5, 6, 2, 2, 2}}, kImage),
            (Words{3, 2, 2, 5, 2, 2, 3 | 0x8000, 2 | 0xc000}));
}

TEST(RowEventTableTest, AreasSideBySideAreOrderedLeftToRight) {
  // A 20-column frame without dark pixels. The list is ordered by bottom row,
  // so the right area (columns 10..14, rows 1..5) comes first and the left
  // one (columns 1..5, rows 2..3) second.
  //   row 1: the right area alone, skip 9, 5 pixels, 6 columns left;
  //   rows 2-3: both, left first: skip 0, 5; skip 10 - 5 - 1 = 4, 5; 6 left;
  //   rows 4-5: the right area alone again; row 6 dumped.
  // A dump entry of 0 separates groups that follow each other.
  const FrameRecord frame{20, 6, 0, 0, 0, 0};
  const std::vector<ReadoutArea> areas{{10, 5, 14, 1, 1, 1}, {1, 3, 5, 2, 1, 1}};
  EXPECT_EQ(Build(frame, areas, kComplexImage),
            (Words{0, 1, 1, 9, 5, 1, 6 | 0x8000,                            //
                   0, 2, 1, 0, 5, 1, 4,          5,         1, 6 | 0x8000,  //
                   0, 2, 1, 9, 5, 1, 6 | 0x8000, 1 | 0xc000}));
}

TEST(RowEventTableTest, NoAreasGiveAnEmptyTable) {
  EXPECT_EQ(Build(kClassic, {}, kImage), Words{});
  EXPECT_EQ(Build(kClassic, {}, kFullVerticalBinning), Words{});
}

// One-row tracks on every even row of a frame of 2n + 1 rows: the first dump
// entry, then for each track its group of six words and a dump entry.
std::vector<ReadoutArea> AlternateRowTracks(int n) {
  std::vector<ReadoutArea> tracks;
  for (int k = 1; k <= n; ++k) tracks.push_back({1, 2 * k, 16, 2 * k, 1, 1});
  return tracks;
}

TEST(RowEventTableTest, FrameNeedingMoreWordsThanTheCapacityDoesNotFit) {
  const FrameRecord small{16, 7, 0, 0, 0, 0};
  const auto three = AlternateRowTracks(3);  // 1 + 3 x 7 = 22 words
  ASSERT_TRUE(BuildRowEventTable(small, three, kImage, kSingleScan, 22).has_value());
  EXPECT_EQ(BuildRowEventTable(small, three, kImage, kSingleScan, 22)->size(), 22u);
  EXPECT_FALSE(BuildRowEventTable(small, three, kImage, kSingleScan, 21).has_value());

  // 1 + 2340 x 7 = 16381 words fit the controller's table, 2341 tracks do not.
  EXPECT_TRUE(
      BuildRowEventTable({16, 4681, 0, 0, 0, 0}, AlternateRowTracks(2340), kImage, kSingleScan)
          .has_value());
  EXPECT_FALSE(
      BuildRowEventTable({16, 4683, 0, 0, 0, 0}, AlternateRowTracks(2341), kImage, kSingleScan)
          .has_value());
}

TEST(RowEventTableTest, FramesTheFormatCannotCarryAreRefused) {
  struct Case {
    const char* what;
    FrameRecord frame;
    std::vector<ReadoutArea> areas;
    int readMode;
  };
  const std::vector<Case> cases{
      {"a vertical binning of 0 would never end the rows", kClassic, {{1, 10, 1024, 1, 0, 1}}, 1},
      {"a horizontal binning of 0", kClassic, {{1, 10, 1024, 1, 10, 0}}, 1},
      {"a horizontal binning of 0 in full vertical binning",
       kClassic,
       {{1, 256, 1024, 1, 256, 0}},
       kFullVerticalBinning},
      {"a dump of 16384 rows would reach the end mark",
       {16, 16385, 0, 0, 0, 0},
       {{1, 16385, 16, 16385, 1, 1}},
       1},
      {"rows after that push the final dump past its 14 bits",
       {16, 10, 16380, 0, 0, 0},
       {{1, 1, 16, 1, 1, 1}},
       1},
      {"an area wider than the line leaves a negative rest",
       kClassic,
       {{1, 10, 1100, 1, 10, 1}},
       1},
      {"overlapping areas give a negative skip",
       kClassic,
       {{1, 10, 600, 1, 10, 1}, {500, 10, 900, 1, 10, 1}},
       kComplexImage},
      {"32768 pixels would carry the group's end mark",
       {40000, 4, 0, 0, 0, 0},
       {{1, 4, 32768, 1, 4, 1}},
       1},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(BuildRowEventTable(c.frame, c.areas, c.readMode, kSingleScan).has_value())
        << c.what;
  }
}

TEST(RowEventTableTest, ScalingMultipliesRowsAndLeavesTheCallersAreas) {
  const std::vector<ReadoutArea> areas{{3, 5, 6, 2, 2, 2}};
  const std::vector<ReadoutArea> scaled = ScaleAreaRows(areas, 2);
  // Top 5 x 2, bottom (2 - 1) x 2 + 1, binning 2 x 2.
  EXPECT_EQ(scaled, (std::vector<ReadoutArea>{{3, 10, 6, 3, 4, 2}}));
  EXPECT_EQ(areas, (std::vector<ReadoutArea>{{3, 5, 6, 2, 2, 2}}));
  const FrameRecord frame = ScaleFrameRows({8, 6, 1, 2, 3, 1}, 2);
  EXPECT_EQ(frame.Height, 12);
  EXPECT_EQ(frame.RowsAfter, 2);
  EXPECT_EQ(frame.RowsBefore, 4);
  EXPECT_EQ(frame.ColumnsBefore, 3);
}

}  // namespace
}  // namespace tarvo
