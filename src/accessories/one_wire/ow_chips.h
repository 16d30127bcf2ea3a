// The chip classes: what each chip offers beyond reading and writing memory.
#pragma once

#include <memory>

#include "accessories/one_wire/ow_slave.h"

namespace tarvo::accessories {

// 1 Kbit EEPROM. The memory is written in whole 8-byte rows, so a write that
// does not cover whole rows first reads the rows it touches. Four page
// registers and the lock byte share the register row at pageRegisterAddress.
class OWSl_DS2431 final : public OWSlave {
 public:
  OWSl_DS2431(const RomCode& rom, OWNetwork& network);
  TarvoStatus WriteMem(std::uint16_t address, std::span<const std::uint8_t> data) override;
  TarvoStatus LockMemPageRegister() override;
  TarvoStatus SetMemPageRegister(std::uint16_t page, std::uint8_t value) override;

 private:
  // Reads the register row, sets one byte of it and writes the row back.
  void EditRegisterRow(std::uint16_t offset, std::uint8_t value);
};

// 4 Kbit RAM: the base class's memory operations only.
class OWSl_DS2423 final : public OWSlave {
 public:
  OWSl_DS2423(const RomCode& rom, OWNetwork& network);
};

// 4 Kbit EEPROM with sixteen page registers, a lock byte and two PIO lines.
class OWSl_DS28E04 final : public OWSlave {
 public:
  OWSl_DS28E04(const RomCode& rom, OWNetwork& network);
  TarvoStatus LockMemPageRegister() override;
  TarvoStatus PulsePIO(std::uint8_t value) override;
  TarvoStatus ReadPIORegister(std::uint16_t index, std::uint8_t& value) override;
  TarvoStatus ReadPIO(std::uint8_t& value) override;
  TarvoStatus ResetPIOActivityLatch() override;
  TarvoStatus SetMemPageRegister(std::uint16_t page, std::uint8_t value) override;
  TarvoStatus SetPIO(std::uint8_t value, std::uint32_t delayMs) override;
  TarvoStatus WritePIORegister(std::uint16_t index, std::uint8_t value) override;
};

// The slave object for a device of this ROM code's family; null for a family
// that no chip class serves.
std::unique_ptr<OWSlave> MakeSlave(const RomCode& rom, OWNetwork& network);

}  // namespace tarvo::accessories
