// The 4 Kbit EEPROM with PIO lines: page registers, lock byte and the PIO
// commands.
#include <array>

#include "accessories/one_wire/ow_chips.h"
#include "platform/clock.h"

namespace tarvo::accessories {
namespace {

namespace pio_command {
constexpr std::uint8_t kRead = 0xF5;
constexpr std::uint8_t kWrite = 0x5A;
constexpr std::uint8_t kPulse = 0xA5;
constexpr std::uint8_t kResetActivityLatch = 0xC3;
constexpr std::uint8_t kWriteRegister = 0xCC;
}  // namespace pio_command

constexpr std::uint8_t kLockValue = 0x55;
// The chip answers this for a PIO command that it refused.
constexpr std::uint8_t kRefused = 0xFF;

}  // namespace

OWSl_DS28E04::OWSl_DS28E04(const RomCode& rom, OWNetwork& network)
    : OWSlave(rom, network, kDS28E04Geometry) {}

TarvoStatus OWSl_DS28E04::SetMemPageRegister(std::uint16_t page, std::uint8_t value) {
  if (page >= Geometry().pageRegisterCount) return ST_OW_NOT_SUPPORTED;
  return AnswerOneWire([&] {
    const std::array<std::uint8_t, 1> byte{value};
    WriteScratchpadAndCopy(static_cast<std::uint16_t>(Geometry().pageRegisterAddress + page), byte);
    return ST_SUCCESS;
  });
}

TarvoStatus OWSl_DS28E04::LockMemPageRegister() {
  return AnswerOneWire([&] {
    const std::array<std::uint8_t, 1> byte{kLockValue};
    WriteScratchpadAndCopy(Geometry().registerAddress, byte);
    return ST_SUCCESS;
  });
}

TarvoStatus OWSl_DS28E04::ReadPIO(std::uint8_t& value) {
  return AnswerOneWire([&] {
    Select();
    WriteByte(pio_command::kRead);
    value = ReadByte();
    ResetBus();
    return ST_SUCCESS;
  });
}

// The chip confirms a write with a byte of its own, which is not read: the
// lines are driven once the complement has arrived.
TarvoStatus OWSl_DS28E04::SetPIO(std::uint8_t value, std::uint32_t delayMs) {
  return AnswerOneWire([&] {
    Select();
    WriteByte(pio_command::kWrite);
    WriteByte(value);
    WriteByte(static_cast<std::uint8_t>(~value));
    platform::SleepMs(delayMs);
    ResetBus();
    return ST_SUCCESS;
  });
}

TarvoStatus OWSl_DS28E04::PulsePIO(std::uint8_t value) {
  return AnswerOneWire([&] {
    Select();
    WriteByte(pio_command::kPulse);
    WriteByte(value);
    WriteByte(value == 0 ? 1 : 0);
    const std::uint8_t answer = ReadByte();
    ResetBus();
    return answer == kRefused ? ST_OW_WRITE_FAILED : ST_SUCCESS;
  });
}

TarvoStatus OWSl_DS28E04::ResetPIOActivityLatch() {
  return AnswerOneWire([&] {
    Select();
    WriteByte(pio_command::kResetActivityLatch);
    const std::uint8_t answer = ReadByte();
    ResetBus();
    return answer == kRefused ? ST_OW_WRITE_FAILED : ST_SUCCESS;
  });
}

TarvoStatus OWSl_DS28E04::ReadPIORegister(std::uint16_t index, std::uint8_t& value) {
  if (index >= Geometry().pioRegisterCount) return ST_OW_NOT_SUPPORTED;
  return ReadMem(static_cast<std::uint16_t>(Geometry().pioRegisterAddress + index),
                 std::span(&value, 1));
}

// The register is read back through the memory: a register that the chip
// does not let be written keeps its value.
TarvoStatus OWSl_DS28E04::WritePIORegister(std::uint16_t index, std::uint8_t value) {
  if (index >= Geometry().pioRegisterCount) return ST_OW_NOT_SUPPORTED;
  const auto address = static_cast<std::uint16_t>(Geometry().pioRegisterAddress + index);
  return AnswerOneWire([&] {
    Select();
    WriteByte(pio_command::kWriteRegister);
    WriteByte(static_cast<std::uint8_t>(address & 0xFFu));
    WriteByte(static_cast<std::uint8_t>(address >> 8));
    WriteByte(value);
    ResetBus();
    std::array<std::uint8_t, 1> readBack{};
    ReadMemory(address, readBack);
    return readBack[0] == value ? ST_SUCCESS : ST_OW_WRITE_FAILED;
  });
}

}  // namespace tarvo::accessories
