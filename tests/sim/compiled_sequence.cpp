/*
 * Turns a description of a simulated head into a finished sequencer run that tests can inspect. A
 * head from EmHead or UsbHead gives its settings through HeadSettings; Compile reads the head's
 * pattern and master files into a store and builds the download image, and RunSequence executes
 * that image against a clocked sensor. The same head must go to each step, since the settings and
 * the sensor both take their geometry from it. Failures inside the helpers are reported as
 * non-fatal test failures, so callers still get a result back.
 */
#include "sim/compiled_sequence.h"

#include <gtest/gtest.h>

#include "controller/head_program_text.h"
#include "patterns/master_file.h"
#include "patterns/p_file.h"
#include "patterns/section_selection.h"
#include "patterns/settings_program.h"

namespace tarvo::simtest {
namespace {

// Matches the CrystalSpeed of 25 in HeadSettings; an exposure of 10 ms is 400000 clocks.
constexpr double kClockSeconds = 25e-9;

// Writes straight into the caller's run, which must outlive it. RunSequence relies on this to
// count the pixels converted so far.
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

// The storage holds the image rows and the one dark row at the bottom: 31 rows for a height of 30.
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
  head.ad_type = "2A";
  return head;
}

SimulatedHead UsbHead() {
  SimulatedHead head;
  // Fields not named here, such as dark_bottom and storage_rows, keep their defaults.
  head.geometry = {.width = 48, .height = 20, .dark_left = 6, .dark_right = 2, .dark_top = 2};
  head.usb = true;
  head.master_file = "tarvo_master.txt";
  head.pattern_file = "PATSP1024_1B.txt";
  head.ad_type = "1B";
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
  // The order is right, left, top, bottom, so an EM head gives 8, 8, 0, 1.
  settings.DummyPixels = {
      static_cast<std::uint32_t>(g.dark_right), static_cast<std::uint32_t>(g.dark_left),
      static_cast<std::uint32_t>(g.dark_top), static_cast<std::uint32_t>(g.dark_bottom)};
  settings.EMCCDRegisterSize = g.em_register;
  settings.FTStorageRows = g.storage_rows;
  settings.NumberHSSpeeds = 1;
  settings.HSSpeeds[0] = 5.0f;
  settings.HSSpeedChannel[0] = 0;
  settings.HSSpeedIndex = 0;
  settings.ADChannels[0].ADType = head.ad_type;
  settings.AcqMode = 1;
  settings.ReadMode = 4;
  settings.TriggerMode = 0;
  settings.ExposureTime = 0.01f;
  settings.NumberAccumulations = 1;
  settings.NumberKinetics = 1;
  settings.ImageAreaDefault = 1;
  return settings;
}

CompiledSequence Compile(const SimulatedHead& head, AcqData& settings) {
  CompiledSequence compiled;
  compiled.store = std::make_unique<PatternStore>();
  PatternStore& store = *compiled.store;
  // The lists must exist before the two files are read into them.
  store.CreateLists();
  // From the built-in archive of the tests, into which the build packs what the
  // simulator's configuration writer writes.
  const std::string directory = "C:\\cameras\\sequencer\\";
  const std::string no_ini = directory + "detector.ini";
  EXPECT_EQ(ReadPatternFile(store, 0, directory + head.pattern_file, no_ini), kPatternFileRead);
  EXPECT_EQ(ReadMasterFile(store, directory + head.master_file, no_ini), kPatternFileRead);

  SetPatternAcqMode(store, settings.AcqMode);
  // On failure the image stays empty, and callers have to check build before they run it.
  compiled.build = CompileSettingsProgram(store, compiled.context, settings);
  if (compiled.build != ProgramBuild::kBuilt) return compiled;
  const auto image =
      BuildDownloadImage(store.PatternMemoryText.value_or(std::string{}), store.ProgramTexts);
  EXPECT_TRUE(image.has_value()) << "a text does not fit its place in the download";
  // EXPECT_TRUE does not stop the function, so this test keeps an empty optional from being
  // dereferenced.
  if (image) compiled.image.assign(image->begin(), image->end());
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
    // Run takes the pixels still to come, so the limit is worked out again after each trigger:
    // with 100 wanted and 40 converted before a wait, 60 remain. The comparison keeps the unsigned
    // subtraction from wrapping.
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
  // Pixel (1, 1) of exposure 1 gives 1 + 3 + 7 = 11; pixel (512, 512) gives 2055 mod 251 = 47. The
  // different weights make a shift by one column, row or exposure change the value.
  return static_cast<std::uint32_t>(x + 3 * y + 7 * static_cast<std::int32_t>(k)) % 251u;
}

double Seconds(std::uint64_t clocks) { return static_cast<double>(clocks) * kClockSeconds; }

}  // namespace tarvo::simtest
