// The count symbols of a master file: names that a block line may give as its
// repeat count instead of a number ("A+B+C", "Y/YBIN", "MTDUMP" ...), and the
// values that a build gives them from the settings and the read-out areas.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "patterns/bounded_list.h"
#include "patterns/compile_context.h"
#include "patterns/master_file_sections.h"
#include "settings/readout_area.h"

namespace tarvo {

struct AcqData;

// What the symbols of one build are made from. Letters follow the sensor:
// A and B the dark columns left and right, C the columns, D and E the dark rows
// top and bottom, F the frame-transfer storage rows, G the electron-multiplying
// register (0 on the normal amplifier), H the overscan columns left, R the
// rows; X1, X2 the columns of area 1, Y1 its bottom row and Y2 the top row of
// the last area.
struct CountSymbolBase {
  std::int64_t A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0, R = 0;
  std::int64_t Base = 1;  // baseline samples
  // 0, 1 or 4: how many register lengths the multiplying register holds.
  std::int64_t Z = 0;
  std::int64_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  std::int64_t AreaRows = 0;  // rows of area 1
  std::int64_t XBin = 1, YBin = 1;
  std::int64_t Pipe = 0;    // pipeline length of the A/D channel in use
  std::int64_t MTDump = 0;  // rows between the first two tracks
  std::int64_t MTTracks = 0;
  // The frame-transfer padding of fast kinetics; Fill is 0 when no number of
  // series pads the storage evenly.
  std::int64_t Pad = 0, Fill = 0;
  bool FastExtTrigger = false;
  std::int64_t FKRows = 0, FKSeries = 0;
  std::int64_t MultiTrackOffset = 0;
  // Random tracks: rows below each track (below the first: from the sensor's
  // bottom, dark rows included) and the rows of each.
  std::vector<std::int64_t> GapList;
  std::vector<std::int64_t> RowList;
};

// The base values of a build over `areas` (not empty), with the compiler
// settings that the build has copied.
CountSymbolBase ComputeCountSymbolBase(const AcqData& settings, const CompilerSettings& compiler,
                                       const std::vector<ReadoutArea>& areas);

// The symbols in the order they are compared, and their values.
inline constexpr std::size_t kCountSymbolCount = 74;
std::string_view CountSymbolName(std::size_t index);

// Walks the lines of one build. RTGAP and RTROW take the entries of the random
// tracks one after the other: RTGAP gives the gap of the current track and
// RTROW its rows, and then moves on to the next track.
class CountSymbolReader {
 public:
  explicit CountSymbolReader(const CountSymbolBase& base) : base_(base) {}

  // The value of the symbol `text` (compared without regard to case), or
  // nothing when it names none.
  std::optional<std::int64_t> Value(std::string_view text);

 private:
  const CountSymbolBase& base_;
  std::size_t track_ = 0;
};

// Replaces the count text of every line whose text does not begin with a
// non-zero number and names a symbol by the symbol's value, in decimal.
// Lines are visited loop block by loop block, block by block, line by line.
void SubstituteCountSymbols(BoundedList<TLoopBlock>& loopBlocks, const CountSymbolBase& base);

}  // namespace tarvo
