// The simulated head's sequencer on programs assembled here by hand: what it
// does with the bytes, how long it takes, and where it refuses to go on.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "sequencer.h"

namespace tarvo::sim {
namespace {

namespace line = sequencer::line;

constexpr std::uint64_t kLast = sequencer::kLastWord;
constexpr std::uint64_t Dwell(std::uint64_t code) { return code << sequencer::kDwellShift; }

void PutWord(SequencerMemory& memory, int address, std::uint64_t word) {
  std::array<std::uint8_t, sequencer::kWordBytes> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(word >> (8 * (bytes.size() - 1 - i)));
  }
  ASSERT_TRUE(memory.WritePatternWord(address, bytes));
}

// An instruction as the host encodes it: loop block 1 carries address bit 8 and
// the block end in its control, higher loop blocks the block end in address bit 7.
void PutInstruction(SequencerMemory& memory, int loop_block, int index, std::uint32_t address,
                    std::uint32_t repeats, bool last, std::uint32_t control = 0) {
  std::uint32_t count = repeats - 1;
  if (loop_block == 1) {
    control |= (address >> 8) | (last ? 2u : 0u);
    address &= 0xFF;
  } else if (last) {
    address |= 0x80;
  }
  const std::array<std::uint8_t, 4> bytes = {
      static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(control),
      static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)};
  ASSERT_TRUE(memory.WriteInstruction(loop_block, index, bytes));
}

// Loop blocks 3 to 5 each run the block at instruction 0 of the one below once.
void PutPassThrough(SequencerMemory& memory, int from_loop_block) {
  for (int loop_block = from_loop_block; loop_block <= 5; ++loop_block) {
    PutInstruction(memory, loop_block, 0, 0, 1, true);
  }
}

struct Recorder : SequencerListener {
  struct Span {
    std::uint32_t k;
    std::uint64_t start;
    std::uint64_t end;
    friend bool operator==(const Span&, const Span&) = default;
  };
  void Pixel(std::uint64_t charge) override { pixels.push_back(charge); }
  void Exposure(std::uint32_t k, std::uint64_t start, std::uint64_t end) override {
    exposures.push_back({k, start, end});
  }
  std::vector<std::uint64_t> pixels;
  std::vector<Span> exposures;
};

// A 4 x 3 sensor with a dark column at the left and a dark row at the bottom.
SensorGeometry SmallSensor() {
  SensorGeometry geometry;
  geometry.width = 4;
  geometry.height = 3;
  geometry.dark_left = 1;
  geometry.dark_right = 1;
  geometry.dark_bottom = 1;
  return geometry;
}

std::uint32_t Scene(std::int32_t x, std::int32_t y, std::uint32_t k) {
  return static_cast<std::uint32_t>(x + 10 * y + 100 * static_cast<std::int32_t>(k));
}

// The small sensor lit by Scene, and a sequencer started on `memory`.
struct Bench {
  explicit Bench(const SequencerMemory& memory) : sequencer(memory, sensor, recorder) {
    sensor.SetScene(Scene);
    sequencer.Start();
  }
  ClockedSensor sensor{SmallSensor()};
  Recorder recorder;
  Sequencer sequencer;
};

TEST(Sequencer, RunsNestedBlocksAndReadsEveryPixelOfEachFrame) {
  SequencerMemory memory;
  // Patterns, each one word of one clock unless said: the exposure (257 clocks)
  // at 300, beyond the address byte.
  PutWord(memory, 0, kLast | line::kClearRegister | line::kResetNode);
  PutWord(memory, 1, kLast | line::kImageShift | line::kStorageShift);
  PutWord(memory, 2, kLast | line::kResetNode | line::kHorizontalShift);
  PutWord(memory, 3, kLast | line::kConvert | line::kHorizontalShift);
  PutWord(memory, 4, kLast | line::kImageShift | line::kDrain);
  PutWord(memory, 300, kLast | Dwell(9) | line::kExposing);
  // Loop block 1: EXPOSE at 0, DARK at 1, ROW at 2 to 5.
  PutInstruction(memory, 1, 0, 300, 1000, true);
  PutInstruction(memory, 1, 1, 4, 1, true);
  PutInstruction(memory, 1, 2, 0, 1, false);
  PutInstruction(memory, 1, 3, 1, 1, false);
  PutInstruction(memory, 1, 4, 2, 2, false);  // passes the dark column; the node holds column 1
  PutInstruction(memory, 1, 5, 3, 4, true);
  // Loop block 2: FRAME = EXPOSE, DARK, ROW x 3; loop block 3: FRAME x 2.
  PutInstruction(memory, 2, 0, 0, 1, false);
  PutInstruction(memory, 2, 1, 1, 1, false);
  PutInstruction(memory, 2, 2, 2, 3, true);
  PutInstruction(memory, 3, 0, 0, 2, true);
  PutPassThrough(memory, 4);

  Bench bench(memory);
  Sequencer& sequencer = bench.sequencer;
  const Recorder& recorder = bench.recorder;
  EXPECT_EQ(sequencer.Run(), SequencerState::kFinished);

  std::vector<std::uint64_t> expected;
  for (std::uint32_t k = 1; k <= 2; ++k) {
    for (std::int32_t y = 1; y <= 3; ++y) {
      for (std::int32_t x = 1; x <= 4; ++x) expected.push_back(Scene(x, y, k));
    }
  }
  EXPECT_EQ(recorder.pixels, expected);
  // A frame: 1000 x 257 exposing, the dark row 1, three rows of 1 + 1 + 2 + 4.
  constexpr std::uint64_t kFrame = 257000 + 1 + 3 * 8;
  EXPECT_EQ(sequencer.Clock(), 2 * kFrame);
  EXPECT_EQ(recorder.exposures,
            (std::vector<Recorder::Span>{{1, 0, 257000}, {2, kFrame, kFrame + 257000}}));
}

TEST(Sequencer, BinsRowsInTheRegisterAndColumnsInTheNode) {
  SequencerMemory memory;
  PutWord(memory, 0, kLast | line::kExposing);
  PutWord(memory, 1, kLast | line::kImageShift);
  PutWord(memory, 2, kLast | line::kResetNode | line::kHorizontalShift);
  PutWord(memory, 3, kLast | line::kHorizontalShift);
  PutWord(memory, 4, kLast | line::kConvert | line::kHorizontalShift);
  // Expose, shift the dark row and rows 1 and 2 into the register, pass the
  // dark column, then read columns 1 + 2 and 3 + 4 as two pixels.
  PutInstruction(memory, 1, 0, 0, 1, false);
  PutInstruction(memory, 1, 1, 1, 3, false);
  PutInstruction(memory, 1, 2, 2, 2, true);
  PutInstruction(memory, 1, 3, 3, 1, false);  // PIXEL: one more column, then convert
  PutInstruction(memory, 1, 4, 4, 1, true);
  PutInstruction(memory, 2, 0, 0, 1, false);
  PutInstruction(memory, 2, 1, 3, 2, true);
  PutPassThrough(memory, 3);

  Bench bench(memory);
  Sequencer& sequencer = bench.sequencer;
  const Recorder& recorder = bench.recorder;
  EXPECT_EQ(sequencer.Run(), SequencerState::kFinished);
  // The dark row holds nothing; rows 1 and 2 of k = 1 add up.
  const auto binned = [](std::int32_t x) { return Scene(x, 1, 1) + Scene(x, 2, 1); };
  EXPECT_EQ(recorder.pixels,
            (std::vector<std::uint64_t>{binned(1) + binned(2), binned(3) + binned(4)}));
}

TEST(Sequencer, PassesOverIdleRepeatsByArithmetic) {
  SequencerMemory memory;
  PutWord(memory, 0, Dwell(15) | line::kExposing);
  PutWord(memory, 1, kLast | Dwell(15) | line::kExposing);  // 3586 clocks
  PutWord(memory, 2, kLast | line::kConvert);
  // 65536^3 passes: about 9e17 clocks, some 800 years at 25 ns.
  PutInstruction(memory, 1, 0, 0, 65536, true);
  PutInstruction(memory, 1, 1, 2, 1, true);
  PutInstruction(memory, 2, 0, 0, 65536, true);
  PutInstruction(memory, 2, 1, 1, 1, true);
  PutInstruction(memory, 3, 0, 0, 65536, false);
  PutInstruction(memory, 3, 1, 1, 1, true);
  PutPassThrough(memory, 4);

  Bench bench(memory);
  Sequencer& sequencer = bench.sequencer;
  const Recorder& recorder = bench.recorder;
  const auto begun = std::chrono::steady_clock::now();
  constexpr std::uint64_t kExposure = 65536ull * 65536 * 65536 * 3586;
  // Paused on the way, it stops where a pass ends and goes on from there.
  EXPECT_EQ(sequencer.Run({.until_clock = kExposure / 3}), SequencerState::kRunning);
  EXPECT_GE(sequencer.Clock(), kExposure / 3);
  EXPECT_LT(sequencer.Clock(), kExposure / 3 + 65536ull * 65536 * 3586);
  EXPECT_EQ(sequencer.Run(), SequencerState::kFinished);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(1));
  EXPECT_EQ(sequencer.Clock(), kExposure + 1);
  EXPECT_EQ(recorder.exposures, (std::vector<Recorder::Span>{{1, 0, kExposure}}));
  EXPECT_EQ(recorder.pixels.size(), 1u);
}

TEST(Sequencer, WaitsForTheTriggerAndCountsTheWait) {
  SequencerMemory memory;
  PutWord(memory, 0, kLast | line::kConvert);
  PutInstruction(memory, 1, 0, 0, 1, false);
  PutInstruction(memory, 1, 1, 0, 2, true, sequencer::kWaitForTrigger);
  PutPassThrough(memory, 2);

  Bench bench(memory);
  Sequencer& sequencer = bench.sequencer;
  const Recorder& recorder = bench.recorder;
  EXPECT_EQ(sequencer.Run(), SequencerState::kWaitingForTrigger);
  EXPECT_EQ(recorder.pixels.size(), 1u);
  sequencer.Trigger(100);
  EXPECT_EQ(sequencer.Run(), SequencerState::kFinished);
  EXPECT_EQ(recorder.pixels.size(), 3u);
  EXPECT_EQ(sequencer.Clock(), 103u);
}

TEST(Sequencer, FaultsWhereAProgramRunsOffTheMemory) {
  const auto run = [](const SequencerMemory& memory) { return Bench(memory).sequencer.Run(); };
  SequencerMemory unloaded;
  EXPECT_EQ(run(unloaded), SequencerState::kFault);

  SequencerMemory no_last_word;
  PutWord(no_last_word, 510, line::kConvert);
  PutWord(no_last_word, 511, line::kConvert);
  PutInstruction(no_last_word, 1, 0, 510, 1, true);
  PutPassThrough(no_last_word, 2);
  EXPECT_EQ(run(no_last_word), SequencerState::kFault);

  SequencerMemory no_block_end;
  PutWord(no_block_end, 0, kLast);
  for (int index = 0; index < sequencer::kProgramDepth; ++index) {
    PutInstruction(no_block_end, 2, index, 0, 1, false);
  }
  PutInstruction(no_block_end, 1, 0, 0, 1, true);
  PutPassThrough(no_block_end, 3);
  EXPECT_EQ(run(no_block_end), SequencerState::kFault);
}

}  // namespace
}  // namespace tarvo::sim
