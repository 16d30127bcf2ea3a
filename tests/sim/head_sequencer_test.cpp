// The simulated head's sequencer, loaded over the head's bus (register by
// register as a PCI host does, or as one block) with programs that the library's
// compiler made from our pattern files, and run on the ramp: its pixels are those
// of the requested area, worked out from (x + 3y + 7k) mod 251 by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim/compiled_sequence.h"
#include "sim_head.h"

namespace tarvo::simtest {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kLogic = 0x70;
constexpr std::uint8_t kLoadMode = 0x35;
constexpr std::uint8_t kRun = 0x23;
constexpr std::uint8_t kStartLine = 0x1A;
constexpr std::uint8_t kArmDownload = 0x1B;
constexpr std::uint8_t kPatternCommit = 0x26;
constexpr std::size_t kPatternBytes = 3072;
constexpr std::size_t kBlockBytes = 512;

struct Port {
  std::uint8_t latch;
  std::uint8_t strobe;
};
constexpr Port kPorts[] = {{0x07, 0x22}, {0x0B, 0x25}, {0x10, 0x14}, {0x15, 0x19}, {0x1C, 0x20}};

// The pixels of an area read whole, bottom row first: each the ramp summed over
// its hbin x vbin bin.
std::vector<std::uint32_t> RampArea(int left, int right, int hbin, int bottom, int top, int vbin,
                                    int k = 1) {
  std::vector<std::uint32_t> pixels;
  for (int y = bottom; y + vbin - 1 <= top; y += vbin) {
    for (int x = left; x + hbin - 1 <= right; x += hbin) {
      std::uint32_t sum = 0;
      for (int dy = 0; dy < vbin; ++dy)
        for (int dx = 0; dx < hbin; ++dx)
          sum += static_cast<std::uint32_t>((x + dx + 3 * (y + dy) + 7 * k) % 251);
      pixels.push_back(sum);
    }
  }
  return pixels;
}

// The number of leading units of `size` bytes in `bytes` up to the last that is
// not all zeros.
std::size_t UsedUnits(const Bytes& bytes, std::size_t offset, std::size_t units, std::size_t size) {
  std::size_t used = 0;
  for (std::size_t u = 0; u < units; ++u) {
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset + u * size);
    if (std::any_of(first, first + static_cast<std::ptrdiff_t>(size), [](auto b) { return b; }))
      used = u + 1;
  }
  return used;
}

bool Write(sim::SimHead& head, std::uint8_t reg, std::uint8_t value) {
  return head.Write(kLogic, reg, value);
}

// The register-by-register download: load mode, the pattern words and four zero
// words, each loop block's instructions, then the sequencer started.
void DownloadByRegisters(sim::SimHead& head, const Bytes& image) {
  ASSERT_TRUE(Write(head, 0x2D, 1));
  ASSERT_TRUE(Write(head, 0x30, 1));
  ASSERT_TRUE(Write(head, kLoadMode, 1));
  ASSERT_TRUE(Write(head, kRun, 0));
  ASSERT_TRUE(Write(head, 0x24, 0));
  const std::size_t words = std::min<std::size_t>(UsedUnits(image, 0, 512, 6) + 4, 512);
  for (std::size_t w = 0; w < words; ++w) {
    for (std::size_t i = 0; i < 6; ++i)
      ASSERT_TRUE(Write(head, static_cast<std::uint8_t>(1 + i), image[6 * w + i]));
    ASSERT_TRUE(Write(head, kPatternCommit, 0));
  }
  for (std::size_t block = 0; block < 5; ++block) {
    const std::size_t offset = kPatternBytes + block * kBlockBytes;
    for (std::size_t n = 0; n < UsedUnits(image, offset, 128, 4); ++n) {
      for (std::size_t i = 0; i < 4; ++i) {
        const auto reg = static_cast<std::uint8_t>(kPorts[block].latch + i);
        ASSERT_TRUE(Write(head, reg, image[offset + 4 * n + i]));
      }
      ASSERT_TRUE(Write(head, kPorts[block].strobe, 0));
    }
  }
  for (auto [reg, value] : {std::pair{0x24, 0}, {kRun, 0}, {kRun, 1}, {kRun, 1}, {kLoadMode, 0}})
    ASSERT_TRUE(Write(head, static_cast<std::uint8_t>(reg), static_cast<std::uint8_t>(value)));
}

// The block download as a USB host sends it: the register armed before each
// chunk of 48 bytes, the sequencer stopped before and started after.
void DownloadAsBlock(sim::SimHead& head, const Bytes& image) {
  ASSERT_TRUE(Write(head, kRun, 0x30));
  for (std::size_t at = 0; at < image.size(); at += 48) {
    ASSERT_TRUE(Write(head, kArmDownload, 0x30));
    const std::size_t length = std::min<std::size_t>(48, image.size() - at);
    ASSERT_TRUE(head.BurstWrite(kLogic, std::span(image).subspan(at, length)));
  }
  ASSERT_TRUE(Write(head, kRun, 0x31));
}

std::uint32_t Ramp32(std::int32_t x, std::int32_t y, std::uint32_t k) { return Ramp(x, y, k); }

struct Fixture {
  SimulatedHead head = EmHead(40, 30);
  sim::SimHead sim{head.geometry, sim::HeadEepromForm::kEightBlocks, {}};
};

Bytes CompiledImage(const SimulatedHead& head, void (*set)(AcqData&)) {
  AcqData settings = HeadSettings(head);
  if (set != nullptr) set(settings);
  CompiledSequence compiled = Compile(head, settings);
  EXPECT_EQ(compiled.build, ProgramBuild::kBuilt);
  return compiled.image;
}

void BinnedSubImage(AcqData& s) {
  s.ImageAreaDefault = 0;
  s.ImageHBin = 2;
  s.ImageVBin = 3;
  s.ImageHStart = 5;
  s.ImageHEnd = 16;
  s.ImageVStart = 4;
  s.ImageVEnd = 15;
}

void ConventionalSubImage(AcqData& s) {
  s.OutputAmplifier = 1;
  s.ImageAreaDefault = 0;
  s.ImageHBin = s.ImageVBin = 1;
  s.ImageHStart = 3;
  s.ImageHEnd = 10;
  s.ImageVStart = 2;
  s.ImageVEnd = 5;
}

// The memory holds what the block download of `image` would put there.
void ExpectMemoryHolds(const sim::SequencerMemory& memory, const Bytes& image) {
  sim::SequencerMemory expected;
  ASSERT_TRUE(expected.LoadImage(image));
  for (int word = 0; word < 512; ++word)
    ASSERT_EQ(memory.PatternWord(word), expected.PatternWord(word)) << "word " << word;
  for (int block = 1; block <= 5; ++block) {
    for (int n = 0; n < 128; ++n) {
      const sim::SequencerInstruction got = memory.Instruction(block, n);
      const sim::SequencerInstruction want = expected.Instruction(block, n);
      ASSERT_EQ(got.address, want.address) << block << "/" << n;
      ASSERT_EQ(got.repeats, want.repeats) << block << "/" << n;
      ASSERT_EQ(got.last_in_block, want.last_in_block) << block << "/" << n;
      ASSERT_EQ(got.wait_for_trigger, want.wait_for_trigger) << block << "/" << n;
    }
  }
}

TEST(HeadSequencer, RunsTheProgramItWasSentRegisterByRegister) {
  struct Case {
    const char* what;
    void (*set)(AcqData&);
    std::uint8_t output;  // register 0x2E
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"whole image", nullptr, 0, RampArea(1, 40, 1, 1, 30, 1)},
      {"binned sub-image", BinnedSubImage, 0, RampArea(5, 16, 2, 4, 15, 3)},
      {"conventional output", ConventionalSubImage, 1, RampArea(3, 10, 1, 2, 5, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const Bytes image = CompiledImage(f.head, c.set);
    DownloadByRegisters(f.sim, image);
    ExpectMemoryHolds(f.sim.memory(), image);
    EXPECT_EQ(f.sim.BlockDownloads(), 0u);
    EXPECT_GT(f.sim.WordCommits(), 4u);

    ASSERT_TRUE(Write(f.sim, 0x2E, c.output));
    f.sim.SetScene(Ramp32);
    f.sim.BeginAcquisition();
    const sim::HeadReadOut readout = f.sim.ReadPixels(c.expected.size() + 1);
    EXPECT_EQ(readout.state, sim::SequencerState::kFinished);
    EXPECT_EQ(readout.exposures, 1u);
    EXPECT_EQ(readout.pixels, c.expected);
  }
}

TEST(HeadSequencer, BlockDownloadLoadsTheWholeMemory) {
  Fixture f;
  const Bytes image = CompiledImage(f.head, BinnedSubImage);
  DownloadAsBlock(f.sim, image);
  EXPECT_EQ(f.sim.BlockDownloads(), 1u);
  EXPECT_EQ(f.sim.WordCommits(), 0u);
  ExpectMemoryHolds(f.sim.memory(), image);

  f.sim.SetScene(Ramp32);
  f.sim.BeginAcquisition();
  const std::vector<std::uint32_t> expected = RampArea(5, 16, 2, 4, 15, 3);
  // Drawn in two parts, as a card takes a read-out in pieces.
  sim::HeadReadOut first = f.sim.ReadPixels(5);
  sim::HeadReadOut rest = f.sim.ReadPixels(expected.size());
  first.pixels.insert(first.pixels.end(), rest.pixels.begin(), rest.pixels.end());
  EXPECT_EQ(first.pixels, expected);
  EXPECT_FALSE(f.sim.Running());
}

TEST(HeadSequencer, ExposuresCountOnAcrossRestartsUntilTheNextAcquisition) {
  Fixture f;
  DownloadAsBlock(f.sim, CompiledImage(f.head, nullptr));
  f.sim.SetScene(Ramp32);
  f.sim.BeginAcquisition();
  const std::size_t pixels = 40 * 30;
  EXPECT_EQ(f.sim.ReadPixels(pixels).pixels, RampArea(1, 40, 1, 1, 30, 1, 1));
  ASSERT_TRUE(Write(f.sim, kStartLine, 1));  // the program starts again: exposure 2
  const sim::HeadReadOut second = f.sim.ReadPixels(pixels);
  EXPECT_EQ(second.exposures, 2u);
  EXPECT_EQ(second.pixels, RampArea(1, 40, 1, 1, 30, 1, 2));
  f.sim.BeginAcquisition();
  EXPECT_EQ(f.sim.ReadPixels(pixels).pixels, RampArea(1, 40, 1, 1, 30, 1, 1));
}

TEST(HeadSequencer, RefusesToLoadOrRunWhatHardwareWouldNot) {
  Fixture f;
  const Bytes image = CompiledImage(f.head, nullptr);
  f.sim.SetScene(Ramp32);

  // Nothing loaded: started, the head makes no pixels.
  ASSERT_TRUE(Write(f.sim, kRun, 1));
  f.sim.BeginAcquisition();
  EXPECT_TRUE(f.sim.ReadPixels(10).pixels.empty());
  EXPECT_FALSE(f.sim.Running());

  // Commits outside load mode, and download bytes while the sequencer runs.
  EXPECT_FALSE(Write(f.sim, kPatternCommit, 0));
  EXPECT_FALSE(Write(f.sim, kPorts[4].strobe, 0));
  ASSERT_TRUE(Write(f.sim, kArmDownload, 0));
  EXPECT_FALSE(f.sim.BurstWrite(kLogic, std::span(image).subspan(0, 48)));
  // Load mode is no help while it runs.
  ASSERT_TRUE(Write(f.sim, kLoadMode, 1));
  EXPECT_FALSE(Write(f.sim, kPatternCommit, 0));

  // A block longer than the memory is refused; stopping starts the count again.
  ASSERT_TRUE(Write(f.sim, kRun, 0));
  Bytes longer = image;
  longer.push_back(0);
  ASSERT_TRUE(Write(f.sim, kArmDownload, 0));
  EXPECT_FALSE(f.sim.BurstWrite(kLogic, longer));
  ASSERT_TRUE(Write(f.sim, kArmDownload, 0));
  ASSERT_TRUE(f.sim.BurstWrite(kLogic, std::span(image).subspan(0, 100)));
  ASSERT_TRUE(Write(f.sim, kRun, 0));
  ASSERT_TRUE(Write(f.sim, kArmDownload, 0));
  ASSERT_TRUE(f.sim.BurstWrite(kLogic, image));
  EXPECT_EQ(f.sim.BlockDownloads(), 1u);
  EXPECT_EQ(f.sim.WordCommits(), 0u);
  EXPECT_EQ(f.sim.InstructionCommits(), 0u);

  // Without the arming write a burst is register writes again.
  const Bytes registers = {0x2B, 1, 1};
  ASSERT_TRUE(f.sim.BurstWrite(kLogic, registers));
  EXPECT_EQ(f.sim.LogicRegister(0x2B), 1);
  EXPECT_EQ(f.sim.LogicRegister(0x2C), 1);
  EXPECT_EQ(f.sim.BlockDownloads(), 1u);
}

}  // namespace
}  // namespace tarvo::simtest
