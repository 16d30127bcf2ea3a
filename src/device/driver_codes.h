// The PCI card's kernel-driver interface: control codes and card registers.
//
// Each control code is CTL_CODE(0x22, function, METHOD_BUFFERED, FILE_ANY_ACCESS).
// The blocks are little-endian 32-bit words. Most calls answer {status, value}:
// a status number set by the driver (ST_SUCCESS on success) and a value that
// depends on the call. The driver completes every call before it returns.
#pragma once

#include <cstdint>

namespace tarvo::driver {

constexpr std::uint32_t ControlCode(std::uint32_t function) {
  constexpr std::uint32_t kDeviceType = 0x22;
  constexpr std::uint32_t kMethodBuffered = 0;
  constexpr std::uint32_t kAnyAccess = 0;
  return (kDeviceType << 16) | (kAnyAccess << 14) | (function << 2) | kMethodBuffered;
}

// Mailboxes and registers.
inline constexpr std::uint32_t kReadMailbox = 0x222004;    // {register 4..7, result word address}
inline constexpr std::uint32_t kWriteMailbox = 0x222008;   // {mailbox index 0..3, value}
inline constexpr std::uint32_t kReadRegister = 0x22200C;   // {register} -> {value}
inline constexpr std::uint32_t kWriteRegister = 0x222010;  // {register, value}
// Plain calls (no overlapped record).
inline constexpr std::uint32_t kReadPortByte = 0x222024;      // {port} -> {value}
inline constexpr std::uint32_t kWritePortByte = 0x222028;     // {port, byte}
inline constexpr std::uint32_t kReadCardMemory = 0x22202C;    // {0, n} -> n words
inline constexpr std::uint32_t kWriteCardMemory = 0x222030;   // {0, n, n words}
inline constexpr std::uint32_t kBindLegacyCamera = 0x222044;  // {camera index}
// DMA buffer.
inline constexpr std::uint32_t kMapDmaBuffer = 0x222284;    // {bytes} -> {address 1, address 2}
inline constexpr std::uint32_t kUnmapDmaBuffer = 0x222288;  // {bytes}
// Calls answered by {status, value}.
inline constexpr std::uint32_t kReserved22 = 0x222290;
inline constexpr std::uint32_t kClose = 0x222294;
inline constexpr std::uint32_t kDriverVersion = 0x222298;  // value: version | build << 16
inline constexpr std::uint32_t kStartAcquisition = 0x22229C;
inline constexpr std::uint32_t kAbortAcquisition = 0x2222A0;
inline constexpr std::uint32_t kAcquisitionStatus = 0x2222A4;
inline constexpr std::uint32_t kWrite16 = 0x2222A8;               // {offset, value}
inline constexpr std::uint32_t kWrite8 = 0x2222AC;                // {offset, value}
inline constexpr std::uint32_t kRead16 = 0x2222B0;                // {offset}
inline constexpr std::uint32_t kRead8 = 0x2222B4;                 // {offset}
inline constexpr std::uint32_t kSetAcquisitionBuffer = 0x2222B8;  // {address, pixels, bytes}
inline constexpr std::uint32_t kReset = 0x2222CC;
inline constexpr std::uint32_t kAcquisitionParameters = 0x2222D0;  // seven words
inline constexpr std::uint32_t kControllerMode = 0x2222D4;
inline constexpr std::uint32_t kTriggerMode = 0x2222D8;
inline constexpr std::uint32_t kOption49 = 0x2222E0;
inline constexpr std::uint32_t kOpenCheck = 0x2222E4;
inline constexpr std::uint32_t kRegisterEvents = 0x2222E8;  // events 0-3, 10, events 0-9
inline constexpr std::uint32_t kFrameInformation =
    0x2222EC;                                             // -> {-, images, accumulations, total}
inline constexpr std::uint32_t kNotification = 0x2222F0;  // -> {-, code}
inline constexpr std::uint32_t kRearmImage = 0x2222F4;
inline constexpr std::uint32_t kPageList = 0x2222F8;     // {a, b, c} -> 8 bytes
inline constexpr std::uint32_t kNextAddress = 0x2222FC;  // six words
inline constexpr std::uint32_t kUserEvent = 0x222300;    // {event}
inline constexpr std::uint32_t kStorageMode = 0x222304;
inline constexpr std::uint32_t kUnmapPhysicalAddress = 0x222308;
inline constexpr std::uint32_t kRearmTransfer = 0x22230C;  // -> {-, buffer order 0 or 1}
inline constexpr std::uint32_t kPciLocation = 0x222310;  // -> {bus, slot, device << 16 | function}
inline constexpr std::uint32_t kCardType = 0x222314;     // -> {-, card type}
inline constexpr std::uint32_t kCameraEventStatus = 0x222318;

static_assert(ControlCode(0x801) == kReadMailbox);
static_assert(ControlCode(0x8C6) == kCameraEventStatus);

// Card registers.
inline constexpr std::uint32_t kMailboxStatusRegister = 13;  // see OutgoingMailboxNibble
inline constexpr std::uint32_t kInterruptMaskRegister = 14;
inline constexpr std::uint32_t kControlRegister = 15;
inline constexpr std::uint32_t kDoorbellRegister = 16;  // card type 1 only; bit 0
// Register of incoming mailbox n (1..4) in a mailbox read.
inline constexpr std::uint32_t kFirstIncomingMailboxRegister = 4;

// Bits of the mailbox status register: one nibble per mailbox, non-zero =
// outgoing not yet taken by the card, or incoming holds data.
inline constexpr std::uint32_t kOutgoingMailboxBits = 0x0000FFFF;
inline constexpr std::uint32_t kIncomingMailboxBits = 0xFFFF0000;
constexpr std::uint32_t OutgoingMailboxNibble(int mailbox) { return 0xFu << (4 * (mailbox - 1)); }
constexpr std::uint32_t IncomingMailboxNibble(int mailbox) { return 0xFu << (4 * (mailbox + 3)); }

// Bits of the control and interrupt mask registers.
inline constexpr std::uint32_t kControlResetSet = 0x0F000000;
inline constexpr std::uint32_t kControlResetClear = 0xF0FFFBFF;
inline constexpr std::uint32_t kControlPulseSet = 0x0E000000;
inline constexpr std::uint32_t kControlPulseClear = 0xF1FFFFFF;
inline constexpr std::uint32_t kControlInterruptEnable = 0x400;
inline constexpr std::uint32_t kMaskMailboxInterrupt = 0x1000;
inline constexpr std::uint32_t kMaskDisabledBits = 0xD010;  // bits 4, 12, 14 and 15

// Doorbell register values.
inline constexpr std::uint32_t kDoorbellBit = 1;
inline constexpr std::uint32_t kDoorbellArmMailbox = 3;
inline constexpr std::uint32_t kDoorbellAcknowledge = 1;

// Controller card type with the doorbell register (no controller program).
inline constexpr std::int32_t kCardTypeDoorbell = 1;

// The driver device names.
inline constexpr const char* kDeviceNameFormat = "\\\\.\\QELTR%d";
inline constexpr const char* kLegacyDeviceName = "\\\\.\\QELTR95.VXD";
inline constexpr int kMaxCards = 8;

}  // namespace tarvo::driver
