#include "host_commands.h"

namespace tarvo::sim {
namespace {

std::uint32_t WordsFor(std::uint32_t bytes) { return bytes / 4 + (bytes % 4 != 0 ? 1 : 0); }

DataPhase WordBlock(std::uint32_t bytes) { return {true, WordsFor(bytes), bytes}; }

}  // namespace

DataPhase DataPhaseOf(const CommandWords& command) {
  switch (command[0]) {
    // Blocks sized in command word 1, sent four bytes to a word.
    case cmd::kLoadText:
    case cmd::kLoadData:
    case cmd::kAcquisitionBlock:
    case cmd::kRowTable:
    case cmd::kParameterBlock:
    case cmd::kLoadFpga:
    case cmd::kPageList:
      return WordBlock(command[1]);
    // Records sized in command word 2.
    case cmd::kTimedTransfer:
    case cmd::kTimedMove:
      return WordBlock(command[2]);
    // I2C bytes, one to a word.
    case cmd::kI2CBurstWrite:
      return {true, command[2], command[2]};
    default:
      return {};
  }
}

bool HasSecondReply(std::uint32_t code) {
  return code == cmd::kI2CBurstWrite || code == cmd::kTimedTransfer || code == cmd::kTimedMove;
}

}  // namespace tarvo::sim
