/*
 * Replaces the symbolic counts in a section's lines by decimal numbers worked out from one
 * CountSymbolBase. A constant table pairs each name with a small function; the reader searches it
 * for the whole text of a count and calls the function it finds. The reader also holds the current
 * random track, which moves on as lines are read, so the order in which lines are visited is part
 * of the result. Text that matches no name is left alone.
 */
#include "patterns/count_symbols.h"

#include <fmt/format.h>

#include <array>

#include "patterns/pattern_text.h"

namespace tarvo {
namespace {

// Integer division truncating toward zero, as the symbols are defined; a
// division by zero (no binning to divide by) gives 0.
std::int64_t Quotient(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : a / b; }

// Fixed values of the head's own sequences.
constexpr std::int64_t kRestore = 5;  // pixels that restore the output after a dump
// With FastExtTrigger set, EKC and EKCP both give this value; otherwise an R of 512 gives 256 for
// EKC and 512 for EKCP.
constexpr std::int64_t kFastExtTriggerRows = 1;

using B = const CountSymbolBase&;
using Track = std::size_t;

// Value is a plain function pointer, so the table's lambdas can't capture anything and take all
// they need from the base and the track. A name is matched as a whole and never parsed as a sum:
// A+B+C and C+A+B need an entry each, and so does any new combination. The array size must grow
// with the table, because a size larger than the number of entries would leave trailing ones with
// an empty name and a null Value.
struct CountSymbol {
  std::string_view Name;
  std::int64_t (*Value)(B, Track);
  bool NextTrack = false;  // RTROW moves on to the next random track
};

// The symbols in the order they are compared.
constexpr std::array<CountSymbol, kCountSymbolCount> kSymbols{{
    {"A", [](B b, Track) { return b.A; }},
    {"B", [](B b, Track) { return b.B; }},
    {"C", [](B b, Track) { return b.C; }},
    {"D", [](B b, Track) { return b.D; }},
    {"E", [](B b, Track) { return b.E; }},
    {"F", [](B b, Track) { return b.F; }},
    {"G", [](B b, Track) { return b.G; }},
    {"H", [](B b, Track) { return b.H; }},
    {"R", [](B b, Track) { return b.R; }},
    {"Z", [](B b, Track) { return b.Z; }},
    {"X1", [](B b, Track) { return b.X1; }},
    {"X2", [](B b, Track) { return b.X2; }},
    {"Y1", [](B b, Track) { return b.Y1; }},
    {"Y2", [](B b, Track) { return b.Y2; }},
    {"X", [](B b, Track) { return b.X2 - b.X1 + 1; }},
    {"Y", [](B b, Track) { return b.AreaRows; }},
    {"E+Y1", [](B b, Track) { return b.Y1 + b.E; }},
    {"E+Y1-1", [](B b, Track) { return b.Y1 + b.E - 1; }},
    {"C+A+B", [](B b, Track) { return b.A + b.B + b.C; }},
    {"A+B+C", [](B b, Track) { return b.A + b.B + b.C; }},
    {"R+D+E", [](B b, Track) { return b.R + b.D + b.E; }},
    {"A+B+C+H", [](B b, Track) { return b.A + b.B + b.C + b.H; }},
    {"C+B-X2-PIPE", [](B b, Track) { return b.C + b.B - b.X2 - b.Pipe; }},
    {"C+B-X2-PIPE-1", [](B b, Track) { return b.C + b.B - b.X2 - b.Pipe - 1; }},
    {"(C+B-X2-PIPE)/2", [](B b, Track) { return (b.C + b.B - b.X2 - b.Pipe) / 2; }},
    {"(C+B-X2)/2", [](B b, Track) { return (b.C + b.B - b.X2) / 2; }},
    {"C+B-X2", [](B b, Track) { return b.C + b.B - b.X2; }},
    {"G+A+X1-RESTORE", [](B b, Track) { return b.G + b.A + b.X1 - kRestore; }},
    {"G+H", [](B b, Track) { return b.G + b.H; }},
    {"G+A+X1-RESTORE-PIPE", [](B b, Track) { return b.G + b.A + b.X1 - kRestore - b.Pipe; }},
    {"RESTORE", [](B, Track) { return kRestore; }},
    {"PIPE", [](B b, Track) { return b.Pipe; }},
    {"B-PIPE", [](B b, Track) { return b.B - b.Pipe; }},
    {"BASE", [](B b, Track) { return b.Base; }},
    {"EKC", [](B b, Track) { return b.FastExtTrigger ? kFastExtTriggerRows : b.R / 2; }},
    {"EKCP", [](B b, Track) { return b.FastExtTrigger ? kFastExtTriggerRows : b.R; }},
    {"(G+A+B+C)/2", [](B b, Track) { return (b.G + b.A + b.B + b.C) / 2; }},
    {"(G-A-B-C)/2", [](B b, Track) { return (b.G - b.A - b.B - b.C) / 2; }},
    {"(G+A+B+C)/(Z+1)", [](B b, Track) { return (b.G + b.A + b.B + b.C) / (b.Z + 1); }},
    {"(A+B+C+G+H)/(Z+1)", [](B b, Track) { return (b.A + b.B + b.C + b.G + b.H) / (b.Z + 1); }},
    {"(G-(A+B+C)Z)/(Z+1)", [](B b, Track) { return (b.G - (b.A + b.B + b.C) * b.Z) / (b.Z + 1); }},
    {"A+X1-1", [](B b, Track) { return b.X1 + b.A - 1; }},
    {"A+X1", [](B b, Track) { return b.X1 + b.A; }},
    {"XBIN", [](B b, Track) { return b.XBin; }},
    {"XBIN-1", [](B b, Track) { return b.XBin - 1; }},
    {"X/XBIN", [](B b, Track) { return Quotient(b.X2 - b.X1 + 1, b.XBin); }},
    {"X/XBIN-PIPE", [](B b, Track) { return Quotient(b.X2 - b.X1 + 1, b.XBin) - b.Pipe; }},
    {"MTDUMP", [](B b, Track) { return b.MTDump; }},
    {"MTTRACKS", [](B b, Track) { return b.MTTracks; }},
    {"RTGAP", [](B b, Track t) { return t < b.GapList.size() ? b.GapList[t] : 0; }},
    {"RTROW", [](B b, Track t) { return t < b.RowList.size() ? b.RowList[t] : 0; }, true},
    {"FKDUMP", [](B b, Track) { return b.Y1 + b.F - b.FKRows * b.FKSeries; }},
    {"FKDUMP2", [](B b, Track) { return b.Y1 + b.F - b.FKRows * (b.FKSeries - 1); }},
    {"FKROWS", [](B b, Track) { return b.FKRows; }},
    {"FKTRACKS", [](B b, Track) { return Quotient(b.AreaRows * b.FKSeries, b.YBin); }},
    {"Y/YBIN", [](B b, Track) { return Quotient(b.AreaRows, b.YBin); }},
    {"Y/YBIN-Z", [](B b, Track) { return Quotient(b.AreaRows, b.YBin) - b.Z; }},
    {"YBIN", [](B b, Track) { return b.YBin; }},
    {"Pad", [](B b, Track) { return b.Pad; }},
    {"Fill", [](B b, Track) { return b.Fill; }},
    {"Fill+Z", [](B b, Track) { return b.Fill + b.Z; }},
    {"E+Y-1", [](B b, Track) { return b.FKRows + b.E - 1; }},
    {"E+Y", [](B b, Track) { return b.FKRows + b.E; }},
    {"Pad-Z", [](B b, Track) { return b.Pad - b.Z; }},
    {"USY", [](B, Track) { return std::int64_t{36}; }},
    {"USE", [](B, Track) { return std::int64_t{11}; }},
    {"OFFSET+", [](B b, Track) { return b.MultiTrackOffset + 5; }},
    {"OFFSET-", [](B b, Track) { return 5 - b.MultiTrackOffset; }},
    {"USPX-H", [](B b, Track) { return 16 - b.H; }},
    {"USPX", [](B, Track) { return std::int64_t{16}; }},
    {"USYDARK", [](B, Track) { return std::int64_t{6}; }},
    {"VFVBY", [](B, Track) { return std::int64_t{16}; }},
    {"VFVBPRE", [](B b, Track) { return Quotient(b.F, b.YBin) + 1; }},
    {"VFVBDARK", [](B b, Track) { return 16 - b.YBin; }},
}};

}  // namespace

// The index is the position in the table, so an entry inserted in the middle shifts the names
// after it. An index past the end throws std::out_of_range.
std::string_view CountSymbolName(std::size_t index) { return kSymbols.at(index).Name; }

// Asking for a value can change the reader: each match of RTROW moves it one track on, so a lookup
// must be made once per line and not repeated as a test.
std::optional<std::int64_t> CountSymbolReader::Value(std::string_view text) {
  for (const CountSymbol& symbol : kSymbols) {
    if (!EqualsIgnoringCase(symbol.Name, text)) continue;
    const std::int64_t value = symbol.Value(base_, track_);
    // The move comes after the value is taken, so RTROW still reads its own track and an RTGAP
    // belongs before the RTROW it goes with. Gaps 10, 20 and rows 5, 7 read as RTGAP, RTROW,
    // RTGAP, RTROW give 10, 5, 20, 7. Past the end of a list the value is 0.
    if (symbol.NextTrack) ++track_;
    return value;
  }
  // No value is distinct from a value of 0: a symbol that works out to 0 is still written to its
  // line.
  return std::nullopt;
}

// The symbols are overwritten in place, so values for another base need the section's lines copied
// afresh first.
void SubstituteCountSymbols(BoundedList<TLoopBlock>& loopBlocks, const CountSymbolBase& base) {
  // One reader serves the whole section; a new one for each block or loop block would lose the
  // track reached so far.
  CountSymbolReader reader(base);
  for (TLoopBlock& loopBlock : loopBlocks) {
    for (TBlock& block : loopBlock.Blocks) {
      for (TLoopInst& line : block.Lines) {
        // A count written as a number stays as written.
        if (LeadingInteger(line.CountText) != 0) continue;
        // A count written as 0 gets this far too, and stays because no symbol has that name.
        if (const std::optional<std::int64_t> value = reader.Value(line.CountText)) {
          // With X1 = 1, X2 = 1024 and XBin = 4, X/XBIN becomes 256, as both end columns count.
          // The result is written unclamped, with its sign.
          line.CountText = fmt::format("{}", *value);
        }
      }
    }
  }
}

}  // namespace tarvo
