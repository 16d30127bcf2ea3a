/*
 * Plays the card as a state machine that moves when the host calls it; it has no thread or timer
 * of its own. WriteMailbox fills `out_`, SetMailboxInterrupt decides what the next RingDoorbell
 * means, and the doorbell takes the words and posts a reply into `in_`, which ReadMailboxChecked
 * empties. AcknowledgeMailbox then ends the exchange or posts what comes next. `phase_` ties these
 * calls together, and the last entry of `log_.commands` is the command in progress, so a test may
 * clear the log between exchanges but not during one.
 */
#include "controller/fake_card.h"

#include "platform/clock.h"

namespace tarvo::test {
namespace {

constexpr TarvoStatus kNotEmpty = 101;       // the device's "mailbox not empty"
constexpr TarvoStatus kNothingToRead = 102;  // the device's "nothing to read"
constexpr std::uint32_t kCommandMask = 0xFFFF0000u;
constexpr std::uint32_t kDataMask = 0x000F0000u;
constexpr std::uint32_t kAccepted = 0x80000000u;

// Slot 0 is left out: mailboxes count from 1 to 4, and a 0 passed to the two polls below asks
// about all four.
bool AnyFull(const std::array<bool, 5>& full) { return full[1] || full[2] || full[3] || full[4]; }

}  // namespace

// Zero and nullopt differ: after zero the card still waits for the checksum, after nullopt it
// replies at once.
std::optional<std::size_t> FakeCard::DataWordsOf(const HostWords& command) {
  switch (command[0]) {
    case 29:  // one byte per word
      return command[2];
    case 32:
    case 34:
      // Bytes rounded up to 32-bit words: 5 bytes give (5 + 3) / 4 = 2 words, and 8 bytes give 2
      // as well.
      return (command[2] + 3) / 4;
    case 1:
    case 6:
    case 7:
    case 9:
    case 19:
    case 26:
    case 35:
      return (command[1] + 3) / 4;
    default:
      return std::nullopt;
  }
}

TarvoStatus FakeCard::IsIncomingMailboxEmpty(std::int32_t mailbox) {
  ++log_.mailboxOperations;
  const bool full = mailbox == 0 ? AnyFull(inFull_) : inFull_.at(mailbox);
  return full ? kNotEmpty : ST_SUCCESS;
}

TarvoStatus FakeCard::IsOutgoingMailboxEmpty(std::int32_t mailbox) {
  ++log_.mailboxOperations;
  if (mailbox == 0) log_.emptyPollTimesMs.push_back(platform::GetClock().TickCountMs());
  const bool full = mailbox == 0 ? AnyFull(outFull_) : outFull_.at(mailbox);
  return full ? kNotEmpty : ST_SUCCESS;
}

// Reading takes the word out, so a second read answers kNothingToRead until the card posts again;
// `value` is then left untouched.
TarvoStatus FakeCard::ReadMailboxChecked(std::int32_t mailbox, std::uint32_t& value) {
  ++log_.mailboxOperations;
  if (!inFull_.at(mailbox)) return kNothingToRead;
  // Mailbox 4 delivers 24 bits: a posted 0x12345678 reads as 0x00345678.
  value = mailbox == 4 ? in_[4] & 0xFFFFFF : in_[mailbox];
  inFull_[mailbox] = false;
  return ST_SUCCESS;
}

// A word still waiting is overwritten without notice, so the host has to poll before it writes.
TarvoStatus FakeCard::WriteMailbox(std::int32_t mailbox, std::uint32_t value) {
  ++log_.mailboxOperations;
  out_.at(mailbox) = value;
  outFull_[mailbox] = true;
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetMailboxInterrupt(std::uint32_t mask) {
  ++log_.mailboxOperations;
  mask_ = mask;
  return ST_SUCCESS;
}

// Success does not tell whether a word was taken. With `stuck` or `takesNoData` the outgoing
// mailbox stays full, and the host finds out by polling it.
TarvoStatus FakeCard::RingDoorbell() {
  ++log_.mailboxOperations;
  if (stuck) return ST_SUCCESS;
  // Compared for equality because the bits of kDataMask are also set in kCommandMask. A command is
  // taken in whatever phase the card is in and starts a new exchange; a data word counts in kData
  // alone.
  if (mask_ == kCommandMask) TakeCommand();
  if (mask_ == kDataMask && phase_ == Phase::kData && !takesNoData) TakeDataWord();
  return ST_SUCCESS;
}

void FakeCard::TakeCommand() {
  Received received;
  received.command = {out_[1], out_[2], out_[3], out_[4]};
  outFull_ = {};
  log_.commands.push_back(received);
  Event("command " + std::to_string(received.command[0]));
  const auto words = DataWordsOf(received.command);
  if (words) {
    // One more for the checksum: command 32 with 5 bytes waits for 2 + 1 = 3 words.
    wordsExpected_ = *words + 1;
    phase_ = Phase::kData;
  } else {
    // `answer` gets the log entry, here without data or checksum. By default command 30 is
    // answered with 0x8000001E, 0, 0.
    Post(answer ? answer(log_.commands.back()) : CardReply{received.command[0] | kAccepted, 0, 0});
  }
}

// Data words and checksum all come through mailbox 1. With 3 words expected, the first two calls
// leave 2 and 1 and append data; the third reaches 0 and is the checksum. Post then leaves kData,
// so the unsigned counter is not decremented past zero.
void FakeCard::TakeDataWord() {
  outFull_[1] = false;
  Received& received = log_.commands.back();
  if (--wordsExpected_ > 0) {
    received.data.push_back(out_[1]);
    return;
  }
  received.checksum = out_[1];
  Post(answer ? answer(received) : CardReply{received.command[0] | kAccepted, 0, 0});
}

void FakeCard::Post(const CardReply& reply) {
  phase_ = Phase::kReplyPosted;
  // The phase has already moved on, so acknowledging a withheld reply still advances the exchange.
  // Burst bytes do not pass through here and are not held back.
  if (silent) return;
  in_[2] = reply[0];
  in_[3] = reply[1];
  in_[4] = reply[2];
  inFull_[2] = inFull_[3] = inFull_[4] = true;
}

// Past the end of `burstBytes` the card sends zeros: with 4 bytes wanted and {7, 8} set, the host
// gets 7, 8, 0, 0, and the acknowledgement of the last one returns the card to idle. A smaller
// `burstBytesPosted` ends the burst early with nothing posted, which the host sees as a missing
// byte.
void FakeCard::PostNextBurstByte() {
  const std::size_t wanted = log_.commands.back().command[2];
  if (burstSent_ >= wanted || burstSent_ >= burstBytesPosted) {
    phase_ = Phase::kIdle;
    return;
  }
  const std::uint8_t byte = burstSent_ < burstBytes.size() ? burstBytes[burstSent_] : 0;
  // The filler shows up in a host that does not mask: byte 7 arrives as 0xABCDEF07.
  in_[2] = 0xABCDEF00u | byte;  // only the low byte carries data
  inFull_[2] = true;
  ++burstSent_;
}

TarvoStatus FakeCard::AcknowledgeMailbox() {
  ++log_.mailboxOperations;
  const std::uint32_t code = log_.commands.empty() ? 0 : log_.commands.back().command[0];
  if (phase_ == Phase::kReplyPosted && code == 30) {
    phase_ = Phase::kBurstBytes;
    burstSent_ = 0;
    PostNextBurstByte();
  } else if (phase_ == Phase::kBurstBytes) {
    PostNextBurstByte();
  } else if (phase_ == Phase::kReplyPosted && (code == 29 || code == 32 || code == 34)) {
    const Received& received = log_.commands.back();
    Post(secondAnswer ? secondAnswer(received) : CardReply{code | kAccepted, 0, 0});
    // Must follow Post, which sets kReplyPosted. Left at that, the next acknowledgement would post
    // the second reply once more.
    phase_ = Phase::kSecondReplyPosted;
  } else {
    phase_ = Phase::kIdle;
  }
  return ST_SUCCESS;
}

// Counted and nothing else: mailboxes, mask and phase keep their state.
TarvoStatus FakeCard::PulseCardReset() {
  ++log_.resetPulses;
  return ST_SUCCESS;
}

TarvoStatus FakeCard::OpenDevice(std::uint8_t) {
  ++log_.openDeviceCalls;
  Event("OpenDevice");
  return ST_SUCCESS;
}

TarvoStatus FakeCard::CloseDevice() {
  Event("CloseDevice");
  return ST_SUCCESS;
}

TarvoStatus FakeCard::ResetCard() {
  Event("ResetCard");
  return ST_SUCCESS;
}

TarvoStatus FakeCard::DisableInterrupts() {
  Event("DisableInterrupts");
  return ST_SUCCESS;
}

TarvoStatus FakeCard::EnableInterrupts() {
  Event("EnableInterrupts");
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetControllerMode(std::int32_t mode) {
  Event("SetControllerMode " + std::to_string(mode));
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetCoolerSetPoint(std::int32_t setPoint, std::int32_t value) {
  Event("SetCoolerSetPoint " + std::to_string(setPoint) + " " + std::to_string(value));
  return ST_SUCCESS;
}

TarvoStatus FakeCard::GetDriverVersion(std::uint32_t& version) {
  version = driverVersion;
  return ST_SUCCESS;
}

// A direct device call, so it shows up in `events` and not in `commands`. Numbers are decimal:
// device 0x70, register 0x23, value 0 gives "I2CWriteByte 112 35 0".
TarvoStatus FakeCard::I2CWriteByte(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  Event("I2CWriteByte " + std::to_string(device) + " " + std::to_string(reg) + " " +
        std::to_string(value));
  return ST_SUCCESS;
}

std::int32_t FakeCard::GetNumberUSBDevices(std::int32_t& count) {
  count = usb_ ? usbDeviceCount : 0;
  return count;
}

// One physical run per buffer: the whole buffer, at a different place each.
TarvoStatus FakeCard::SendPageList(std::uint32_t buffer, std::uint32_t bytes, std::uint32_t,
                                   std::array<std::uint32_t, 2>& reply) {
  // Buffers start 16 MiB apart: buffer 0 at 0x00100000, buffer 1 at 0x01100000.
  reply = {0x00100000u + buffer * 0x01000000u, bytes};
  return ST_SUCCESS;
}

TarvoStatus FakeCard::RearmTransfer(std::uint32_t& bufferOrder) {
  Event("RearmTransfer");
  bufferOrder = rearmOrder;
  return ST_SUCCESS;
}

TarvoStatus FakeCard::GetDMAMemoryMB(std::int32_t& megabytes) {
  megabytes = dmaMegabytes;
  return ST_SUCCESS;
}

// The hand-over is logged even when `bufferStatus` refuses it. The log keeps a bare pointer to the
// latest buffer, valid as long as the caller keeps that memory.
TarvoStatus FakeCard::SetAcquisitionBuffer(std::span<std::uint32_t> buffer) {
  Event("SetAcquisitionBuffer " + std::to_string(buffer.size()));
  log_.acquisitionBufferWords.push_back(buffer.size());
  log_.acquisitionBuffer = buffer.data();
  return bufferStatus;
}

TarvoStatus FakeCard::SetAcquisitionParameters(const AcquisitionBlock& block) {
  Event("SetAcquisitionParameters");
  log_.parameters = block;
  return ST_SUCCESS;
}

TarvoStatus FakeCard::StartAcquisition() {
  Event("StartAcquisition");
  return startStatus;
}

TarvoStatus FakeCard::AbortAcquisition() {
  Event("AbortAcquisition");
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetNumberAccumulations(std::int32_t count) {
  Event("SetNumberAccumulations " + std::to_string(count));
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetNumberKinetics(std::int32_t count) {
  Event("SetNumberKinetics " + std::to_string(count));
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetAccumulateCycleMs(std::uint32_t ms) {
  Event("SetAccumulateCycleMs " + std::to_string(ms));
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetReadoutFlag46(std::int32_t flag) {
  Event("SetReadoutFlag46 " + std::to_string(flag));
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetTriggerMode(std::int32_t mode) {
  Event("SetTriggerMode " + std::to_string(mode));
  return ST_SUCCESS;
}

TarvoStatus FakeCard::SetOption49(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  Event("SetOption49 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  return ST_SUCCESS;
}

// Passes the call on to Device's own implementation, so the result is that of the base class and
// not a fixed success. SetAcqFlag47 does the same.
TarvoStatus FakeCard::SetGateTiming(std::int32_t delay, std::int32_t step, std::int32_t width) {
  Event("SetGateTiming " + std::to_string(delay) + " " + std::to_string(step) + " " +
        std::to_string(width));
  return Device::SetGateTiming(delay, step, width);
}

TarvoStatus FakeCard::SetAcqFlag47(std::int32_t flag) {
  Event("SetAcqFlag47 " + std::to_string(flag));
  return Device::SetAcqFlag47(flag);
}

}  // namespace tarvo::test
