// The register numbers of a simulated sequencer head's logic device (0x70) and
// of its cooler (0x4C), as the head's electronics define them.
#pragma once

#include <array>
#include <cstdint>

namespace tarvo::sim::head_register {

// The pattern word latch, bit 47 first, and the commit to the next address.
constexpr std::uint8_t kPatternLatch = 0x01;
constexpr std::uint8_t kPatternCommit = 0x26;

// The instruction latch and strobe of each loop block, 1 to 5.
struct InstructionPort {
  std::uint8_t latch;
  std::uint8_t strobe;
};
constexpr std::array<InstructionPort, 5> kInstructionPorts = {
    {{0x07, 0x22}, {0x0B, 0x25}, {0x10, 0x14}, {0x15, 0x19}, {0x1C, 0x20}}};

constexpr std::uint8_t kStartLine = 0x1A;     // bit 0: start the program
constexpr std::uint8_t kArmDownload = 0x1B;   // the next burst carries download bytes
constexpr std::uint8_t kSequencerRun = 0x23;  // bit 0: the sequencer runs
constexpr std::uint8_t kOutputSelect = 0x2E;  // 0: the electron-multiplying output
constexpr std::uint8_t kLoadMode = 0x35;      // bit 0: the memory may be written
constexpr std::uint8_t kEmAmplifier = 0x80;   // reads back with kEmReady set
constexpr std::uint8_t kEepromWriteEnable = 0xFB;

constexpr std::uint8_t kEmReady = 0x80;
constexpr std::uint8_t kRunBit = 0x01;

// The cooler's code register, which reads back the sensor temperature.
constexpr std::uint8_t kCoolerCode = 0x40;

}  // namespace tarvo::sim::head_register
