#include "sim/compiled_sequence.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

#include "patterns/master_file.h"
#include "patterns/p_file.h"
#include "patterns/section_selection.h"
#include "patterns/sequencer_program.h"

namespace tarvo::simtest {
namespace {

constexpr double kClockSeconds = 25e-9;
constexpr std::size_t kPatternMemoryBytes = 3072;
constexpr std::size_t kProgramBytes = 512;
constexpr std::size_t kDownloadBytes = kPatternMemoryBytes + 5 * kProgramBytes;
constexpr int kDownloadedLoopBlocks = 5;

// The bytes a sequencer text stands for, read as the head's loader reads it:
// lines up to the one whose number is negative, lines beginning with "/"
// skipped, and in each line the groups of eight digits before two blanks.
std::vector<std::uint8_t> TextBytes(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("-")) break;
    if (line.starts_with("/")) continue;
    const std::string_view digits = std::string_view(line).substr(0, line.find("  "));
    for (std::size_t at = 0; at + 8 <= digits.size(); at += 9) {
      std::uint8_t byte = 0;
      for (char digit : digits.substr(at, 8))
        byte = static_cast<std::uint8_t>(byte << 1 | (digit == '1'));
      bytes.push_back(byte);
    }
  }
  return bytes;
}

std::vector<std::uint8_t> DownloadImage(const PatternStore& store) {
  std::vector<std::uint8_t> image(kDownloadBytes, 0);
  const auto place = [&](const std::vector<std::uint8_t>& bytes, std::size_t offset,
                         std::size_t room) {
    EXPECT_LE(bytes.size(), room);
    std::copy_n(bytes.begin(), std::min(bytes.size(), room),
                image.begin() + static_cast<std::ptrdiff_t>(offset));
  };
  place(TextBytes(store.PatternMemoryText.value_or("")), 0, kPatternMemoryBytes);
  for (int block = 0;
       block < kDownloadedLoopBlocks && block < static_cast<int>(store.ProgramTexts.size());
       ++block) {
    place(TextBytes(store.ProgramTexts[static_cast<std::size_t>(block)]),
          kPatternMemoryBytes + static_cast<std::size_t>(block) * kProgramBytes, kProgramBytes);
  }
  return image;
}

class Recorder : public sim::SequencerListener {
 public:
  explicit Recorder(SequenceRun& run) : run_(run) {}
  void Pixel(std::uint64_t charge) override { run_.pixels.push_back(charge); }
  void Exposure(std::uint32_t k, std::uint64_t start, std::uint64_t end) override {
    run_.exposures.push_back({k, start, end});
  }

 private:
  SequenceRun& run_;
};

}  // namespace

SimulatedHead EmHead(std::int32_t width, std::int32_t height) {
  SimulatedHead head;
  head.geometry = {.width = width,
                   .height = height,
                   .dark_left = 8,
                   .dark_right = 8,
                   .dark_bottom = 1,
                   .dark_top = 0,
                   .storage_rows = height + 1,
                   .em_register = 16};
  head.master_file = "tarvo_ft_master.txt";
  head.pattern_file = "PATEM512_2A.txt";
  head.suffix = "2A5";
  return head;
}

SimulatedHead UsbHead() {
  SimulatedHead head;
  head.geometry = {.width = 48, .height = 20, .dark_left = 6, .dark_right = 2, .dark_top = 2};
  head.usb = true;
  head.master_file = "tarvo_master.txt";
  head.pattern_file = "PATSP1024_1B.txt";
  head.suffix = "1B5";
  return head;
}

AcqData HeadSettings(const SimulatedHead& head) {
  const sim::SensorGeometry& g = head.geometry;
  AcqData settings;
  settings.Vexa = 1;
  settings.IsUSB = head.usb ? 1 : 0;
  settings.CrystalSpeed = 25.0f;
  settings.DetectorWidth = g.width;
  settings.DetectorHeight = g.height;
  settings.HeadWidth = g.width;
  settings.DummyPixels = {
      static_cast<std::uint32_t>(g.dark_right), static_cast<std::uint32_t>(g.dark_left),
      static_cast<std::uint32_t>(g.dark_top), static_cast<std::uint32_t>(g.dark_bottom)};
  settings.EMCCDRegisterSize = g.em_register;
  settings.FTStorageRows = g.storage_rows;
  settings.NumberHSSpeeds = 1;
  settings.HSSpeeds[0] = 5.0f;
  settings.HSSpeedChannel[0] = 0;
  settings.HSSpeedIndex = 0;
  settings.AcqMode = 1;
  settings.ReadMode = 4;
  settings.TriggerMode = 0;
  settings.ExposureTime = 0.01f;
  settings.NumberAccumulations = 1;
  settings.NumberKinetics = 1;
  settings.ImageAreaDefault = 1;
  return settings;
}

CompiledSequence Compile(const SimulatedHead& head, AcqData& settings, std::int32_t vs_setting) {
  CompiledSequence compiled;
  compiled.store = std::make_unique<PatternStore>();
  PatternStore& store = *compiled.store;
  store.CreateLists();
  // From the built-in archive of the tests, into which the build packs what the
  // simulator's configuration writer writes.
  const std::string directory = "C:\\cameras\\sequencer\\";
  const std::string no_ini = directory + "detector.ini";
  EXPECT_EQ(ReadPatternFile(store, 0, directory + head.pattern_file, no_ini), kPatternFileRead);
  EXPECT_EQ(ReadMasterFile(store, directory + head.master_file, no_ini), kPatternFileRead);

  SetPatternHeadSuffix(store, head.suffix);
  SetPatternAmpSuffix(store, settings.OutputAmplifier != 0 ? "-HR" : "");
  SetVSPatternParam(store, vs_setting);
  SetPatternAcqMode(store, settings.AcqMode);
  compiled.build = BuildSequencerProgram(store, compiled.context, settings);
  if (compiled.build == ProgramBuild::kBuilt) {
    compiled.build = CompileLoopBlocks(store, compiled.context);
  }
  if (compiled.build == ProgramBuild::kBuilt) compiled.image = DownloadImage(store);
  return compiled;
}

SequenceRun RunSequence(const SimulatedHead& head, const std::vector<std::uint8_t>& image,
                        const sim::SceneLight& scene, std::uint64_t pixels,
                        sim::SensorOutput output) {
  SequenceRun run;
  sim::SequencerMemory memory;
  EXPECT_TRUE(memory.LoadImage(image));
  sim::ClockedSensor sensor(head.geometry);
  sensor.SetScene(scene);
  sensor.SelectOutput(output);
  Recorder recorder(run);
  sim::Sequencer sequencer(memory, sensor, recorder);
  sequencer.Start();
  for (;;) {
    const std::uint64_t left = pixels > run.pixels.size() ? pixels - run.pixels.size() : 0;
    run.state = sequencer.Run({.pixels = left});
    if (run.state != sim::SequencerState::kWaitingForTrigger) break;
    sequencer.Trigger();
    ++run.triggers;
  }
  EXPECT_NE(run.state, sim::SequencerState::kFault) << sequencer.FaultText();
  run.clock = sequencer.Clock();
  return run;
}

std::uint32_t Ramp(std::int32_t x, std::int32_t y, std::uint32_t k) {
  return static_cast<std::uint32_t>(x + 3 * y + 7 * static_cast<std::int32_t>(k)) % 251u;
}

double Seconds(std::uint64_t clocks) { return static_cast<double>(clocks) * kClockSeconds; }

}  // namespace tarvo::simtest
