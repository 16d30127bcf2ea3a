// The host commands that the card's processor understands, how long the data
// block of each is, and the failure codes the card answers in reply word 1.
#pragma once

#include <array>
#include <cstdint>

namespace tarvo::sim {

// A command as the card takes it from outgoing mailboxes 1..4.
using CommandWords = std::array<std::uint32_t, 4>;
// A reply as the card posts it in incoming mailboxes 2, 3 and 4.
using ReplyWords = std::array<std::uint32_t, 3>;

namespace cmd {
constexpr std::uint32_t kLoadText = 1;
constexpr std::uint32_t kHardwareVersion = 2;
constexpr std::uint32_t kFirmwareVersion = 3;
constexpr std::uint32_t kLoadData = 6;
constexpr std::uint32_t kAcquisitionBlock = 7;
constexpr std::uint32_t kStartAcquisition = 8;  // {8, DMA address, other DMA address, 0}
constexpr std::uint32_t kRowTable = 9;          // {9, bytes, read mode, 0}
constexpr std::uint32_t kInAuxPort = 11;        // {11, port, 0, 0} -> reply[1] the input's state
constexpr std::uint32_t kOutAuxPort = 12;       // {12, port, state, 0}
constexpr std::uint32_t kSetCooler = 16;
constexpr std::uint32_t kReadCooler = 17;
constexpr std::uint32_t kParameterBlock = 19;
constexpr std::uint32_t kAbortAcquisition = 21;
constexpr std::uint32_t kShutterWord = 22;  // {22, word, opening ms, closing ms}
constexpr std::uint32_t kCommand23 = 23;
constexpr std::uint32_t kControllerMode = 24;
constexpr std::uint32_t kGateFlag = 25;  // {25, flag, 0, 0}
constexpr std::uint32_t kLoadFpga = 26;
constexpr std::uint32_t kI2CWrite = 27;
constexpr std::uint32_t kI2CRead = 28;
constexpr std::uint32_t kI2CBurstWrite = 29;
constexpr std::uint32_t kI2CBurstRead = 30;
constexpr std::uint32_t kI2CReset = 31;
constexpr std::uint32_t kTimedTransfer = 32;
constexpr std::uint32_t kCoolerRamp = 33;
constexpr std::uint32_t kTimedMove = 34;
constexpr std::uint32_t kPageList = 35;
constexpr std::uint32_t kBaselineClamp = 36;  // {36, setting, 0, 0}
constexpr std::uint32_t kPciMode = 37;        // {37, mode, value, 0}
}  // namespace cmd

// Reply word 0 echoes the code, with this bit set when the command was accepted.
constexpr std::uint32_t kAccepted = 0x80000000u;

// Failure codes in reply word 1 of a refused command. They are status numbers, so
// that the library can hand them on unchanged.
namespace refusal {
constexpr std::uint32_t kNotAvailable = 20013;   // no program running, or a command it lacks
constexpr std::uint32_t kBadSection = 20006;     // a program section arrived damaged
constexpr std::uint32_t kBadDataBlock = 20018;   // any other data block arrived damaged
constexpr std::uint32_t kNoAcknowledge = 20081;  // no chip answered on the I2C bus
// A malformed acquisition block or row-event table, or a start the card cannot
// carry out (set-up missing, DMA addresses that the driver did not map).
constexpr std::uint32_t kBadSetUp = 20013;
}  // namespace refusal

// Reply word 1 of an accepted FPGA load: 0 configured, 1 the image was refused.
constexpr std::uint32_t kFpgaConfigured = 0;
constexpr std::uint32_t kFpgaRefused = 1;

// The number of data words (checksum not counted) that follow a command in its
// data phase. Every command with a data block is followed by one checksum word.
struct DataPhase {
  bool present = false;
  std::uint32_t words = 0;
  std::uint32_t bytes = 0;  // meaningful bytes of the block
};
DataPhase DataPhaseOf(const CommandWords& command);

// Commands that post a second reply once the first has been read.
bool HasSecondReply(std::uint32_t code);

}  // namespace tarvo::sim
