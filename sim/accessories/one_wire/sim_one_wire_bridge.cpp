/*
 * Turns each I2C write into one bridge command and plays the 1-Wire ones out on the attached chips
 * before the write returns. Register commands change the bridge's own state, and any other code
 * goes on to the wire, where the configuration register sets the speed. Results stay in the status
 * or data register until a read fetches the one the pointer names. A wire command moves that
 * pointer to status, so a master polls there first and selects the data register to collect a byte
 * it has read.
 */
#include "accessories/one_wire/sim_one_wire_bridge.h"

#include <array>

namespace tarvo::sim {
namespace {

namespace command {
constexpr std::uint8_t kDeviceReset = 0xF0;
constexpr std::uint8_t kSetReadPointer = 0xE1;
constexpr std::uint8_t kWriteConfiguration = 0xD2;
constexpr std::uint8_t kBusReset = 0xB4;
constexpr std::uint8_t kWriteByte = 0xA5;
constexpr std::uint8_t kReadByte = 0x96;
constexpr std::uint8_t kTriplet = 0x78;
}  // namespace command

// The read pointer's codes.
constexpr std::uint8_t kStatusRegister = 0xF0;
// Same value as the set-read-pointer command; position tells them apart, so the write E1 E1
// selects the data register.
constexpr std::uint8_t kDataRegister = 0xE1;
constexpr std::uint8_t kConfigurationRegister = 0xC3;

namespace status {
constexpr std::uint8_t kBusy = 0x01;
constexpr std::uint8_t kPresence = 0x02;
constexpr std::uint8_t kDeviceWasReset = 0x10;
constexpr std::uint8_t kSingleBit = 0x20;
constexpr std::uint8_t kSecondBit = 0x40;
constexpr std::uint8_t kDirection = 0x80;
}  // namespace status

constexpr std::uint8_t kOverdriveSpeed = 0x08;  // of the configuration
constexpr std::uint8_t kBranchOne = 0x80;       // of the triplet's argument

}  // namespace

SimOneWireBridge::SimOneWireBridge(std::uint8_t address, std::vector<SimOneWireChip> chips)
    : address_(address), chips_(std::move(chips)) {}

// A negative count takes effect at once; any other waits for the next wire command, which loads
// it, and leaves a countdown already running as it is.
void SimOneWireBridge::SetBusyPolls(int polls) {
  stuck_ = polls < 0;
  busy_polls_ = polls < 0 ? 0 : polls;
}

SimOneWireChip* SimOneWireBridge::Chip(std::size_t index) {
  return index < chips_.size() ? &chips_[index] : nullptr;
}

WireSpeed SimOneWireBridge::Speed() const {
  return (configuration_ & kOverdriveSpeed) != 0 ? WireSpeed::kOverdrive : WireSpeed::kStandard;
}

bool SimOneWireBridge::Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) {
  const std::array<std::uint8_t, 2> bytes{reg, value};
  return BurstWrite(address, bytes);
}

// `reg` is sent as a command without argument, not as a register number. Codes accepted that way
// leave the pointer on status, so even the read-byte command returns the status here, not the byte
// read.
std::optional<std::uint8_t> SimOneWireBridge::Read(std::uint8_t address, std::uint8_t reg) {
  const std::array<std::uint8_t, 1> code{reg};
  std::array<std::uint8_t, 1> value{};
  if (!BurstWrite(address, code) || !BurstRead(address, value)) return std::nullopt;
  return value[0];
}

bool SimOneWireBridge::BurstWrite(std::uint8_t, std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > 2) return false;
  const std::optional<std::uint8_t> argument =
      bytes.size() == 2 ? std::optional<std::uint8_t>(bytes[1]) : std::nullopt;
  return Command(bytes[0], argument);
}

// The pointer does not advance: a longer read repeats one register, and each status byte in it
// counts as a poll.
bool SimOneWireBridge::BurstRead(std::uint8_t, std::span<std::uint8_t> bytes) {
  for (std::uint8_t& byte : bytes) {
    switch (pointer_) {
      case Pointer::kStatus:
        // Built before the countdown, so a count of 2 reads busy, busy, ready.
        byte = static_cast<std::uint8_t>(status_ | (Busy() ? status::kBusy : 0));
        if (busy_reads_ > 0) --busy_reads_;
        break;
      case Pointer::kData:
        byte = data_;
        break;
      case Pointer::kConfiguration:
        byte = configuration_;
        break;
    }
  }
  return true;
}

bool SimOneWireBridge::Command(std::uint8_t code, const std::optional<std::uint8_t>& argument) {
  switch (code) {
    case command::kDeviceReset:
      if (argument) return false;
      status_ = status::kDeviceWasReset;
      configuration_ = 0;
      pointer_ = Pointer::kStatus;
      return true;
    case command::kWriteConfiguration: {
      // The high nibble must be the complement of the low one.
      if (!argument || (*argument >> 4) != (~*argument & 0x0F)) return false;
      // Only the low nibble is kept: 0x78 passes, 7 being the complement of 8, and stores 0x08,
      // which is overdrive.
      configuration_ = *argument & 0x0F;
      status_ &= static_cast<std::uint8_t>(~status::kDeviceWasReset);
      pointer_ = Pointer::kConfiguration;
      return true;
    }
    case command::kSetReadPointer:
      if (!argument) return false;
      if (*argument == kStatusRegister) {
        pointer_ = Pointer::kStatus;
      } else if (*argument == kDataRegister) {
        pointer_ = Pointer::kData;
      } else if (*argument == kConfigurationRegister) {
        pointer_ = Pointer::kConfiguration;
      } else {
        return false;
      }
      return true;
    default:
      return WireCommand(code, argument);
  }
}

bool SimOneWireBridge::WireCommand(std::uint8_t code, const std::optional<std::uint8_t>& argument) {
  // Refused before a chip sees anything; register commands never get here and work while busy.
  if (Busy()) return false;
  const bool takes_argument = code == command::kWriteByte || code == command::kTriplet;
  if (argument.has_value() != takes_argument) return false;
  switch (code) {
    case command::kBusReset:
      BusReset();
      break;
    case command::kWriteByte:
      Exchange(argument.value_or(0));
      break;
    case command::kReadByte:
      // Sending ones leaves the wire to the chips, so the result is what they pull low.
      data_ = Exchange(0xFF);
      break;
    case command::kTriplet:
      Triplet((argument.value_or(0) & kBranchOne) != 0);
      break;
    default:  // the single-bit command is not modelled
      return false;
  }
  pointer_ = Pointer::kStatus;
  // The chips have already acted; busy only delays what the master may do next.
  busy_reads_ = busy_polls_;
  return true;
}

void SimOneWireBridge::BusReset() {
  bool presence = false;
  // Reset stands left of the `||` so that every chip gets the pulse even once presence is known.
  for (SimOneWireChip& chip : chips_) presence = chip.Reset(Speed()) || presence;
  status_ = presence ? status::kPresence : 0;
}

// The wire carries the master's byte ANDed with what every chip pulls low.
std::uint8_t SimOneWireBridge::Exchange(std::uint8_t sent) {
  std::uint8_t wire = sent;
  // All chips drive before any takes the byte, because taking it moves a chip on to its next one.
  // Chips driving 0x2D and 0x1D in a read give 0x0D.
  for (SimOneWireChip& chip : chips_) wire &= chip.Drive(Speed());
  for (SimOneWireChip& chip : chips_) chip.Take(wire, Speed());
  return wire;
}

// Two read slots (a bit and its complement, ANDed over the searching chips)
// and a write slot: the bit that they agree on, or `branch` where they
// disagree, or a one where none answered.
void SimOneWireBridge::Triplet(bool branch) {
  bool first = true;
  bool second = true;
  for (SimOneWireChip& chip : chips_) {
    if (chip.Searching(Speed())) {
      first = first && chip.SearchBit();
      second = second && !chip.SearchBit();
    } else {
      // This chip drops out until a reset it hears.
      chip.StrayBitSlot();
    }
  }
  // Bits 1 and 0 together make both slots read zero, so `branch` decides; if all hold 0, the slots
  // read 0 then 1 and the direction is 0.
  const bool direction = (!first && !second) ? branch : first;
  // Chips whose bit differs from the direction leave the search here, so later triplets see only
  // those still matching.
  for (SimOneWireChip& chip : chips_) chip.SearchDirection(direction, Speed());
  status_ = static_cast<std::uint8_t>((first ? status::kSingleBit : 0) |
                                      (second ? status::kSecondBit : 0) |
                                      (direction ? status::kDirection : 0));
}

}  // namespace tarvo::sim
