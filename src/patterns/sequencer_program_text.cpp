// The text of a sequencer program: instructions written as lines.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "patterns/pattern_memory.h"
#include "patterns/sequencer_program.h"
#include "patterns/sequencer_program_writer.h"

namespace tarvo {

namespace {

constexpr int kFieldBits = 8;
constexpr std::int32_t kByte = 256;
// Encoded addresses are eight bits; bit 8 travels as bit 0 of the control.
constexpr std::int32_t kAddressHighBit = 256;
constexpr std::int32_t kAddressHighControl = 1;
// Highest address of a block call, its last-line mark included.
constexpr std::int32_t kMaxCallAddress = 255;

}  // namespace

std::string ToBinaryDigits(std::int64_t value, int n) {
  std::string digits;
  digits.reserve(static_cast<std::size_t>(n));
  for (int bit = n - 1; bit >= 0; --bit) {
    const std::int64_t weight = std::int64_t{1} << bit;
    if (value / weight > 0) {
      digits += '1';
      value -= weight;
    } else {
      digits += '0';
    }
  }
  return digits;
}

void EmitInstruction(std::int32_t address, std::int32_t control, std::int32_t countField,
                     std::int32_t index, std::string& text) {
  if (address >= kAddressHighBit) {
    address -= kAddressHighBit;
    control += kAddressHighControl;
  }
  // Truncating division keeps a negative count field negative in both bytes,
  // so it is written as zeros.
  text += ToBinaryDigits(address, kFieldBits) + ' ';
  text += ToBinaryDigits(control, kFieldBits) + ' ';
  text += ToBinaryDigits(countField % kByte, kFieldBits) + ' ';
  text += ToBinaryDigits(countField / kByte, kFieldBits);
  // The comment shows the count field as the 32-bit word it is.
  text += fmt::format("        {:02x} {:02x}h {:04x}\n", static_cast<std::uint32_t>(index),
                      static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(countField));
}

bool ProgramWriter::Fits(const Instruction& instruction) const {
  if (count_ >= kProgramDepth) return false;
  if (instruction.CountField > kMaxCountField) return false;
  const std::int32_t maxAddress = level_ == 0 ? kPatternMemoryWords - 1 : kMaxCallAddress;
  return instruction.Address >= 0 && instruction.Address <= maxAddress;
}

void ProgramWriter::Emit(const Instruction& instruction) {
  if (!Fits(instruction)) {
    overflowed_ = true;
    return;
  }
  // Any negative count field is sent as zeros; only the comment tells them apart.
  const auto countField = static_cast<std::int32_t>(
      std::max<std::int64_t>(instruction.CountField, std::numeric_limits<std::int32_t>::min()));
  EmitInstruction(instruction.Address, instruction.Control, countField, count_++, text_);
}

}  // namespace tarvo
