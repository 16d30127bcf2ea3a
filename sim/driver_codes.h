// The kernel driver's control codes, the card's registers and the reply status
// convention, as the driver serves them.
#pragma once

#include <cstdint>

namespace tarvo::sim {

// Device control codes: CTL_CODE(0x22, function, METHOD_BUFFERED, FILE_ANY_ACCESS).
namespace control {
constexpr std::uint32_t kReadMailbox = 0x222004;
constexpr std::uint32_t kWriteMailbox = 0x222008;
constexpr std::uint32_t kReadRegister = 0x22200C;
constexpr std::uint32_t kWriteRegister = 0x222010;
constexpr std::uint32_t kMapDmaBuffer = 0x222284;
constexpr std::uint32_t kUnmapDmaBuffer = 0x222288;
constexpr std::uint32_t kClose = 0x222294;
constexpr std::uint32_t kDriverVersion = 0x222298;
constexpr std::uint32_t kStartAcquisition = 0x22229C;
constexpr std::uint32_t kAbortAcquisition = 0x2222A0;  // also ends a finished acquisition
constexpr std::uint32_t kAcquisitionStatus = 0x2222A4;
constexpr std::uint32_t kAcquisitionBuffer = 0x2222B8;  // {address, pixels, bytes}
constexpr std::uint32_t kReset = 0x2222CC;
constexpr std::uint32_t kAcquisitionParameters = 0x2222D0;  // seven words
constexpr std::uint32_t kControllerMode = 0x2222D4;
constexpr std::uint32_t kTriggerMode = 0x2222D8;
constexpr std::uint32_t kOption49 = 0x2222E0;  // {a, b, c}
constexpr std::uint32_t kOpenCheck = 0x2222E4;
constexpr std::uint32_t kRegisterEvents = 0x2222E8;    // events 0-3, the count 10, events 0-9
constexpr std::uint32_t kFrameInformation = 0x2222EC;  // -> {-, images, accumulations, total}
constexpr std::uint32_t kNotification = 0x2222F0;      // -> {-, code}
constexpr std::uint32_t kRearmImage = 0x2222F4;
constexpr std::uint32_t kNextAddress = 0x2222FC;  // six words
constexpr std::uint32_t kUserEvent = 0x222300;    // {event word}
constexpr std::uint32_t kStorageMode = 0x222304;  // {mode}
constexpr std::uint32_t kUnmapPhysicalAddress = 0x222308;
constexpr std::uint32_t kRearmTransfer = 0x22230C;  // -> {-, buffer order}
constexpr std::uint32_t kPciLocation = 0x222310;
constexpr std::uint32_t kCardType = 0x222314;
constexpr std::uint32_t kCameraEventStatus = 0x222318;  // -> {status, camera event status}
}  // namespace control

// Card registers reached through kReadRegister / kWriteRegister.
namespace reg {
constexpr std::uint32_t kMailboxStatus = 13;  // outgoing nibbles in bits 0-15, incoming in 16-31
constexpr std::uint32_t kInterruptMask = 14;
constexpr std::uint32_t kControl = 15;
constexpr std::uint32_t kDoorbell = 16;  // card type 1 only
// kReadMailbox names incoming mailbox n (1..4) as register n + 3.
constexpr std::uint32_t kFirstIncomingMailbox = 4;
}  // namespace reg

// Reset lines of the control register. Raising the pulse lines resets the mailbox
// logic; raising the processor line as well restarts the card's processor.
constexpr std::uint32_t kControlMailboxReset = 0x0E000000;
constexpr std::uint32_t kControlProcessorReset = 0x01000000;

// The status word of the driver's {status, value} replies.
constexpr std::uint32_t kDriverSuccess = 20002;
constexpr std::uint32_t kDriverBufferRefused = 20018;  // an acquisition buffer it cannot reach

// What tarvo_driver_control answers.
constexpr int kControlFailed = 0;
constexpr int kControlDone = 1;
constexpr int kControlUnknown = -1;

}  // namespace tarvo::sim
