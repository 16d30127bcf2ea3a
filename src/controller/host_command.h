// The host commands of the program that runs on the PCI controller card.
//
// A command and its reply are four 32-bit words each. Word 0 of the command is
// its code, words 1 to 3 its arguments. Word 0 of the reply echoes the code,
// with bit 31 set when the controller program accepted the command; words 1 and
// 2 carry results; word 3 is always 0 (the program's fourth word is not read).
#pragma once

#include <array>
#include <cstdint>

namespace tarvo {

using HostWords = std::array<std::uint32_t, 4>;

inline constexpr std::uint32_t kReplyAcceptedBit = 0x80000000u;

namespace host_command {
inline constexpr std::uint32_t kLoadText = 1;  // data: text section, words byte-reversed
inline constexpr std::uint32_t kHardwareVersion = 2;
inline constexpr std::uint32_t kFirmwareVersion = 3;
inline constexpr std::uint32_t kLoadData = 6;  // data: data section, words as stored
inline constexpr std::uint32_t kPrepareAcquisition = 7;
inline constexpr std::uint32_t kStartAcquisition = 8;
inline constexpr std::uint32_t kRowTable = 9;
inline constexpr std::uint32_t kInAuxPort = 11;
inline constexpr std::uint32_t kOutAuxPort = 12;
inline constexpr std::uint32_t kSetTemperature = 16;
inline constexpr std::uint32_t kGetTemperature = 17;
inline constexpr std::uint32_t kParameterBlock = 19;
inline constexpr std::uint32_t kAbortAcquisition = 21;
inline constexpr std::uint32_t kShutterWord = 22;
inline constexpr std::uint32_t kCommand23 = 23;
inline constexpr std::uint32_t kControllerMode = 24;
inline constexpr std::uint32_t kAcquisitionFlag = 25;
inline constexpr std::uint32_t kLoadFpga = 26;
inline constexpr std::uint32_t kI2CWrite = 27;
inline constexpr std::uint32_t kI2CRead = 28;
inline constexpr std::uint32_t kI2CBurstWrite = 29;  // data: one byte per mailbox word
inline constexpr std::uint32_t kI2CBurstRead = 30;   // the bytes come back one per word
inline constexpr std::uint32_t kI2CReset = 31;
inline constexpr std::uint32_t kTimedTransfer = 32;
inline constexpr std::uint32_t kCoolerRamp = 33;
inline constexpr std::uint32_t kTimedMove = 34;
inline constexpr std::uint32_t kScatterGatherList = 35;
inline constexpr std::uint32_t kBaselineClamp = 36;
inline constexpr std::uint32_t kPciMode = 37;
}  // namespace host_command

}  // namespace tarvo
