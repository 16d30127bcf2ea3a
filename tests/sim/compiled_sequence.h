// Our pattern files, compiled by the library's clock-pattern compiler for a
// simulated head's settings and run by the simulator's sequencer: the pieces
// that the tests of the two together share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "patterns/compile_context.h"
#include "patterns/pattern_store.h"
#include "sequencer.h"
#include "settings/acq_data.h"

namespace tarvo::simtest {

struct SimulatedHead {
  sim::SensorGeometry geometry;
  bool usb = false;
  std::string master_file;
  std::string pattern_file;
  std::string ad_type;  // of its one A/D channel, which names its patterns
};

// A frame-transfer head with an EM register (as pci-em), of the given size.
SimulatedHead EmHead(std::int32_t width, std::int32_t height);
// A USB head without storage, with dark rows at the top only (as usb-spectro).
SimulatedHead UsbHead();

// The settings such a head's record gives: an image of the whole sensor, one
// exposure of 10 ms, read at 5 MHz through the EM output.
AcqData HeadSettings(const SimulatedHead& head);

struct CompiledSequence {
  std::unique_ptr<PatternStore> store;
  CompileContext context;
  ProgramBuild build = ProgramBuild::kNotBuilt;
  std::vector<std::uint8_t> image;  // the block download
};

// Compiles the head's pattern files for `settings` with the library's
// compiler, and builds the block download from the texts, as the library does
// before it programs a head.
CompiledSequence Compile(const SimulatedHead& head, AcqData& settings);

struct Exposure {
  std::uint32_t k = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct SequenceRun {
  sim::SequencerState state = sim::SequencerState::kStopped;
  std::uint64_t clock = 0;
  std::uint32_t triggers = 0;  // waits for the trigger that were ended
  std::vector<std::uint64_t> pixels;
  std::vector<Exposure> exposures;
};

// Runs the downloaded program on the head's sensor until it ends, or has
// converted `pixels` pixels; a program waiting for the trigger is triggered.
SequenceRun RunSequence(const SimulatedHead& head, const std::vector<std::uint8_t>& image,
                        const sim::SceneLight& scene, std::uint64_t pixels,
                        sim::SensorOutput output = sim::SensorOutput::kElectronMultiplying);

// The ramp scene: (x + 3y + 7k) mod 251.
std::uint32_t Ramp(std::int32_t x, std::int32_t y, std::uint32_t k);

// Seconds of `clocks` at the heads' 25 ns clock.
double Seconds(std::uint64_t clocks);

}  // namespace tarvo::simtest
