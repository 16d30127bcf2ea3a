/*
 * Translates between the card's command log and I2C writes, in both directions: Writes reads the
 * log back as BusWrite values, and FailWhen scripts the card's replies by judging those same
 * values. Both go through Decode, so a test names a write to be refused just as it names an
 * expected one.
 */
#include "controller/head_fixture.h"

#include "controller/host_command.h"

namespace tarvo::test {
namespace {

constexpr std::uint32_t kAccepted = 0x80000000u;

std::optional<BusWrite> Decode(const CardLog::Received& r) {
  if (r.command[0] == host_command::kI2CWrite) {
    return BusWrite{
        static_cast<std::int32_t>(r.command[1]),
        {static_cast<std::uint8_t>(r.command[2]), static_cast<std::uint8_t>(r.command[3])},
        false};
  }
  if (r.command[0] == host_command::kI2CBurstWrite) {
    BusWrite w{static_cast<std::int32_t>(r.command[1]), {}, true};
    // The log holds one byte per word and keeps the checksum apart, so `bytes` is exactly what the
    // burst carried.
    for (std::uint32_t word : r.data) w.bytes.push_back(static_cast<std::uint8_t>(word));
    return w;
  }
  return std::nullopt;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const BusWrite& write) {
  out << (write.burst ? "burst " : "write ") << std::hex << write.device << ":";
  // The cast to int prints a number where a uint8_t would print a character; Reg(0x23, 1) gives
  // "write 70: 23 1".
  for (std::uint8_t b : write.bytes) out << " " << int{b};
  return out << std::dec;
}

void HeadFixture::OpenSequencerHead(const std::string& ini) {
  OpenPciCamera(ini);
  micro_->identity.I2CSequencerFlag = 1;
  micro_->AttachPatterns(store_, context_);
}

// Refused writes are included, since the card logs a command before it answers.
std::vector<BusWrite> HeadFixture::Writes() const {
  std::vector<BusWrite> writes;
  for (const auto& r : log_.commands) {
    if (auto w = Decode(r)) writes.push_back(std::move(*w));
  }
  return writes;
}

std::vector<BusWrite> HeadFixture::WritesTo(std::int32_t device) const {
  std::vector<BusWrite> writes;
  for (auto& w : Writes()) {
    if (w.device == device) writes.push_back(w);
  }
  return writes;
}

// A register write is answered in the card's reply, a burst in its second
// reply, once the bytes went out on the bus.
void HeadFixture::FailWhen(std::function<bool(const BusWrite&)> fails) {
  auto judge = [fails](std::uint32_t code) {
    return [fails, code](const CardLog::Received& r) {
      auto w = Decode(r);
      if (r.command[0] == code && w && fails(*w)) return CardReply{r.command[0], ST_I2C_NO_ACK, 0};
      return CardReply{r.command[0] | kAccepted, 0, 0};
    };
  };
  card_->answer = judge(host_command::kI2CWrite);
  card_->secondAnswer = judge(host_command::kI2CBurstWrite);
}

// Replaces the `answer` that FailWhen installed, but leaves its `secondAnswer` in place.
void HeadFixture::ReadsAnswer(std::uint8_t value) {
  card_->answer = [value](const CardLog::Received& r) {
    return CardReply{r.command[0] | kAccepted, value, 0};
  };
}

}  // namespace tarvo::test
