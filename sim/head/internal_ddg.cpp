#include "internal_ddg.h"

namespace tarvo::sim {
namespace {

namespace reg = ddg_register;

std::uint32_t Word(std::span<const std::uint8_t, 256> registers, std::uint8_t low,
                   std::uint8_t high) {
  return static_cast<std::uint32_t>(registers[high]) << 8 | registers[low];
}

}  // namespace

void InternalDelayGenerator::Written(std::uint8_t number,
                                     std::span<const std::uint8_t, 256> registers) {
  switch (number) {
    case reg::kLatch:
      Latch(registers);
      break;
    case reg::kPulsesLow:
    case reg::kPulsesHigh:
      ioc_pulses_ = Word(registers, reg::kPulsesLow, reg::kPulsesHigh);
      break;
    case reg::kPeriodLow:
    case reg::kPeriodHigh:
      ioc_period_ = Word(registers, reg::kPeriodLow, reg::kPeriodHigh);
      break;
    default:
      break;
  }
}

std::uint8_t InternalDelayGenerator::TriggerCode() const {
  switch (trigger_) {
    case Trigger::kInternal:
      return ddg_code::kInternalTrigger;
    case Trigger::kExternal:
      return ddg_code::kExternalTrigger;
    default:
      return 0;
  }
}

void InternalDelayGenerator::Latch(std::span<const std::uint8_t, 256> registers) {
  std::uint64_t value = 0;
  for (std::size_t i = reg::kValueBytes; i-- > 0;) {
    value = value << 8 | registers[reg::kValue + i];
  }
  const std::uint8_t code = registers[reg::kCode];
  switch (code) {
    case ddg_code::kT0:
      t0_loaded_ = value;
      break;
    case ddg_code::kDelay:
      delay_loaded_ = value;
      break;
    case ddg_code::kEnd:
      end_loaded_ = value;
      break;
    case ddg_code::kStart:
      value = 0;
      t0_ = t0_loaded_;
      gate_delay_ = delay_loaded_;
      gate_end_ = end_loaded_;
      ++starts_;
      break;
    case ddg_code::kInternalTrigger:
      value = 0;
      trigger_ = Trigger::kInternal;
      break;
    case ddg_code::kExternalTrigger:
      value = 0;
      trigger_ = Trigger::kExternal;
      break;
    default:
      return;  // latches nothing
  }
  ++latch_count_;
  if (latches_.size() < kKeptLatches) latches_.push_back({code, value});
}

}  // namespace tarvo::sim
