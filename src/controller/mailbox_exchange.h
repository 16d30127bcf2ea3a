// One host-command exchange with the controller program, over the PCI card's
// mailboxes.
//
// The exchange is a wire protocol fixed by the controller program:
//  1. wait until the card has taken every outgoing word and holds no reply;
//  2. write the command into outgoing mailboxes 4, 3, 2, 1 (mailbox 1, the
//     code, last), set the interrupt mask 0xFFFF0000 and ring the doorbell;
//  3. send the data block, if any, one word at a time through outgoing
//     mailbox 1 (mask 0x000F0000 and the doorbell after each), then its
//     checksum: the sum of the values sent, modulo 2^32;
//  4. wait for the reply in incoming mailboxes 2, 3 and 4 and acknowledge it;
//  5. for an I2C burst read, receive the bytes, one per word of incoming
//     mailbox 2; for a burst write or a timed transfer or move, receive a
//     second reply after the data, which replaces the first.
// Each wait is bounded (PollUntil). A wait before or after the command that
// times out pulses the card's reset; a data-phase time-out does not.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "controller/host_command.h"
#include "tarvo.h"

namespace tarvo {

class Device;

// Interrupt masks written after the command words and after each data word.
inline constexpr std::uint32_t kCommandInterruptMask = 0xFFFF0000u;
inline constexpr std::uint32_t kDataInterruptMask = 0x000F0000u;

class MailboxExchange {
 public:
  // `device` must outlive the exchange. `timeoutMs` bounds each mailbox wait.
  MailboxExchange(Device& device, std::uint32_t timeoutMs)
      : device_(device), timeoutMs_(timeoutMs) {}

  // Runs one exchange; the caller holds the camera's host-command lock.
  // `data` is the command's data block (nothing: none; an empty block still
  // sends its checksum). The block of code 1 is
  // changed in place (its whole words byte-reversed); code 30 stores the bytes
  // it receives into it and sends nothing from it. Bytes that a command's
  // count names beyond the end of `data` are sent as zeros and received into
  // nothing.
  //
  // Answers ST_SUCCESS when the program accepted the command; the program's own
  // failure code (reply word 1) when it refused it; ST_REPLY_MISMATCH when the
  // reply echoes another code (ST_HARDWARE_ERROR for an I2C write);
  // ST_HARDWARE_ERROR when a wait timed out or a burst read lost a byte; and
  // otherwise the code of the device operation that failed.
  TarvoStatus Run(const HostWords& cmd, HostWords& reply,
                  std::optional<std::span<std::uint8_t>> data);

 private:
  bool WaitOutgoingEmpty(std::int32_t mailbox);
  bool WaitIncomingEmpty(std::int32_t mailbox);
  bool WaitIncomingHolds(std::int32_t mailbox);
  TarvoStatus WriteCommand(const HostWords& cmd);
  bool SendDataPhase(const HostWords& cmd, std::span<std::uint8_t> data);
  bool SendDataWord(std::uint32_t word);
  TarvoStatus ReadReply(HostWords& reply);
  bool ReceiveBytes(const HostWords& cmd, std::span<std::uint8_t> data);

  Device& device_;
  std::uint32_t timeoutMs_;
};

}  // namespace tarvo
