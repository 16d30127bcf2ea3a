// The card's mailboxes, its doorbell and its register sequences.
#include "device/device_codes.h"
#include "device/device_pci.h"
#include "device/driver_codes.h"
#include "platform/poll_until.h"

namespace tarvo {
namespace {

// A doorbell wait gives up this long after it began and a fixed number of
// polls later (platform::PollUntil).
constexpr std::uint32_t kDoorbellGraceMs = 500;

bool IsMailbox(std::int32_t mailbox) { return mailbox >= 1 && mailbox <= 4; }
bool IsMailboxOrAll(std::int32_t mailbox) { return mailbox >= 0 && mailbox <= 4; }

}  // namespace

TarvoStatus DevicePCI::RegisterRead(std::uint32_t reg, std::uint32_t& value) {
  const std::array<std::uint32_t, 1> in{reg};
  std::array<std::uint32_t, 1> out{};
  if (!Calls().Call(driver::kReadRegister, in, out)) return device_code::kRegisterFailed;
  value = out[0];
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::RegisterWrite(std::uint32_t reg, std::uint32_t value) {
  const std::array<std::uint32_t, 2> in{reg, value};
  return Calls().Call(driver::kWriteRegister, in, {}) ? ST_SUCCESS : device_code::kRegisterFailed;
}

TarvoStatus DevicePCI::MailboxStatus(std::uint32_t& bits) {
  return RegisterRead(driver::kMailboxStatusRegister, bits);
}

// Mailboxes. Mailbox 0 in the tests stands for all four.

TarvoStatus DevicePCI::IsOutgoingMailboxEmpty(std::int32_t mailbox) {
  if (!open_) return ST_NO_DEVICE;
  if (cardType_ == driver::kCardTypeDoorbell) return ST_SUCCESS;  // the doorbell paces the card
  if (!IsMailboxOrAll(mailbox)) return device_code::kMailboxOutOfRange;
  std::uint32_t bits = 0;
  if (MailboxStatus(bits) != ST_SUCCESS) return device_code::kRegisterFailed;
  const std::uint32_t mask =
      mailbox == 0 ? driver::kOutgoingMailboxBits : driver::OutgoingMailboxNibble(mailbox);
  return (bits & mask) == 0 ? ST_SUCCESS : device_code::kMailboxNotEmpty;
}

TarvoStatus DevicePCI::IsIncomingMailboxEmpty(std::int32_t mailbox) {
  if (!open_) return ST_NO_DEVICE;
  if (!IsMailboxOrAll(mailbox)) return device_code::kMailboxOutOfRange;
  std::uint32_t bits = 0;
  if (MailboxStatus(bits) != ST_SUCCESS) return device_code::kRegisterFailed;
  const std::uint32_t mask =
      mailbox == 0 ? driver::kIncomingMailboxBits : driver::IncomingMailboxNibble(mailbox);
  if ((bits & mask) == 0) return ST_SUCCESS;
  // A doorbell card holds its mailbox bits until acknowledged; only the
  // doorbell tells whether the card has posted anything new.
  if (cardType_ == driver::kCardTypeDoorbell) {
    std::uint32_t doorbell = 0;
    if (RegisterRead(driver::kDoorbellRegister, doorbell) != ST_SUCCESS) {
      return device_code::kRegisterFailed;
    }
    if ((doorbell & driver::kDoorbellBit) == 0) return ST_SUCCESS;
  }
  return device_code::kMailboxNotEmpty;
}

TarvoStatus DevicePCI::WriteMailboxChecked(std::int32_t mailbox, std::uint32_t value) {
  if (!open_) return ST_NO_DEVICE;
  if (!IsMailbox(mailbox)) return device_code::kMailboxOutOfRange;
  std::uint32_t bits = 0;
  if (MailboxStatus(bits) != ST_SUCCESS) return device_code::kRegisterFailed;
  if ((bits & driver::OutgoingMailboxNibble(mailbox)) != 0) return device_code::kMailboxNotEmpty;
  return WriteMailbox(mailbox, value);
}

TarvoStatus DevicePCI::ReadMailboxChecked(std::int32_t mailbox, std::uint32_t& value) {
  if (!open_) return ST_NO_DEVICE;
  if (!IsMailbox(mailbox)) return device_code::kMailboxOutOfRange;
  std::uint32_t bits = 0;
  if (MailboxStatus(bits) != ST_SUCCESS) return device_code::kRegisterFailed;
  if ((bits & driver::IncomingMailboxNibble(mailbox)) == 0) {
    return device_code::kMailboxNothingToRead;
  }
  std::uint32_t word = 0;
  if (const TarvoStatus read = ReadMailbox(mailbox, word); read != ST_SUCCESS) return read;
  // The controller program's fourth reply word carries 24 bits only.
  value = mailbox == 4 ? (word & 0x00FFFFFF) : word;
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::WriteMailbox(std::int32_t mailbox, std::uint32_t value) {
  if (!open_) return ST_NO_DEVICE;
  if (!IsMailbox(mailbox)) return device_code::kMailboxOutOfRange;
  const std::array<std::uint32_t, 2> in{static_cast<std::uint32_t>(mailbox - 1), value};
  return Calls().Call(driver::kWriteMailbox, in, {}) ? ST_SUCCESS
                                                     : device_code::kMailboxWriteFailed;
}

// The driver writes the mailbox's word to the address in the block, not into
// the call's output.
TarvoStatus DevicePCI::ReadMailbox(std::int32_t mailbox, std::uint32_t& value) {
  if (!open_) return ST_NO_DEVICE;
  if (!IsMailbox(mailbox)) return device_code::kMailboxOutOfRange;
  std::uint32_t word = 0;
  const platform::DriverAddress address(&word, sizeof word);
  const std::array<std::uint32_t, 2> in{
      driver::kFirstIncomingMailboxRegister + static_cast<std::uint32_t>(mailbox - 1),
      address.Word()};
  if (!Calls().Call(driver::kReadMailbox, in, {})) return device_code::kMailboxReadFailed;
  value = word;
  return ST_SUCCESS;
}

// The doorbell of card type 1; other cards need none.

TarvoStatus DevicePCI::SetMailboxInterrupt(std::uint32_t mask) {
  if (cardType_ != driver::kCardTypeDoorbell) return ST_SUCCESS;
  if (!open_) return ST_NO_DEVICE;
  if (RegisterWrite(driver::kMailboxStatusRegister, mask) != ST_SUCCESS ||
      RegisterWrite(driver::kDoorbellRegister, driver::kDoorbellArmMailbox) != ST_SUCCESS) {
    return device_code::kRegisterFailed;
  }
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::RingDoorbell() {
  if (cardType_ != driver::kCardTypeDoorbell) return ST_SUCCESS;
  if (!open_) return ST_NO_DEVICE;
  if (WaitForDoorbell(true) != ST_SUCCESS ||
      RegisterWrite(driver::kDoorbellRegister, 0) != ST_SUCCESS ||
      RegisterWrite(driver::kMailboxStatusRegister, 0) != ST_SUCCESS) {
    return device_code::kRegisterFailed;
  }
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::AcknowledgeMailbox() {
  if (cardType_ != driver::kCardTypeDoorbell) return ST_SUCCESS;
  if (!open_) return ST_NO_DEVICE;
  if (RegisterWrite(driver::kDoorbellRegister, driver::kDoorbellAcknowledge) != ST_SUCCESS ||
      WaitForDoorbell(false) != ST_SUCCESS ||
      RegisterWrite(driver::kDoorbellRegister, 0) != ST_SUCCESS) {
    return device_code::kRegisterFailed;
  }
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::WaitForDoorbell(bool set) {
  bool readFailed = false;
  const bool rang = platform::PollUntil(
      [&] {
        std::uint32_t doorbell = 0;
        readFailed = RegisterRead(driver::kDoorbellRegister, doorbell) != ST_SUCCESS;
        return readFailed || ((doorbell & driver::kDoorbellBit) != 0) == set;
      },
      kDoorbellGraceMs);
  return rang && !readFailed ? ST_SUCCESS : device_code::kRegisterFailed;
}

// Register sequences on the control register.

TarvoStatus DevicePCI::PulseControlRegister(std::uint32_t set, std::uint32_t clear) {
  std::uint32_t control = 0;
  if (RegisterRead(driver::kControlRegister, control) != ST_SUCCESS ||
      RegisterWrite(driver::kControlRegister, control | set) != ST_SUCCESS ||
      RegisterWrite(driver::kControlRegister, control & clear) != ST_SUCCESS) {
    return device_code::kRegisterFailed;
  }
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::ResetCard() {
  if (!channel_) return ST_NO_DEVICE;
  const TarvoStatus reset = CallForStatus(driver::kReset, {});
  if (PulseControlRegister(driver::kControlResetSet, driver::kControlResetClear) != ST_SUCCESS) {
    return device_code::kRegisterFailed;
  }
  return reset;
}

TarvoStatus DevicePCI::PulseCardReset() {
  if (!channel_) return ST_NO_DEVICE;
  return PulseControlRegister(driver::kControlPulseSet, driver::kControlPulseClear);
}

TarvoStatus DevicePCI::DisableInterrupts() {
  if (!open_) return ST_NO_DEVICE;
  std::uint32_t control = 0;
  std::uint32_t mask = 0;
  if (RegisterRead(driver::kControlRegister, control) != ST_SUCCESS ||
      RegisterWrite(driver::kControlRegister, control & ~driver::kControlInterruptEnable) !=
          ST_SUCCESS ||
      RegisterRead(driver::kInterruptMaskRegister, mask) != ST_SUCCESS ||
      RegisterWrite(driver::kInterruptMaskRegister, mask & ~driver::kMaskDisabledBits) !=
          ST_SUCCESS) {
    return device_code::kRegisterFailed;
  }
  return ST_SUCCESS;
}

TarvoStatus DevicePCI::EnableInterrupts() {
  if (!open_) return ST_NO_DEVICE;
  std::uint32_t control = 0;
  std::uint32_t mask = 0;
  if (RegisterRead(driver::kControlRegister, control) != ST_SUCCESS ||
      PulseCardReset() != ST_SUCCESS ||
      RegisterWrite(driver::kControlRegister, control | driver::kControlInterruptEnable) !=
          ST_SUCCESS ||
      RegisterRead(driver::kInterruptMaskRegister, mask) != ST_SUCCESS ||
      RegisterWrite(driver::kInterruptMaskRegister, mask | driver::kMaskMailboxInterrupt) !=
          ST_SUCCESS) {
    return device_code::kRegisterFailed;
  }
  return ST_SUCCESS;
}

}  // namespace tarvo
