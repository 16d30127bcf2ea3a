#include "accessories/one_wire/ow_slave.h"

#include <algorithm>
#include <vector>

#include "accessories/one_wire/ow_network.h"
#include "platform/clock.h"

namespace tarvo::accessories {
namespace {

namespace rom_command {
constexpr std::uint8_t kSkip = 0xCC;
constexpr std::uint8_t kMatch = 0x55;
constexpr std::uint8_t kOverdriveSkip = 0x3C;
constexpr std::uint8_t kOverdriveMatch = 0x69;
}  // namespace rom_command

constexpr std::uint32_t kOverdriveSettleMs = 1;
// A scratchpad write is tried again while the mismatches found so far are at
// most this many.
constexpr int kMostWriteFailures = 4;
// The chip answers this after a copy that it refused.
constexpr std::uint8_t kCopyRefused = 0xFF;
constexpr std::size_t kAddressBytes = 2;
constexpr std::size_t kReadBackHeader = 3;  // the two address bytes and the end/status byte

std::uint8_t Low(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFFu); }
std::uint8_t High(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }

// The mismatches of one read-back (address bytes, end/status byte, data):
// one for wrong address bytes, one for wrong data.
int CountMismatches(std::uint16_t address, std::span<const std::uint8_t> data,
                    std::span<const std::uint8_t> readBack) {
  int found = 0;
  if (readBack[0] != Low(address) || readBack[1] != High(address)) ++found;
  if (!std::equal(data.begin(), data.end(), readBack.begin() + kReadBackHeader)) ++found;
  return found;
}

}  // namespace

OWSlave::OWSlave(const RomCode& rom, OWNetwork& network, const ChipGeometry& geometry)
    : rom_(rom), network_(network), geometry_(geometry) {}

TarvoStatus OWSlave::SetTransmissionMode(std::uint16_t mode) {
  if (mode != static_cast<std::uint16_t>(OWSpeed::kStandard) &&
      mode != static_cast<std::uint16_t>(OWSpeed::kOverdrive)) {
    return ST_OW_WRITE_FAILED;
  }
  speed_ = static_cast<OWSpeed>(mode);
  return ST_SUCCESS;
}

// Only a reset at standard speed reaches a device that is not in overdrive,
// and it brings every device back to standard speed. So the bridge returns to
// standard speed before a selection at standard speed, and before an
// overdrive selection on a bus of several devices, where the device to be
// selected may not be in overdrive yet. A lone device in overdrive hears the
// overdrive reset.
void OWSlave::Select() {
  OWBridge& bridge = network_.Bridge();
  const bool alone = network_.Count() == 1;
  if (bridge.InOverdrive() && (speed_ == OWSpeed::kStandard || !alone)) {
    bridge.WriteConfiguration(bridge_configuration::kStandardSpeed);
  }
  bridge.BusReset();
  if (speed_ == OWSpeed::kStandard) {
    if (alone) {
      WriteByte(rom_command::kSkip);
    } else {
      WriteByte(rom_command::kMatch);
      SendROMId();
    }
    return;
  }
  WriteByte(alone ? rom_command::kOverdriveSkip : rom_command::kOverdriveMatch);
  bridge.WriteConfiguration(bridge_configuration::kOverdrive);
  platform::SleepMs(kOverdriveSettleMs);
  if (!alone) SendROMId();
}

void OWSlave::SendROMId() {
  for (std::uint8_t byte : rom_) WriteByte(byte);
}

void OWSlave::ResetBus() { network_.Bridge().BusReset(); }
void OWSlave::WriteByte(std::uint8_t byte) { network_.Bridge().WriteByte(byte); }
std::uint8_t OWSlave::ReadByte() { return network_.Bridge().ReadByte(); }

void OWSlave::ReadMemory(std::uint16_t address, std::span<std::uint8_t> data) {
  Select();
  WriteByte(geometry_.readMemoryCommand);
  WriteByte(Low(address));
  WriteByte(High(address));
  for (std::uint8_t& byte : data) byte = ReadByte();
  ResetBus();
}

void OWSlave::CheckDataRange(std::uint16_t address, std::size_t length) const {
  if (std::size_t{address} + length > std::size_t{geometry_.lastAddress} + 1) {
    throw OneWireFailure{ST_OW_ADDRESS_ERROR};
  }
}

// The chip answers its check word only after a write that fills the
// scratchpad to its end. Before that it is still taking data, and a read would
// write two bytes of ones into the scratchpad, which the copy would then store.
void OWSlave::WriteScratchpad(std::uint16_t address, std::span<const std::uint8_t> data) {
  Select();
  WriteByte(geometry_.writeScratchpadCommand);
  WriteByte(Low(address));
  WriteByte(High(address));
  for (std::uint8_t byte : data) WriteByte(byte);
  if ((address + data.size()) % geometry_.pageSize == 0) {
    ReadByte();  // the check word is not used: the read-back verifies the data
    ReadByte();
  }
  ResetBus();
}

void OWSlave::ReadScratchpad(std::span<std::uint8_t> readBack) {
  Select();
  WriteByte(geometry_.readScratchpadCommand);
  for (std::uint8_t& byte : readBack) byte = ReadByte();
  ResetBus();
}

// The authorisation is what the chip read back: address bytes and end/status byte.
void OWSlave::CopyScratchpad(std::span<const std::uint8_t> authorisation) {
  Select();
  WriteByte(geometry_.copyCommand);
  for (std::uint8_t byte : authorisation) WriteByte(byte);
  platform::SleepMs(geometry_.copyDelayMs);
  if (ReadByte() == kCopyRefused) throw OneWireFailure{ST_OW_ADDRESS_ERROR};
}

void OWSlave::WriteScratchpadAndCopy(std::uint16_t address, std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> readBack(data.size() + kReadBackHeader);
  int failures = 0;
  for (;;) {
    WriteScratchpad(address, data);
    ReadScratchpad(readBack);
    const int found = CountMismatches(address, data, readBack);
    if (found == 0) break;
    failures += found;
    if (failures > kMostWriteFailures) throw OneWireFailure{ST_OW_WRITE_FAILED};
  }
  CopyScratchpad(std::span<const std::uint8_t>(readBack).first(kReadBackHeader));
}

// Chunks of one scratchpad each, from `address` on; they are not aligned to
// the chip's pages.
TarvoStatus OWSlave::WriteMem(std::uint16_t address, std::span<const std::uint8_t> data) {
  return AnswerOneWire([&] {
    CheckDataRange(address, data.size());
    for (std::size_t offset = 0; offset < data.size(); offset += geometry_.pageSize) {
      const std::size_t length = std::min<std::size_t>(geometry_.pageSize, data.size() - offset);
      WriteScratchpadAndCopy(static_cast<std::uint16_t>(address + offset),
                             data.subspan(offset, length));
    }
    return ST_SUCCESS;
  });
}

TarvoStatus OWSlave::ReadMem(std::uint16_t address, std::span<std::uint8_t> data) {
  return AnswerOneWire([&] {
    ReadMemory(address, data);
    return ST_SUCCESS;
  });
}

TarvoStatus OWSlave::LockMemPageRegister() { return ST_OW_NOT_SUPPORTED; }
TarvoStatus OWSlave::PulsePIO(std::uint8_t) { return ST_OW_NOT_SUPPORTED; }
TarvoStatus OWSlave::ReadPIORegister(std::uint16_t, std::uint8_t&) { return ST_OW_NOT_SUPPORTED; }
TarvoStatus OWSlave::ReadPIO(std::uint8_t&) { return ST_OW_NOT_SUPPORTED; }
TarvoStatus OWSlave::ResetPIOActivityLatch() { return ST_OW_NOT_SUPPORTED; }
TarvoStatus OWSlave::SetMemPageRegister(std::uint16_t, std::uint8_t) { return ST_OW_NOT_SUPPORTED; }
TarvoStatus OWSlave::SetPIO(std::uint8_t, std::uint32_t) { return ST_OW_NOT_SUPPORTED; }
TarvoStatus OWSlave::WritePIORegister(std::uint16_t, std::uint8_t) { return ST_OW_NOT_SUPPORTED; }

}  // namespace tarvo::accessories
