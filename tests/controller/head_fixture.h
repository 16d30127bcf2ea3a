// A PCI camera whose head has the I2C sequencer, for the tests of the head
// programming: the controller object over a FakeCard, its pattern store
// attached, and the I2C traffic read back from the host commands it sent.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "controller/micro_fixture.h"
#include "patterns/compile_context.h"
#include "patterns/pattern_store.h"

namespace tarvo::test {

// One I2C write: a register write (device, {register, value}) or a burst.
struct BusWrite {
  std::int32_t device = 0;
  std::vector<std::uint8_t> bytes;
  bool burst = false;

  friend bool operator==(const BusWrite&, const BusWrite&) = default;
};
std::ostream& operator<<(std::ostream& out, const BusWrite& write);

// Register `reg` of the sequencer device 0x70 written, or burst-written.
inline BusWrite Reg(std::int32_t reg, std::uint8_t value) {
  return {0x70, {static_cast<std::uint8_t>(reg), value}, false};
}
inline BusWrite RegBurst(std::int32_t reg, std::uint8_t value) {
  return {0x70, {static_cast<std::uint8_t>(reg), value}, true};
}
inline BusWrite Burst(std::int32_t device, std::vector<std::uint8_t> bytes) {
  return {device, std::move(bytes), true};
}

class HeadFixture : public MicroFixture {
 protected:
  ~HeadFixture() override { micro_.reset(); }  // before the store goes

  void OpenSequencerHead(const std::string& ini = "[System]\nTryDir=1\n");
  // The I2C writes and bursts, in order, that reached the card.
  std::vector<BusWrite> Writes() const;
  // Those to `device` only.
  std::vector<BusWrite> WritesTo(std::int32_t device) const;
  // Writes or bursts for which `fails` answers true are refused by the card
  // (not acknowledged).
  void FailWhen(std::function<bool(const BusWrite&)> fails);
  // I2C reads answer `value`.
  void ReadsAnswer(std::uint8_t value);

  PatternStore store_;
  CompileContext context_;
};

}  // namespace tarvo::test
