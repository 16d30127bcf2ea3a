// What a simulated head's sequencer holds: its pattern memory and the programs
// of loop blocks 1 to 5, as the host wrote them (sequencer_format.h). Memory
// never written reads as zeros.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sequencer_format.h"

namespace tarvo::sim {

// One program instruction, decoded.
struct SequencerInstruction {
  std::uint32_t address = 0;  // pattern address (loop block 1) or block start (2 to 5)
  std::uint32_t repeats = 1;  // count field + 1
  bool last_in_block = false;
  bool wait_for_trigger = false;
};

class SequencerMemory {
 public:
  SequencerMemory();

  // One pattern word, six bytes with bit 47 first; false outside the memory.
  bool WritePatternWord(int address, std::span<const std::uint8_t, sequencer::kWordBytes> bytes);
  // One instruction of loop block 1 to 5; false outside the programs.
  bool WriteInstruction(int loop_block, int index,
                        std::span<const std::uint8_t, sequencer::kInstructionBytes> bytes);
  // The block download; false (and nothing written) unless it is exactly
  // sequencer::kImageBytes long.
  bool LoadImage(std::span<const std::uint8_t> image);
  // Every word and instruction back to zero.
  void Erase();

  std::uint64_t PatternWord(int address) const;
  SequencerInstruction Instruction(int loop_block, int index) const;

  // Counts the writes, so that a reader can tell that what it derived from the
  // memory is out of date.
  std::uint64_t Generation() const { return generation_; }

 private:
  std::array<std::uint8_t, sequencer::kImageBytes> bytes_{};
  std::uint64_t generation_ = 0;
};

}  // namespace tarvo::sim
