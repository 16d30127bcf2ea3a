/*
 * Generates the clock pattern files of the simulated heads. PatternFileFor turns one entry of the
 * head table into a list of descriptions, first the horizontal patterns per speed and amplifier,
 * then the vertical ones, and hands it to PatternFileText with a header. PatternFiles does this
 * for each head and puts the two master files in front. Pattern names tie the two kinds of file
 * together: the master files use the horizontal names without the suffix added here.
 */
#include "standin_patterns.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "pattern_file_writer.h"
#include "sequencer_format.h"
#include "standin_sequences.h"

namespace tarvo::sim {
namespace {

namespace line = sequencer::line;

constexpr double kClockNs = 25.0;
constexpr std::uint32_t kExposureStepClocks = 400;    // 10 us
constexpr std::uint32_t kShutterStepClocks = 40;      // 1 us
constexpr std::uint32_t kFirstWaitStepClocks = 1600;  // 40 us: four exposure steps
constexpr std::uint32_t kRowWords = 8;

// Goes into the header of every P-file. The groups count down from bit 47, so group 4 holds bits
// 23 to 16 and group 6 bits 7 to 0.
constexpr std::string_view kLegend =
    "Rows are 48-bit words, bit 47 first, in six groups of eight binary digits.\n"
    "Group 1: bit 44 marks the last word; bits 43 to 40 are the dwell code, the\n"
    "  word lasting 1, 2, 3, 5, 9, 17, 33, 65, 129, 257, 513, 769, 1025, 1281,\n"
    "  1537 or 1793 clocks of 25 ns.\n"
    "Group 4: bit 16 moves the image area one row down, bit 17 the storage area;\n"
    "  bit 18 drains the row leaving the bottom instead of adding it to the register.\n"
    "Group 5: bit 8 the image area collects light, bit 9 the shutter is open; the\n"
    "  master file sets them where it places a pattern.\n"
    "Group 6: bit 0 shifts the register one column into the output node, bit 1\n"
    "  converts the node and empties it, bit 2 empties the node, bit 3 empties the\n"
    "  register. In a word they act in the order convert, empty the node, empty\n"
    "  the register, shift rows, shift the register.\n";

std::uint32_t PixelClocks(double speed_mhz) {
  // At 5 MHz a pixel lasts 200 ns, which is 8 clocks. Other speeds round to whole clocks: 3 MHz
  // gives 13.3, so 13. Above 80 MHz the result would be 0.
  return static_cast<std::uint32_t>(std::lround(1000.0 / speed_mhz / kClockNs));
}

// The horizontal patterns of one speed and amplifier.
void AddHorizontalPatterns(const std::string& suffix, std::uint32_t pixel,
                           std::vector<PatternDescription>& patterns) {
  const auto add = [&](const char* name, std::uint64_t lines, std::uint32_t clocks,
                       const char* comment) {
    // With suffix "2A5", HS-PIX becomes HS-PIX2A5. The 0 stands where the vertical patterns give
    // kRowWords; a horizontal pattern has a length in clocks instead.
    patterns.push_back(PatternDescription{std::string(name) + suffix, lines, clocks, 0, comment});
  };
  // The three waiting patterns set no lines and keep fixed lengths at every speed; the four after
  // them last one pixel.
  add("HS-EXP", 0, kExposureStepClocks, "One exposure step of 10 us; also the delay unit's.");
  add("HS", 0, kShutterStepClocks, "One shutter step of 1 us.");
  add("HS-FTW", 0, kFirstWaitStepClocks, "Four exposure steps: the first frame-transfer wait.");
  add("HS-CLR", line::kClearRegister | line::kResetNode, pixel,
      "Empties the register and the node.");
  add("HS-SKIP", line::kResetNode | line::kHorizontalShift, pixel,
      "Passes a column: empties the node, then shifts the next column into it.");
  // Converting comes before shifting within a word, so the value read is the charge already in the
  // node. Converting also empties the node, so kResetNode is not needed.
  add("HS-PIX", line::kConvert | line::kHorizontalShift, pixel,
      "Reads a pixel: converts the node, then shifts the next column into it.");
  // The node is neither converted nor emptied, so charge adds up. For an XBIN of 4 the master
  // files run this 3 times, then HS-PIX once.
  add("HS-BIN", line::kHorizontalShift, pixel, "Bins a column: shifts it into the node.");
}

void AddVerticalPatterns(std::vector<PatternDescription>& patterns) {
  const auto add = [&](const char* name, std::uint64_t lines, const char* comment) {
    patterns.push_back(PatternDescription{name, lines, 0, kRowWords, comment});
  };
  add("VS-all", line::kImageShift | line::kStorageShift,
      "Moves every row down one: the bottom row joins the register.");
  // The register is cleared before the rows move, and kDrain keeps the arriving row out of it, so
  // it ends up empty.
  add("VS-dump", line::kClearRegister | line::kImageShift | line::kStorageShift | line::kDrain,
      "Moves every row down one and drains the bottom row, emptying the register.");
  add("VS-store", line::kStorageShift,
      "Moves the storage rows down one: the bottom row joins the register.");
  add("VS-stdump", line::kClearRegister | line::kStorageShift | line::kDrain,
      "Moves the storage rows down one and drains the bottom row, emptying the register.");
}

std::string PatternFileName(const SequencerHeadPatterns& head) {
  return fmt::format("PAT{}_{}.txt", head.model_number, head.ad_type);
}

}  // namespace

const std::vector<SequencerHeadPatterns>& SequencerHeads() {
  // Built once, on the first call, and kept until the program ends, so callers may hold the
  // reference.
  static const std::vector<SequencerHeadPatterns> heads = {
      {"EM512", "2A", {5.0}, true},    // pci-em
      {"SP1024", "1B", {5.0}, false},  // usb-spectro
      {"GE512", "2A", {5.0}, true},    // usb-em
      {"IG1024", "1B", {5.0}, false},  // usb-gated
  };
  return heads;
}

std::string PatternFileFor(const SequencerHeadPatterns& head) {
  std::vector<PatternDescription> patterns;
  for (double speed : head.speeds) {
    // The g format drops trailing zeros: 5.0 gives "2A5", and 2.5 would give "2A2.5".
    const std::string suffix = fmt::format("{}{:g}", head.ad_type, speed);
    AddHorizontalPatterns(suffix, PixelClocks(speed), patterns);
    // Both amplifiers get the same timing under different names. With one speed, such a head has 7
    // + 7 + 4 = 18 patterns, the others 7 + 4 = 11.
    if (head.em_register) AddHorizontalPatterns(suffix + "-HR", PixelClocks(speed), patterns);
  }
  // Stays outside the loop because these names carry no suffix and would repeat for each speed.
  AddVerticalPatterns(patterns);
  const std::string header =
      fmt::format("{}: clock patterns of the Tarvo simulated head {}, A/D type {}.\n{}",
                  PatternFileName(head), head.model_number, head.ad_type, kLegend);
  return PatternFileText(header, patterns);
}

std::vector<StandinFile> PatternFiles() {
  const auto bytes = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  std::vector<StandinFile> files = {
      {std::string(kPlainSensorMasterFile), bytes(PlainSensorMasterFile())},
      {std::string(kFrameTransferMasterFile), bytes(FrameTransferMasterFile())},
  };
  for (const SequencerHeadPatterns& head : SequencerHeads()) {
    files.push_back({PatternFileName(head), bytes(PatternFileFor(head))});
  }
  return files;
}

}  // namespace tarvo::sim
