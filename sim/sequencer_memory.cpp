#include "sequencer_memory.h"

#include <algorithm>

namespace tarvo::sim {
namespace {

std::size_t WordOffset(int address) {
  return static_cast<std::size_t>(address) * sequencer::kWordBytes;
}

std::size_t InstructionOffset(int loop_block, int index) {
  return sequencer::kProgramOffset +
         static_cast<std::size_t>(loop_block - 1) * sequencer::kProgramBytes +
         static_cast<std::size_t>(index) * sequencer::kInstructionBytes;
}

bool InPatternMemory(int address) { return address >= 0 && address < sequencer::kPatternWords; }

bool InPrograms(int loop_block, int index) {
  return loop_block >= 1 && loop_block <= sequencer::kLoopBlocks && index >= 0 &&
         index < sequencer::kProgramDepth;
}

}  // namespace

SequencerMemory::SequencerMemory() = default;

bool SequencerMemory::WritePatternWord(int address,
                                       std::span<const std::uint8_t, sequencer::kWordBytes> bytes) {
  if (!InPatternMemory(address)) return false;
  std::ranges::copy(bytes, bytes_.begin() + static_cast<std::ptrdiff_t>(WordOffset(address)));
  ++generation_;
  return true;
}

bool SequencerMemory::WriteInstruction(
    int loop_block, int index, std::span<const std::uint8_t, sequencer::kInstructionBytes> bytes) {
  if (!InPrograms(loop_block, index)) return false;
  std::ranges::copy(
      bytes, bytes_.begin() + static_cast<std::ptrdiff_t>(InstructionOffset(loop_block, index)));
  ++generation_;
  return true;
}

bool SequencerMemory::LoadImage(std::span<const std::uint8_t> image) {
  if (image.size() != bytes_.size()) return false;
  std::ranges::copy(image, bytes_.begin());
  ++generation_;
  return true;
}

void SequencerMemory::Erase() {
  bytes_.fill(0);
  ++generation_;
}

std::uint64_t SequencerMemory::PatternWord(int address) const {
  if (!InPatternMemory(address)) return 0;
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < sequencer::kWordBytes; ++i) {
    word = word << 8 | bytes_[WordOffset(address) + i];
  }
  return word;
}

SequencerInstruction SequencerMemory::Instruction(int loop_block, int index) const {
  if (!InPrograms(loop_block, index)) return {};
  const std::size_t at = InstructionOffset(loop_block, index);
  const std::uint32_t address = bytes_[at];
  const std::uint32_t control = bytes_[at + 1];
  const std::uint32_t count = bytes_[at + 2] | std::uint32_t{bytes_[at + 3]} << 8;
  SequencerInstruction instruction;
  instruction.repeats = count + 1;
  if (loop_block == 1) {
    instruction.address = address | ((control & sequencer::kAddressHighBit) != 0 ? 0x100u : 0u);
    instruction.last_in_block = (control & sequencer::kLastInBlock) != 0;
    instruction.wait_for_trigger = (control & sequencer::kWaitForTrigger) != 0;
  } else {
    instruction.address = address & sequencer::kBlockStartMask;
    instruction.last_in_block = (address & sequencer::kBlockEndMark) != 0;
  }
  return instruction;
}

}  // namespace tarvo::sim
