// A simulated 1-Wire chip as it meets the wire: reset pulses, bytes and the
// bit slots of a ROM search, each at the speed the master drives them. A chip
// hears only traffic at its own speed; a reset at standard speed brings it back
// to standard speed, and overdrive traffic leaves a chip at standard speed
// deaf until then.
//
// Behind the ROM commands (skip, match, search and their overdrive forms)
// each family offers its memory functions: read memory, write and read
// scratchpad, copy scratchpad (refused for a wrong authorisation) and, for the
// chip with PIO lines, its PIO commands and registers. A chip of a family not
// known here answers the ROM commands only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvo::sim {

enum class WireSpeed { kStandard, kOverdrive };

// What a corrupted scratchpad read-back gets wrong (bits may be combined).
enum ReadBackPart : int {
  kReadBackAddress = 1,
  kReadBackData = 2,
  kReadBackStatus = 4,
};

struct ChipKind;

class SimOneWireChip {
 public:
  SimOneWireChip(std::uint8_t family, std::uint64_t serial);

  // A reset pulse: true when the chip answers it with a presence pulse.
  bool Reset(WireSpeed speed);
  // One byte on the wire in two halves: what the chip pulls low (0xFF:
  // nothing), then the byte that the wire carried (the master's byte ANDed
  // with every chip's). A master's read is a byte of ones.
  std::uint8_t Drive(WireSpeed speed);
  void Take(std::uint8_t wire, WireSpeed speed);
  // The search's bit slots: whether the chip takes part, its bit (the second
  // slot carries the complement), then the direction the master wrote.
  bool Searching(WireSpeed speed) const;
  bool SearchBit() const;
  void SearchDirection(bool one, WireSpeed speed);
  // Any other bit slot: a chip that is not searching loses its place.
  void StrayBitSlot();

  // The chip's memory as stored (registers included), for tests.
  std::vector<std::uint8_t>& Memory() { return memory_; }
  const std::vector<std::uint8_t>& Memory() const { return memory_; }
  // The next `times` scratchpad read-backs get the parts of `parts` wrong.
  void CorruptReadBacks(int times, int parts) {
    corruptions_ = times;
    corrupted_parts_ = parts;
  }
  // The speed of the last function command taken: 0 standard, 1 overdrive, -1 none.
  int LastFunctionSpeed() const { return last_function_speed_; }

 private:
  enum class Phase {
    kIdle,  // until the next reset it hears
    kRomCommand,
    kMatchRom,
    kSearch,
    kFunctionCommand,  // selected
    kFunction,         // inside a function: see receive_
  };
  // What the next byte that the chip takes is; kNothing while it sends.
  enum class Receive {
    kNothing,
    kTargetLow,
    kTargetHigh,
    kScratchpadData,
    kAuthorisationLow,
    kAuthorisationHigh,
    kAuthorisationStatus,
    kPioValue,
    kPioComplement,
    kPulseValue,
    kPulseCheck,
    kRegisterValue,
  };

  bool Hears(WireSpeed speed);
  void TakeRomCommand(std::uint8_t command, WireSpeed speed);
  void TakeFunctionCommand(std::uint8_t command);
  void TakeFunctionByte(std::uint8_t byte);
  void TakeTargetHigh(std::uint8_t byte);
  void TakePioComplement(std::uint8_t byte);
  void TakePulseCheck(std::uint8_t byte);
  void TakeScratchpadByte(std::uint8_t byte);
  void TakeAuthorisation(std::uint8_t status);
  void TakeRegisterValue(std::uint8_t value);
  void Send(std::vector<std::uint8_t> bytes, std::uint8_t then);
  void SendScratchpad();
  std::uint8_t ReadAt(std::size_t address) const;
  std::uint8_t PioLevels() const;
  std::size_t Offset() const;

  const ChipKind* kind_;  // null for a family not known here
  std::uint64_t rom_;
  WireSpeed speed_ = WireSpeed::kStandard;
  WireSpeed speed_before_match_ = WireSpeed::kStandard;
  Phase phase_ = Phase::kIdle;
  int rom_bit_ = 0;  // of the match or search
  bool rom_matches_ = true;

  std::uint8_t command_ = 0;
  Receive receive_ = Receive::kNothing;
  std::vector<std::uint8_t> sending_;
  std::size_t sent_ = 0;
  std::uint8_t then_ = 0xFF;            // sent once `sending_` has gone
  std::vector<std::uint8_t> received_;  // of the function, for its check word

  std::vector<std::uint8_t> memory_;
  std::vector<std::uint8_t> scratchpad_;
  std::uint16_t target_ = 0;
  std::uint8_t status_ = 0;  // end offset, partial flag, authorisation accepted
  std::size_t next_offset_ = 0;
  std::uint16_t authorisation_ = 0;
  std::uint8_t pio_value_ = 0;
  std::uint8_t output_latch_ = 0x03;
  std::uint8_t activity_latch_ = 0;

  int corruptions_ = 0;
  int corrupted_parts_ = 0;
  int last_function_speed_ = -1;
};

}  // namespace tarvo::sim
