#include "controller/mailbox_exchange.h"

#include <algorithm>
#include <cstddef>

#include "device/device.h"
#include "platform/byte_order.h"
#include "platform/poll_until.h"

namespace tarvo {
namespace {

using namespace host_command;

constexpr std::int32_t kAllMailboxes = 0;
constexpr std::int32_t kDataMailbox = 1;   // outgoing: code, then the data words
constexpr std::int32_t kReplyMailbox = 2;  // incoming: the echo, then burst-read bytes

bool SendsBytesOnePerWord(std::uint32_t code) { return code == kI2CBurstWrite; }

bool HasSecondReply(std::uint32_t code) {
  return code == kI2CBurstWrite || code == kTimedTransfer || code == kTimedMove;
}

// Bytes of the data block that go out: the I2C burst write and the timed
// transfers give the count in word 2, every other command in word 1.
std::size_t DataBytes(const HostWords& cmd) {
  const bool countInWord2 = cmd[0] == kI2CBurstWrite || HasSecondReply(cmd[0]);
  return countInWord2 ? cmd[2] : cmd[1];
}

// The controller program takes its text section as big-endian words: each
// whole word of the block is byte-reversed in place, so that the word carries
// four bytes in file order, the first in the most significant position. A
// trailing part word is left as stored.
void ReverseWholeWords(std::span<std::uint8_t> block, std::size_t bytes) {
  const std::size_t words = std::min(bytes, block.size()) / 4;
  for (std::size_t i = 0; i < words; ++i) {
    std::reverse(block.begin() + 4 * i, block.begin() + 4 * i + 4);
  }
}

// The data block as the mailbox words it goes out as.
class DataWords {
 public:
  DataWords(const HostWords& cmd, std::span<const std::uint8_t> data)
      : bytes_(DataBytes(cmd)),
        onePerWord_(SendsBytesOnePerWord(cmd[0])),
        block_(data.first(std::min(bytes_, data.size()))) {}

  std::size_t Count() const { return onePerWord_ ? bytes_ : (bytes_ + 3) / 4; }

  std::uint32_t operator[](std::size_t i) const {
    if (onePerWord_) return i < block_.size() ? block_[i] : 0;
    return LittleEndianWordAt(block_, 4 * i);
  }

 private:
  std::size_t bytes_;
  bool onePerWord_;
  std::span<const std::uint8_t> block_;  // no further than the count
};

// The answer of an exchange whose device operations gave `status`.
TarvoStatus Answer(const HostWords& cmd, const HostWords& reply, TarvoStatus status) {
  const std::uint32_t echo = reply[0] & ~kReplyAcceptedBit;
  // An I2C write whose echo is wrong means the bus transfer cannot be trusted.
  if (cmd[0] == kI2CWrite && status == ST_SUCCESS && echo != kI2CWrite) return ST_HARDWARE_ERROR;
  // The text section's answer is taken from the reply words even after a
  // failed read; they start as zeros, so such a reply counts as a mismatch.
  if (status == ST_SUCCESS || cmd[0] == kLoadText) {
    if (echo != cmd[0]) return ST_REPLY_MISMATCH;
    if ((reply[0] & kReplyAcceptedBit) != 0) return ST_SUCCESS;
    return reply[1];  // the controller program's own failure code
  }
  return status;
}

}  // namespace

TarvoStatus MailboxExchange::Run(const HostWords& cmd, HostWords& reply,
                                 std::optional<std::span<std::uint8_t>> data) {
  // The card must have taken the last command's words and hold no reply.
  if (!WaitOutgoingEmpty(kAllMailboxes) || !WaitIncomingEmpty(kAllMailboxes)) {
    device_.PulseCardReset();
    return ST_HARDWARE_ERROR;
  }

  const TarvoStatus written = WriteCommand(cmd);
  if (data && cmd[0] != kI2CBurstRead && !SendDataPhase(cmd, *data)) return ST_HARDWARE_ERROR;

  if (written == ST_SUCCESS && !WaitIncomingHolds(kReplyMailbox)) {
    device_.PulseCardReset();
    return ST_HARDWARE_ERROR;
  }
  TarvoStatus status = ReadReply(reply);

  if (cmd[0] == kI2CBurstRead && data && status == ST_SUCCESS &&
      reply[0] == (cmd[0] | kReplyAcceptedBit) && !ReceiveBytes(cmd, *data)) {
    return ST_HARDWARE_ERROR;
  }
  if (HasSecondReply(cmd[0]) && status == ST_SUCCESS) {
    if (!WaitIncomingHolds(kReplyMailbox)) {
      device_.PulseCardReset();
      return ST_HARDWARE_ERROR;
    }
    status = ReadReply(reply);
  }
  return Answer(cmd, reply, status);
}

bool MailboxExchange::WaitOutgoingEmpty(std::int32_t mailbox) {
  return platform::PollUntil([&] { return device_.IsOutgoingMailboxEmpty(mailbox) == ST_SUCCESS; },
                             timeoutMs_);
}

bool MailboxExchange::WaitIncomingEmpty(std::int32_t mailbox) {
  return platform::PollUntil([&] { return device_.IsIncomingMailboxEmpty(mailbox) == ST_SUCCESS; },
                             timeoutMs_);
}

bool MailboxExchange::WaitIncomingHolds(std::int32_t mailbox) {
  return platform::PollUntil([&] { return device_.IsIncomingMailboxEmpty(mailbox) != ST_SUCCESS; },
                             timeoutMs_);
}

// The code goes into mailbox 1 last: its arrival tells the program that the
// arguments are in place. Each step runs only when the one before succeeded.
TarvoStatus MailboxExchange::WriteCommand(const HostWords& cmd) {
  TarvoStatus status = device_.WriteMailbox(4, cmd[3]);
  if (status == ST_SUCCESS) status = device_.WriteMailbox(3, cmd[2]);
  if (status == ST_SUCCESS) status = device_.WriteMailbox(2, cmd[1]);
  if (status == ST_SUCCESS) status = device_.WriteMailbox(1, cmd[0]);
  if (status == ST_SUCCESS) status = device_.SetMailboxInterrupt(kCommandInterruptMask);
  if (status == ST_SUCCESS) status = device_.RingDoorbell();
  return status;
}

// False when the card stopped taking data words. A checksum word that the card
// does not take in time is dropped; the program's reply then tells.
bool MailboxExchange::SendDataPhase(const HostWords& cmd, std::span<std::uint8_t> data) {
  if (cmd[0] == kLoadText) ReverseWholeWords(data, cmd[1]);
  const DataWords words(cmd, data);
  std::uint32_t checksum = 0;
  for (std::size_t i = 0; i < words.Count(); ++i) {
    if (!WaitOutgoingEmpty(kDataMailbox)) return false;
    SendDataWord(words[i]);
    checksum += words[i];
  }
  if (WaitOutgoingEmpty(kDataMailbox)) SendDataWord(checksum);
  return true;
}

bool MailboxExchange::SendDataWord(std::uint32_t word) {
  return device_.WriteMailbox(kDataMailbox, word) == ST_SUCCESS &&
         device_.SetMailboxInterrupt(kDataInterruptMask) == ST_SUCCESS &&
         device_.RingDoorbell() == ST_SUCCESS;
}

TarvoStatus MailboxExchange::ReadReply(HostWords& reply) {
  TarvoStatus status = device_.ReadMailboxChecked(2, reply[0]);
  if (status == ST_SUCCESS) status = device_.ReadMailboxChecked(3, reply[1]);
  if (status == ST_SUCCESS) status = device_.ReadMailboxChecked(4, reply[2]);
  if (status == ST_SUCCESS) status = device_.AcknowledgeMailbox();
  reply[3] = 0;
  return status;
}

// The burst-read bytes arrive one per word in incoming mailbox 2; the low byte
// of each word is the data. False when a byte did not arrive or could not be
// read: the block is then incomplete and must not be taken as read.
bool MailboxExchange::ReceiveBytes(const HostWords& cmd, std::span<std::uint8_t> data) {
  for (std::uint32_t i = 0; i < cmd[2]; ++i) {
    std::uint32_t word = 0;
    if (!WaitIncomingHolds(kReplyMailbox)) return false;
    if (device_.ReadMailboxChecked(kReplyMailbox, word) != ST_SUCCESS) return false;
    device_.AcknowledgeMailbox();
    if (i < data.size()) data[i] = static_cast<std::uint8_t>(word & 0xFF);
  }
  return true;
}

}  // namespace tarvo
