#include "standin_sequences.h"

#include <utility>
#include <vector>

#include "master_file_writer.h"

namespace tarvo::sim {
namespace {

using master::Block;
using master::Line;
using master::Section;

// ---- What the columns of a line tell the host ---------------------------------

// Column 1: flags the host ORs into the words of the pattern the line places
// (bit 0 into the exposing line, bit 1 into the shutter line), and the
// instruction's own control bits.
constexpr std::uint32_t kPlaceExposing = 1u << 0;
constexpr std::uint32_t kPlaceShutterOpen = 1u << 1;
constexpr std::uint32_t kWaitForTrigger = 1u << 3;
constexpr std::uint32_t kLit = kPlaceExposing | kPlaceShutterOpen;

// Column 2: the times the line counts in, as the host adds them up: the
// exposure, the cycle, the part of the exposure the host does not fit, and the
// delay unit. In loop blocks 2 and up a flagged time counts times the line's
// repeat count, an unflagged one once.
constexpr std::uint32_t kExposureTime = 1u << 0;
constexpr std::uint32_t kCycleTime = 1u << 2;
constexpr std::uint32_t kFixedExposureTime = 1u << 3;
constexpr std::uint32_t kDelayUnitTime = 1u << 4;
constexpr std::uint32_t kEveryTime = kExposureTime | kCycleTime | kFixedExposureTime;
constexpr std::uint32_t kExposing = kExposureTime | kCycleTime;
constexpr std::uint32_t kExposingDuringReadout = kEveryTime;

// Columns 3 and 4: the lines whose counts the host fits to the requested times.
constexpr std::uint32_t kFitExposure = 1u << 0;           // both columns
constexpr std::uint32_t kFitDelayFirst = 1u << 4;         // column 3
constexpr std::uint32_t kFitDelaySecond = 1u << 2;        // column 4
constexpr std::uint32_t kFitShutterOpen = 1u << 6;        // both columns
constexpr std::uint32_t kFitShutterClose = 1u << 7;       // both columns
constexpr std::uint32_t kFitFirstExposureWait = 1u << 8;  // column 3
constexpr std::uint32_t kFitFirstExposureLoop = 1u << 3;  // column 4

// Count texts that the host's fits replace.
constexpr const char* kExposureCount = "ExpTime";
constexpr const char* kShutterCount = "Shutter";
constexpr const char* kDelayCount = "Delay";
constexpr const char* kWaitCount = "FTWait";

// ---- Lines and blocks -------------------------------------------------------

// A line of loop block 1, running a pattern.
Line Run(std::string pattern, std::string count, std::uint32_t times, std::uint32_t place = 0,
         std::uint32_t fit = 0) {
  return Line{std::move(pattern), std::move(count), place, times, fit, 0};
}

// A line of loop block 2 or up, running a block of the loop block below.
Line Call(std::string block, std::string count, std::uint32_t times = kEveryTime,
          std::uint32_t fit4 = 0, std::uint32_t fit3 = 0) {
  return Line{std::move(block), std::move(count), 0, times, fit3, fit4};
}

// The host fits two lines in a row as a pair, whose counts add up.
std::vector<Line> Pair(const Line& line) { return {line, line}; }

// A block of one line that runs `below` once.
Block Wrap(std::string name, std::string below, std::uint32_t times = kEveryTime) {
  return Block{std::move(name), {Call(std::move(below), "1", times)}};
}

class SectionBuilder {
 public:
  SectionBuilder(std::string code, std::string description) {
    section_.code = std::move(code);
    section_.description = std::move(description);
  }
  // `level` is the loop block, from 1.
  void Add(int level, Block block) {
    section_.loop_blocks[static_cast<std::size_t>(level - 1)].push_back(std::move(block));
  }
  void Add(int level, std::vector<Block> blocks) {
    for (Block& block : blocks) Add(level, std::move(block));
  }
  // The top: loop block 5 runs `main` from its first instruction; loop block 6,
  // which the head does not hold, runs it once for the host's time sums.
  Section Finish(Block main) {
    Add(6, Wrap("TOP", main.name, 0));
    Add(5, std::move(main));
    return std::move(section_);
  }

 private:
  Section section_;
};

// ---- The read-out of the area -----------------------------------------------

enum class Layout { kImage, kTracks, kRandomTracks };

// Where the rows come from and how the read-out is clocked.
struct Readout {
  Layout layout = Layout::kImage;
  bool binned = false;               // horizontal binning above 1
  std::vector<Line> start;           // brings the first row of the area to the bottom
  std::string row_shift = "VS-all";  // moves one row into the register
  std::string rows = "Y/YBIN";       // binned rows of an image
  std::uint32_t place = 0;           // the image keeps exposing during a frame transfer's read-out
  std::uint32_t times = kCycleTime;
  // A USB host counts one dark column at the left as overscan (H), not as a
  // dark column (A).
  bool usb_host = false;
};

// Loop block 1 lines that shift YBIN rows into the emptied register and bring
// the first column of the area to the node: the register's elements are passed
// (the node emptied before each shift) up to and including that column.
std::vector<Line> RowHead(const Readout& r, const std::string& rows) {
  std::vector<Line> lines = {Run("HS-CLR", "1", r.times, r.place),
                             Run(r.row_shift, rows, r.times, r.place),
                             Run("HS-SKIP", "RESTORE", r.times, r.place),
                             Run("HS-SKIP", "G+A+X1-RESTORE", r.times, r.place)};
  if (r.usb_host) lines.push_back(Run("HS-SKIP", "H", r.times, r.place));
  return lines;
}

// Each converts the node and shifts the next column in.
Line Pixels(const Readout& r, const std::string& count) {
  return Run("HS-PIX", count, r.times, r.place);
}

// A binned pixel: XBIN - 1 more columns into the node, then convert.
Block BinnedPixel(const Readout& r) {
  return Block{"PIXBIN", {Run("HS-BIN", "XBIN-1", r.times, r.place), Pixels(r, "1")}};
}

// Adds the read-out blocks to loop blocks 1 to 3; the frame is read by block
// READ3 of loop block 3.
void AddReadout(SectionBuilder& s, const Readout& r) {
  std::vector<Line> start = r.start;
  for (Line& line : start) line.column1 |= r.place;
  s.Add(1, Block{"READSTART", start});
  const std::string one_row = r.layout == Layout::kRandomTracks ? "RTROW" : "YBIN";
  std::vector<Line> head = RowHead(r, one_row);
  const Line gap = Run("VS-dump", "MTDUMP", r.times, r.place);

  if (r.layout == Layout::kRandomTracks) {
    // Unrolled by the host into one copy per track, with that track's counts.
    std::vector<Line> track = {Run("VS-dump", "RTGAP", r.times, r.place)};
    track.insert(track.end(), head.begin() + 1, head.end());
    track.push_back(Pixels(r, "X"));
    s.Add(1, Block{"RTDUMP", track});
    s.Add(2, Block{"READ2", {Call("READSTART", "1"), Call("RTDUMP", "1")}});
    s.Add(3, Wrap("READ3", "READ2"));
    return;
  }
  const std::string repeats = r.layout == Layout::kTracks ? "MTTRACKS" : r.rows;
  if (!r.binned) {
    std::vector<Line> row = head;
    row.push_back(Pixels(r, "X"));
    if (r.layout == Layout::kTracks) row.push_back(gap);
    s.Add(1, Block{"ROW", row});
    s.Add(2, Block{"READ2", {Call("READSTART", "1"), Call("ROW", repeats)}});
    s.Add(3, Wrap("READ3", "READ2"));
    return;
  }
  s.Add(1, Block{"ROWHEAD", head});
  s.Add(1, BinnedPixel(r));
  std::vector<Line> row = {Call("ROWHEAD", "1"), Call("PIXBIN", "X/XBIN")};
  if (r.layout == Layout::kTracks) {
    s.Add(1, Block{"GAP", {gap}});
    row.push_back(Call("GAP", "1"));
  }
  s.Add(2, Wrap("READSTART2", "READSTART"));
  s.Add(2, Block{"ROW2", row});
  s.Add(3, Block{"READ3", {Call("READSTART2", "1"), Call("ROW2", repeats)}});
}

// The rows below the area, drained: the storage area first on a frame-transfer
// sensor, then the dark rows at the bottom and the rows below the area.
std::vector<Line> DumpBelowArea(bool storage, const std::string& rows) {
  std::vector<Line> lines;
  if (storage) lines.push_back(Run("VS-dump", "F", kCycleTime));
  if (!rows.empty()) lines.push_back(Run("VS-dump", rows, kCycleTime));
  lines.push_back(Run("HS-CLR", "1", kCycleTime));
  return lines;
}

// Empties the sensor: every row of the image area, and of the storage area.
std::vector<Line> ClearSensor(std::uint32_t times, bool storage) {
  std::vector<Line> lines = {Run("HS-CLR", "1", times), Run("VS-dump", "R+D+E", times)};
  if (storage) lines.push_back(Run("VS-dump", "F", times));
  return lines;
}

// A time made of three pairs, one in each of loop blocks 1 to 3, whose passes
// multiply: the host fits them to the requested time.
void AddFittedTime(SectionBuilder& s, const std::string& name, const Line& first,
                   std::uint32_t fit4, std::uint32_t times = kEveryTime) {
  s.Add(1, Block{name, Pair(first)});
  s.Add(2, Block{name + "2", Pair(Call(name, first.count, times, fit4))});
  s.Add(3, Block{name + "3", Pair(Call(name + "2", first.count, times, fit4))});
}

// A block of loop block 1 and its one-line wrappers in loop blocks 2 and 3.
void AddWrapped(SectionBuilder& s, const std::string& name, std::vector<Line> lines,
                std::uint32_t times = kEveryTime) {
  s.Add(1, Block{name, std::move(lines)});
  s.Add(2, Wrap(name + "2", name, times));
  s.Add(3, Wrap(name + "3", name + "2", times));
}

// ---- Sections ---------------------------------------------------------------

// The plain master file is for the USB heads, the frame-transfer one for the PCI
// head.
Readout ShutteredReadout(Layout layout, bool binned, bool storage) {
  Readout r;
  r.layout = layout;
  r.binned = binned;
  r.start = DumpBelowArea(storage, layout == Layout::kRandomTracks ? "" : "E+Y1-1");
  r.usb_host = !storage;
  return r;
}

// Each cycle: empty the sensor, (wait for the trigger,) open the shutter, expose,
// close the shutter, read the area out, wait out the rest of the cycle. The
// series repeats the cycle.
Section ShutteredSection(std::string code, std::string description, const Readout& readout,
                         bool storage, bool external_trigger) {
  SectionBuilder s(std::move(code), std::move(description));
  AddWrapped(s, "CLEAR", ClearSensor(kCycleTime, storage));
  if (external_trigger) {
    AddWrapped(s, "TRIGGER", {Run("HS", "1", kCycleTime, kWaitForTrigger)});
  }
  AddFittedTime(s, "SHOPEN",
                Run("HS", kShutterCount, kCycleTime, kPlaceShutterOpen, kFitShutterOpen),
                kFitShutterOpen);
  AddFittedTime(s, "EXPOSE", Run("HS-EXP", kExposureCount, kExposing, kLit, kFitExposure),
                kFitExposure);
  AddFittedTime(s, "SHCLOSE", Run("HS", kShutterCount, kCycleTime, 0, kFitShutterClose),
                kFitShutterClose);
  AddReadout(s, readout);
  // The delay: passes of a 100 us unit, in two factors; a tick keeps the block
  // alive when the host leaves zero counts out.
  s.Add(1, Block{"DELAYUNIT", {Run("HS-EXP", "10", kCycleTime | kDelayUnitTime)}});
  s.Add(1, Block{"TICK", {Run("HS-CLR", "1", kCycleTime)}});
  s.Add(2, Block{"DELAY2", {Call("DELAYUNIT", kDelayCount, kEveryTime, 0, kFitDelayFirst)}});
  s.Add(2, Wrap("TICK2", "TICK"));
  s.Add(3, Block{"DELAY3",
                 {Call("TICK2", "1"), Call("DELAY2", kDelayCount, kEveryTime, kFitDelaySecond)}});

  std::vector<Line> cycle = {Call("CLEAR3", "1")};
  if (external_trigger) cycle.push_back(Call("TRIGGER3", "1"));
  for (const char* part : {"SHOPEN3", "EXPOSE3", "SHCLOSE3", "READ3", "DELAY3"}) {
    cycle.push_back(Call(part, "1"));
  }
  s.Add(4, Block{"CYCLE", cycle});
  return s.Finish(Block{"MAIN", {Call("CYCLE", "SeriesLength", 0)}});
}

// Frame transfer: the image area keeps exposing while the previous image is read
// out of the storage area. Once: empty the sensor, expose the first image (a
// wait as long as a read-out, then the fitted exposure) and move it into the
// storage area. Each cycle: read the storage area out while exposing, expose
// the fitted rest, move the image into the storage area. Only the cycle counts
// in the host's times; the read-out is the fixed part of its exposure.
Section FrameTransferSection(std::string code, std::string description, bool binned) {
  SectionBuilder s(std::move(code), std::move(description));
  AddWrapped(s, "PCLEAR", ClearSensor(0, true), 0);
  s.Add(1, Block{"FTWAIT", Pair(Run("HS-FTW", kWaitCount, 0, kLit, kFitFirstExposureWait))});
  s.Add(2, Block{"FTWAIT2", {Call("FTWAIT", kWaitCount, 0, kFitFirstExposureLoop)}});
  s.Add(3, Wrap("FTWAIT3", "FTWAIT2", 0));
  // Two chains of pairs that the host fits alike: the first exposure's, outside
  // the cycle, and the cycle's.
  AddFittedTime(s, "EXPFIRST", Run("HS-EXP", kExposureCount, 0, kLit, kFitExposure), kFitExposure,
                0);
  AddFittedTime(s, "EXPNEXT", Run("HS-EXP", kExposureCount, kExposing, kLit, kFitExposure),
                kFitExposure);
  AddWrapped(s, "PTRANSFER", {Run("VS-dump", "F", 0), Run("HS-CLR", "1", 0)}, 0);
  AddWrapped(s, "TRANSFER", {Run("VS-dump", "F", kCycleTime), Run("HS-CLR", "1", kCycleTime)});
  Readout readout;
  readout.binned = binned;
  readout.start = {Run("VS-stdump", "E+Y1-1", kExposingDuringReadout),
                   Run("HS-CLR", "1", kExposingDuringReadout)};
  readout.row_shift = "VS-store";
  readout.place = kLit;
  readout.times = kExposingDuringReadout;
  AddReadout(s, readout);

  s.Add(4, Block{"FIRST",
                 {Call("PCLEAR3", "1", 0), Call("FTWAIT3", "1", 0), Call("EXPFIRST3", "1", 0),
                  Call("PTRANSFER3", "1", 0)}});
  s.Add(4, Block{"FCYCLE", {Call("READ3", "1"), Call("EXPNEXT3", "1"), Call("TRANSFER3", "1")}});
  return s.Finish(Block{"MAIN", {Call("FIRST", "1", 0), Call("FCYCLE", "SeriesLength", 0)}});
}

// Fast kinetics: the series exposes the rows of the area again and again, each
// time moving the exposed rows FKROWS rows down into the storage area; then the
// storage area is read out, the first exposure's rows first.
Section FastKineticsSection(std::string code, std::string description, bool binned) {
  SectionBuilder s(std::move(code), std::move(description));
  AddWrapped(s, "PCLEAR", ClearSensor(0, true), 0);
  s.Add(1, Block{"FKEXPOSE", Pair(Run("HS-EXP", kExposureCount, kExposing, kLit, kFitExposure))});
  s.Add(2, Block{"FKEXPOSE2", {Call("FKEXPOSE", kExposureCount, kEveryTime, kFitExposure)}});
  s.Add(3, Wrap("FKEXPOSE3", "FKEXPOSE2"));
  AddWrapped(s, "FKSHIFT", {Run("VS-dump", "FKROWS", kCycleTime), Run("HS-CLR", "1", kCycleTime)});
  Readout readout;
  readout.binned = binned;
  readout.start = DumpBelowArea(false, "FKDUMP");
  readout.rows = "FKTRACKS";
  AddReadout(s, readout);

  s.Add(4, Wrap("CLEAR4", "PCLEAR3", 0));
  s.Add(4, Block{"BAND", {Call("FKEXPOSE3", "1"), Call("FKSHIFT3", "1")}});
  s.Add(4, Wrap("READ4", "READ3"));
  return s.Finish(Block{
      "MAIN", {Call("CLEAR4", "1", 0), Call("BAND", "SeriesLength", 0), Call("READ4", "1", 0)}});
}

std::vector<Section> ShutteredSections(bool storage) {
  std::vector<Section> sections;
  const auto add = [&](const char* code, const char* description, Layout layout, bool binned,
                       bool trigger) {
    sections.push_back(ShutteredSection(
        code, description, ShutteredReadout(layout, binned, storage), storage, trigger));
  };
  add("SINSIN", "Image or touching tracks, internal trigger", Layout::kImage, false, false);
  add("SIHSIN", "Image or touching tracks, binned columns", Layout::kImage, true, false);
  add("SINMIN", "Tracks with rows between them", Layout::kTracks, false, false);
  add("SIHMIN", "Tracks with rows between them, binned columns", Layout::kTracks, true, false);
  if (storage) add("SINCIN", "Random tracks", Layout::kRandomTracks, false, false);
  add("SENSIN", "Image, external trigger", Layout::kImage, false, true);
  add("SEHSIN", "Image, external trigger, binned columns", Layout::kImage, true, true);
  return sections;
}

// What every master file says first: the meaning of its columns.
constexpr const char* kLegend =
    "// Read-out sequences of the Tarvo simulated sequencer heads.\n"
    "// A line: pattern or block, repeat count, then four columns of flags.\n"
    "// Column 1: bit 0 and bit 1 put the exposing and shutter lines into the\n"
    "//   pattern's words; bit 3 makes the instruction wait for the trigger.\n"
    "// Column 2: the times the line counts in: bit 0 exposure, bit 2 cycle,\n"
    "//   bit 3 the fixed part of the exposure, bit 4 the delay unit.\n"
    "// Columns 3 and 4: the counts fitted to the requested times: bit 0\n"
    "//   exposure, column 3 bit 4 and column 4 bit 2 the delay, bits 6 and 7\n"
    "//   shutter opening and closing, column 3 bit 8 and column 4 bit 3 the\n"
    "//   wait of the first frame-transfer exposure.\n"
    "// Loop block 1 runs the patterns of the head's P-file, which say what the\n"
    "//   clock lines do. The blocks: CLEAR empties the sensor, SHOPEN and SHCLOSE\n"
    "//   move the shutter, EXPOSE exposes, READSTART drains the rows below the\n"
    "//   area, ROW reads one binned row, DELAY waits out the rest of the cycle.\n"
    "// Loop block 5 is what the head runs; loop block 6 only sums its times.\n";

}  // namespace

std::string PlainSensorMasterFile() {
  std::vector<Section> sections = ShutteredSections(false);
  sections.push_back(ShutteredSection("VINSIN", "Full vertical binning",
                                      ShutteredReadout(Layout::kImage, false, false), false,
                                      false));
  sections.push_back(ShutteredSection("VIHSIN", "Full vertical binning, binned columns",
                                      ShutteredReadout(Layout::kImage, true, false), false, false));
  return master::MasterFileText("Tarvo sensor without storage", kLegend, sections);
}

std::string FrameTransferMasterFile() {
  std::vector<Section> sections = ShutteredSections(true);
  sections.push_back(FrameTransferSection("FINSIN", "Frame transfer", false));
  sections.push_back(FrameTransferSection("FIHSIN", "Frame transfer, binned columns", true));
  sections.push_back(FastKineticsSection("KINSIN", "Fast kinetics", false));
  sections.push_back(FastKineticsSection("KIHSIN", "Fast kinetics, binned columns", true));
  return master::MasterFileText("Tarvo frame-transfer sensor", kLegend, sections);
}

}  // namespace tarvo::sim
