// The small result codes of the PCI card device.
//
// The mailbox, register and open operations of the PCI card device answer
// these codes instead of status numbers (they answer ST_SUCCESS when they
// succeed and ST_NO_DEVICE while the device is closed). The controller turns
// them into status numbers; nothing above the controller sees them.
#pragma once

#include <cstdint>

namespace tarvo::device_code {

inline constexpr std::uint32_t kRegisterFailed =
    100;  // register access failed, or doorbell poll ran out
inline constexpr std::uint32_t kMailboxNotEmpty =
    101;  // outgoing not yet taken, or incoming holds data
inline constexpr std::uint32_t kMailboxNothingToRead = 102;
inline constexpr std::uint32_t kMailboxOutOfRange = 103;
inline constexpr std::uint32_t kMailboxReadFailed = 104;
inline constexpr std::uint32_t kMailboxWriteFailed = 105;
inline constexpr std::uint32_t kLegacyDriverNotOpened = 300;  // the Windows 9x driver device
inline constexpr std::uint32_t kLegacyDriverRefusedCamera = 301;
inline constexpr std::uint32_t kNoDriverDevice = 302;  // or the overlapped event could not be made
inline constexpr std::uint32_t kDmaMapFailed = 303;    // or the page list could not be sent

}  // namespace tarvo::device_code
