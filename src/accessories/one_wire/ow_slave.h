// One device found on the 1-Wire bus, as an object of its chip class.
//
// The base class selects the device, reads its memory and writes it through
// the scratchpad (write, read back and compare, copy); the chip classes
// (ow_chips.h) add what their chip offers. Every public operation answers a
// status: ST_SUCCESS, the status of a failed bridge transfer, ST_OW_WRITE_FAILED
// for a write that does not verify, ST_OW_ADDRESS_ERROR for an address beyond
// the memory or a copy that the chip refuses, ST_OW_NOT_SUPPORTED for what the
// chip does not offer. Used by the thread that holds the network.
#pragma once

#include <cstdint>
#include <span>

#include "accessories/one_wire/ow_chip_geometry.h"
#include "accessories/one_wire/rom_search.h"
#include "tarvo.h"

namespace tarvo::accessories {

class OWNetwork;

enum class OWSpeed : std::uint16_t { kStandard = 0, kOverdrive = 1 };

class OWSlave {
 public:
  // `network` owns the slave and outlives it.
  OWSlave(const RomCode& rom, OWNetwork& network, const ChipGeometry& geometry);
  virtual ~OWSlave() = default;
  OWSlave(const OWSlave&) = delete;
  OWSlave& operator=(const OWSlave&) = delete;

  const RomCode& GetROMId() const { return rom_; }
  OWSpeed Speed() const { return speed_; }
  // 0 standard speed, 1 overdrive; any other mode answers ST_OW_WRITE_FAILED
  // and keeps the speed.
  TarvoStatus SetTransmissionMode(std::uint16_t mode);

  // Writes beyond lastAddress answer ST_OW_ADDRESS_ERROR before anything is sent.
  virtual TarvoStatus WriteMem(std::uint16_t address, std::span<const std::uint8_t> data);
  // Not bounded: the chip answers what lies at the addresses.
  virtual TarvoStatus ReadMem(std::uint16_t address, std::span<std::uint8_t> data);
  virtual TarvoStatus LockMemPageRegister();
  virtual TarvoStatus PulsePIO(std::uint8_t value);
  virtual TarvoStatus ReadPIORegister(std::uint16_t index, std::uint8_t& value);
  virtual TarvoStatus ReadPIO(std::uint8_t& value);
  virtual TarvoStatus ResetPIOActivityLatch();
  virtual TarvoStatus SetMemPageRegister(std::uint16_t page, std::uint8_t value);
  virtual TarvoStatus SetPIO(std::uint8_t value, std::uint32_t delayMs);
  virtual TarvoStatus WritePIORegister(std::uint16_t index, std::uint8_t value);

 protected:
  // The steps of the operations. They throw OneWireFailure; every public
  // operation catches it (AnswerOneWire).

  // Resets the bus and addresses this device alone, at its speed.
  void Select();
  void SendROMId();
  void ResetBus();
  void WriteByte(std::uint8_t byte);
  std::uint8_t ReadByte();
  void ReadMemory(std::uint16_t address, std::span<std::uint8_t> data);
  // Writes `data` to the scratchpad at `address` until it reads back as sent
  // (ST_OW_WRITE_FAILED after too many mismatches), then has the chip copy it
  // to its memory (ST_OW_ADDRESS_ERROR when the chip refuses).
  void WriteScratchpadAndCopy(std::uint16_t address, std::span<const std::uint8_t> data);
  // ST_OW_ADDRESS_ERROR unless `length` bytes from `address` lie in the data memory.
  void CheckDataRange(std::uint16_t address, std::size_t length) const;

  const ChipGeometry& Geometry() const { return geometry_; }

 private:
  void WriteScratchpad(std::uint16_t address, std::span<const std::uint8_t> data);
  void ReadScratchpad(std::span<std::uint8_t> readBack);
  void CopyScratchpad(std::span<const std::uint8_t> authorisation);

  RomCode rom_;
  OWNetwork& network_;
  const ChipGeometry& geometry_;
  OWSpeed speed_ = OWSpeed::kStandard;
};

}  // namespace tarvo::accessories
