// The delay generator inside the intensified USB head's logic (device 0x70),
// which times the intensifier's gate from each trigger.
//
// The host reaches it through registers 1 to 13 of the head logic, which also
// keep what was written to them (sim_head.h):
//   1       the code that selects what the next latch loads
//   2..6    a 40-bit value, least significant byte first
//   7       writing it latches: by the code in register 1,
//             0x12  t0, the T0 output, in steps of 25 ps
//             0x10  the gate delay D (steps of 25 ps after the trigger)
//             0x11  the gate end E (steps of 25 ps after the trigger)
//             0x04  start: the gate takes the t0, D and E loaded so far
//             0x03  the internal trigger; 0x02 the external one
//           any other code latches nothing.
//   8, 11   integrate-on-chip: the number of gate pulses less one, low and high byte
//   10, 9   integrate-on-chip: the pulse period in 4 us steps, low and high byte
//   12, 13  how the integrate-on-chip train ends (kept as written)
// The gate opens D steps after the trigger and closes E steps after it; t0
// does not move it. Until the first start the gate never opens.
//
// Threads: none of its own; the head's owner serialises every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvo::sim {

namespace ddg_register {
constexpr std::uint8_t kCode = 0x01;
constexpr std::uint8_t kValue = 0x02;  // to 0x06
constexpr std::uint8_t kLatch = 0x07;
constexpr std::uint8_t kPulsesLow = 0x08;
constexpr std::uint8_t kPeriodHigh = 0x09;
constexpr std::uint8_t kPeriodLow = 0x0A;
constexpr std::uint8_t kPulsesHigh = 0x0B;
constexpr std::uint8_t kLast = 0x0D;
constexpr std::size_t kValueBytes = 5;
}  // namespace ddg_register

namespace ddg_code {
constexpr std::uint8_t kT0 = 0x12;
constexpr std::uint8_t kDelay = 0x10;
constexpr std::uint8_t kEnd = 0x11;
constexpr std::uint8_t kStart = 0x04;
constexpr std::uint8_t kInternalTrigger = 0x03;
constexpr std::uint8_t kExternalTrigger = 0x02;
}  // namespace ddg_code

// One step of the generator, in picoseconds.
constexpr std::uint64_t kDdgStepPs = 25;

// What one latch (a write of register 7) loaded: the value for t0, delay and
// end, 0 for a start or a trigger choice.
struct DdgLatch {
  std::uint8_t code = 0;
  std::uint64_t value = 0;
};

class InternalDelayGenerator {
 public:
  enum class Trigger { kNone, kInternal, kExternal };

  // Register `reg` of the head logic took `value`; `registers` holds every
  // register of the head logic as written, that one included.
  void Written(std::uint8_t reg, std::span<const std::uint8_t, 256> registers);

  // The gate as the last start set it, in steps of 25 ps after the trigger.
  std::uint64_t T0() const { return t0_; }
  std::uint64_t GateDelay() const { return gate_delay_; }
  std::uint64_t GateEnd() const { return gate_end_; }
  bool Started() const { return starts_ != 0; }
  std::uint32_t Starts() const { return starts_; }
  Trigger TriggerSource() const { return trigger_; }
  // The code of the trigger last chosen, 0 before the first choice.
  std::uint8_t TriggerCode() const;
  // Integrate-on-chip: registers 8/11 and 10/9 as 16-bit values.
  std::uint32_t IocPulseRegister() const { return ioc_pulses_; }
  std::uint32_t IocPeriodRegister() const { return ioc_period_; }
  // The latches since the head was made, in order: the first kKeptLatches of
  // them; the count goes on.
  static constexpr std::size_t kKeptLatches = 65536;
  const std::vector<DdgLatch>& Latches() const { return latches_; }
  std::uint64_t LatchCount() const { return latch_count_; }

 private:
  void Latch(std::span<const std::uint8_t, 256> registers);

  // Loaded, not yet started.
  std::uint64_t t0_loaded_ = 0;
  std::uint64_t delay_loaded_ = 0;
  std::uint64_t end_loaded_ = 0;
  // In force since the last start.
  std::uint64_t t0_ = 0;
  std::uint64_t gate_delay_ = 0;
  std::uint64_t gate_end_ = 0;
  std::uint32_t starts_ = 0;
  Trigger trigger_ = Trigger::kNone;
  std::uint32_t ioc_pulses_ = 0;
  std::uint32_t ioc_period_ = 0;
  std::vector<DdgLatch> latches_;
  std::uint64_t latch_count_ = 0;
};

}  // namespace tarvo::sim
