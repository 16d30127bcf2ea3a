#include "accessories/one_wire/sim_one_wire_chip.h"

#include <algorithm>

namespace tarvo::sim {

// A family's memory as the simulator models it.
struct ChipKind {
  std::uint8_t family;
  std::size_t scratchpad;    // bytes; a power of two
  std::size_t copies_below;  // the addresses a copy may write
  std::size_t memory_bytes;  // what read memory reaches, registers included
  std::uint8_t copy_command;
  bool whole_rows;            // a copy needs a scratchpad written to its end
  std::size_t pio_registers;  // first PIO register; 0 without PIO lines
  std::uint8_t blank;         // what a new chip's memory holds
};

namespace {

constexpr ChipKind kKinds[] = {
    {0x2D, 8, 0x88, 0x90, 0x55, true, 0, 0xFF},          // 1 Kbit EEPROM and its register row
    {0x1D, 32, 0x200, 0x200, 0x5A, false, 0, 0x00},      // 4 Kbit RAM
    {0x1C, 32, 0x211, 0x226, 0x55, false, 0x220, 0xFF},  // 4 Kbit EEPROM with PIO
};

namespace rom {
constexpr std::uint8_t kSkip = 0xCC;
constexpr std::uint8_t kMatch = 0x55;
constexpr std::uint8_t kSearch = 0xF0;
constexpr std::uint8_t kOverdriveSkip = 0x3C;
constexpr std::uint8_t kOverdriveMatch = 0x69;
}  // namespace rom

namespace function {
constexpr std::uint8_t kReadMemory = 0xF0;
constexpr std::uint8_t kWriteScratchpad = 0x0F;
constexpr std::uint8_t kReadScratchpad = 0xAA;
constexpr std::uint8_t kPioRead = 0xF5;
constexpr std::uint8_t kPioWrite = 0x5A;
constexpr std::uint8_t kPioPulse = 0xA5;
constexpr std::uint8_t kResetActivityLatch = 0xC3;
constexpr std::uint8_t kWriteRegister = 0xCC;
}  // namespace function

constexpr int kRomBits = 64;
constexpr std::uint8_t kConfirmed = 0xAA;
constexpr std::uint8_t kNothing = 0xFF;
constexpr std::uint8_t kPartialFlag = 0x20;
constexpr std::uint8_t kAcceptedFlag = 0x80;
constexpr std::uint8_t kPioLines = 0x03;
// The PIO registers after the three that reflect the lines: the chip's
// settings, which a register write may change.
constexpr std::size_t kFirstWritablePioRegister = 3;

const ChipKind* KindOf(std::uint8_t family) {
  for (const ChipKind& kind : kKinds) {
    if (kind.family == family) return &kind;
  }
  return nullptr;
}

// The check word of the scratchpad functions, sent inverted, low byte first.
std::vector<std::uint8_t> CheckWord(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  crc = static_cast<std::uint16_t>(~crc);
  return {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)};
}

}  // namespace

SimOneWireChip::SimOneWireChip(std::uint8_t family, std::uint64_t serial)
    : kind_(KindOf(family)), rom_(family | (serial << 8)) {
  if (kind_ != nullptr) {
    memory_.assign(kind_->memory_bytes, kind_->blank);
    scratchpad_.assign(kind_->scratchpad, kNothing);
  }
}

bool SimOneWireChip::Reset(WireSpeed speed) {
  receive_ = Receive::kNothing;
  sending_.clear();
  if (speed == WireSpeed::kStandard) speed_ = WireSpeed::kStandard;
  if (speed != speed_) {
    phase_ = Phase::kIdle;
    return false;
  }
  phase_ = Phase::kRomCommand;
  return true;
}

bool SimOneWireChip::Hears(WireSpeed speed) {
  if (phase_ == Phase::kIdle) return false;
  if (speed != speed_) {
    phase_ = Phase::kIdle;
    return false;
  }
  return true;
}

std::uint8_t SimOneWireChip::Drive(WireSpeed speed) {
  if (phase_ != Phase::kFunction || receive_ != Receive::kNothing || speed != speed_) {
    return kNothing;
  }
  return sent_ < sending_.size() ? sending_[sent_] : then_;
}

void SimOneWireChip::Take(std::uint8_t wire, WireSpeed speed) {
  if (!Hears(speed)) return;
  switch (phase_) {
    case Phase::kRomCommand:
      TakeRomCommand(wire, speed);
      break;
    case Phase::kMatchRom:
      if (wire != static_cast<std::uint8_t>(rom_ >> (8 * rom_bit_))) {
        speed_ = speed_before_match_;
        phase_ = Phase::kIdle;
      } else if (++rom_bit_ == kRomBits / 8) {
        phase_ = Phase::kFunctionCommand;
      }
      break;
    case Phase::kFunctionCommand:
      TakeFunctionCommand(wire);
      break;
    case Phase::kFunction:
      if (receive_ == Receive::kNothing) {
        ++sent_;
      } else {
        TakeFunctionByte(wire);
      }
      break;
    default:  // a whole byte in the middle of a search
      phase_ = Phase::kIdle;
      break;
  }
}

bool SimOneWireChip::Searching(WireSpeed speed) const {
  return phase_ == Phase::kSearch && speed == speed_;
}

bool SimOneWireChip::SearchBit() const { return ((rom_ >> rom_bit_) & 1) != 0; }

void SimOneWireChip::SearchDirection(bool one, WireSpeed speed) {
  if (!Searching(speed)) return;
  if (SearchBit() != one) {
    phase_ = Phase::kIdle;
  } else if (++rom_bit_ == kRomBits) {
    phase_ = Phase::kFunctionCommand;
  }
}

void SimOneWireChip::StrayBitSlot() { phase_ = Phase::kIdle; }

void SimOneWireChip::TakeRomCommand(std::uint8_t command, WireSpeed speed) {
  rom_bit_ = 0;
  speed_before_match_ = speed;
  switch (command) {
    case rom::kSkip:
      phase_ = Phase::kFunctionCommand;
      break;
    case rom::kMatch:
      phase_ = Phase::kMatchRom;
      break;
    case rom::kSearch:
      phase_ = Phase::kSearch;
      break;
    case rom::kOverdriveSkip:
      speed_ = WireSpeed::kOverdrive;
      phase_ = Phase::kFunctionCommand;
      break;
    case rom::kOverdriveMatch:
      speed_ = WireSpeed::kOverdrive;
      phase_ = Phase::kMatchRom;
      break;
    default:
      phase_ = Phase::kIdle;
      break;
  }
}

void SimOneWireChip::Send(std::vector<std::uint8_t> bytes, std::uint8_t then) {
  sending_ = std::move(bytes);
  sent_ = 0;
  then_ = then;
  receive_ = Receive::kNothing;
}

void SimOneWireChip::TakeFunctionCommand(std::uint8_t command) {
  last_function_speed_ = speed_ == WireSpeed::kOverdrive ? 1 : 0;
  if (kind_ == nullptr) {
    phase_ = Phase::kIdle;
    return;
  }
  phase_ = Phase::kFunction;
  command_ = command;
  received_ = {command};
  const bool pio = kind_->pio_registers != 0;
  if (command == function::kReadMemory || command == function::kWriteScratchpad ||
      (pio && command == function::kWriteRegister)) {
    receive_ = Receive::kTargetLow;
  } else if (command == function::kReadScratchpad) {
    SendScratchpad();
  } else if (command == kind_->copy_command) {
    receive_ = Receive::kAuthorisationLow;
  } else if (pio && command == function::kPioRead) {
    Send({}, PioLevels());
  } else if (pio && command == function::kPioWrite) {
    receive_ = Receive::kPioValue;
  } else if (pio && command == function::kPioPulse) {
    receive_ = Receive::kPulseValue;
  } else if (pio && command == function::kResetActivityLatch) {
    activity_latch_ = 0;
    Send({}, kConfirmed);
  } else {
    phase_ = Phase::kIdle;
  }
}

void SimOneWireChip::TakeFunctionByte(std::uint8_t byte) {
  received_.push_back(byte);
  switch (receive_) {
    case Receive::kTargetLow:
      target_ = byte;
      receive_ = Receive::kTargetHigh;
      break;
    case Receive::kTargetHigh:
      TakeTargetHigh(byte);
      break;
    case Receive::kScratchpadData:
      TakeScratchpadByte(byte);
      break;
    case Receive::kAuthorisationLow:
      authorisation_ = byte;
      receive_ = Receive::kAuthorisationHigh;
      break;
    case Receive::kAuthorisationHigh:
      authorisation_ = static_cast<std::uint16_t>(authorisation_ | (byte << 8));
      receive_ = Receive::kAuthorisationStatus;
      break;
    case Receive::kAuthorisationStatus:
      TakeAuthorisation(byte);
      break;
    case Receive::kPioValue:
      pio_value_ = byte;
      receive_ = Receive::kPioComplement;
      break;
    case Receive::kPioComplement:
      TakePioComplement(byte);
      break;
    case Receive::kPulseValue:
      pio_value_ = byte;
      receive_ = Receive::kPulseCheck;
      break;
    case Receive::kPulseCheck:
      TakePulseCheck(byte);
      break;
    case Receive::kRegisterValue:
      TakeRegisterValue(byte);
      break;
    case Receive::kNothing:
      break;
  }
}

// The target address complete: read memory answers from there to the end;
// the writes go on to their data.
void SimOneWireChip::TakeTargetHigh(std::uint8_t byte) {
  target_ = static_cast<std::uint16_t>(target_ | (byte << 8));
  if (command_ == function::kReadMemory) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t address = target_; address < memory_.size(); ++address) {
      bytes.push_back(ReadAt(address));
    }
    Send(std::move(bytes), kNothing);
  } else if (command_ == function::kWriteScratchpad) {
    next_offset_ = Offset();
    status_ = kPartialFlag;  // until a byte arrives
    receive_ = Receive::kScratchpadData;
  } else {
    receive_ = Receive::kRegisterValue;
  }
}

// A PIO write takes effect only when its complement follows.
void SimOneWireChip::TakePioComplement(std::uint8_t byte) {
  if (byte != static_cast<std::uint8_t>(~pio_value_)) {
    Send({}, kNothing);
    return;
  }
  activity_latch_ |= static_cast<std::uint8_t>((output_latch_ ^ pio_value_) & kPioLines);
  output_latch_ = pio_value_ & kPioLines;
  Send({kConfirmed, PioLevels()}, kNothing);
}

void SimOneWireChip::TakePulseCheck(std::uint8_t byte) {
  if (byte != (pio_value_ == 0 ? 1 : 0)) {
    Send({}, kNothing);
    return;
  }
  // The chosen lines are pulled low for a moment and released again.
  activity_latch_ |= static_cast<std::uint8_t>(pio_value_ & output_latch_ & kPioLines);
  Send({}, kConfirmed);
}

// The data goes in from the target's offset to the scratchpad's end; there
// the chip answers its check word and takes no more.
void SimOneWireChip::TakeScratchpadByte(std::uint8_t byte) {
  scratchpad_[next_offset_] = byte;
  const bool full = ++next_offset_ == scratchpad_.size();
  const bool partial = kind_->whole_rows && !full;
  status_ = static_cast<std::uint8_t>((next_offset_ - 1) | (partial ? kPartialFlag : 0));
  if (full) Send(CheckWord(received_), kNothing);
}

void SimOneWireChip::SendScratchpad() {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(target_ & 0xFF),
                                  static_cast<std::uint8_t>(target_ >> 8), status_};
  const std::size_t end = (status_ & (kind_->scratchpad - 1)) + 1;
  for (std::size_t offset = Offset(); offset < end; ++offset) bytes.push_back(scratchpad_[offset]);
  if (corruptions_ > 0) {
    --corruptions_;
    if (corrupted_parts_ & kReadBackAddress) bytes[0] ^= 0x01;
    if (corrupted_parts_ & kReadBackStatus) bytes[2] ^= 0x01;
    if ((corrupted_parts_ & kReadBackData) && bytes.size() > 3) bytes[3] ^= 0x01;
  }
  std::vector<std::uint8_t> checked = received_;
  checked.insert(checked.end(), bytes.begin(), bytes.end());
  const std::vector<std::uint8_t> check = CheckWord(checked);
  bytes.insert(bytes.end(), check.begin(), check.end());
  Send(std::move(bytes), kNothing);
}

// The copy needs the target and end/status byte that the chip holds, a
// scratchpad written in full where the chip asks for that, and a target that
// a copy may write.
void SimOneWireChip::TakeAuthorisation(std::uint8_t status) {
  const std::size_t row = target_ & ~(kind_->scratchpad - 1);
  const std::size_t end = (status_ & (kind_->scratchpad - 1)) + 1;
  const bool authorised = authorisation_ == target_ && status == status_ &&
                          (status_ & kPartialFlag) == 0 && row + end <= kind_->copies_below;
  if (!authorised) {
    Send({}, kNothing);
    return;
  }
  for (std::size_t offset = Offset(); offset < end; ++offset) {
    memory_[row + offset] = scratchpad_[offset];
  }
  status_ |= kAcceptedFlag;
  Send({}, kConfirmed);
}

void SimOneWireChip::TakeRegisterValue(std::uint8_t value) {
  const std::size_t first = kind_->pio_registers + kFirstWritablePioRegister;
  if (target_ >= first && target_ < memory_.size()) memory_[target_] = value;
  Send({}, kNothing);
}

std::uint8_t SimOneWireChip::ReadAt(std::size_t address) const {
  if (kind_->pio_registers != 0 && address >= kind_->pio_registers &&
      address < kind_->pio_registers + kFirstWritablePioRegister) {
    switch (address - kind_->pio_registers) {
      case 0:
        return PioLevels();
      case 1:
        return output_latch_;
      default:
        return activity_latch_;
    }
  }
  return address < memory_.size() ? memory_[address] : kNothing;
}

// A line whose output latch is 0 is pulled low; one whose latch is 1 is
// released and reads high.
std::uint8_t SimOneWireChip::PioLevels() const { return output_latch_ & kPioLines; }

std::size_t SimOneWireChip::Offset() const { return target_ & (kind_->scratchpad - 1); }

}  // namespace tarvo::sim
