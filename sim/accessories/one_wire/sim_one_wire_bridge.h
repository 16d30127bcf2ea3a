// A simulated I2C-to-1-Wire bridge with its bus of chips: an accessory on a
// card's I2C bus at an address of the test's choice.
//
// Each I2C write is one bridge command, its first byte the command code; an
// I2C read returns the register that the read pointer names (status, data or
// configuration). The 1-Wire commands run on the chips at once, at the speed
// of the configuration register. A command of the wrong length or with a bad
// argument is not acknowledged, and neither is a 1-Wire command while the
// bridge reports itself busy.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "accessories/accessory_bus.h"
#include "accessories/one_wire/sim_one_wire_chip.h"

namespace tarvo::sim {

class SimOneWireBridge final : public BusDevice {
 public:
  SimOneWireBridge(std::uint8_t address, std::vector<SimOneWireChip> chips);

  bool Answers(std::uint8_t address) const override { return address == address_; }
  bool Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) override;
  std::optional<std::uint8_t> Read(std::uint8_t address, std::uint8_t reg) override;
  bool BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes) override;
  bool BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes) override;

  // After each 1-Wire command the status shows busy for `polls` reads of it;
  // a negative count: busy from now on.
  void SetBusyPolls(int polls);
  // Chip `index` in the order attached, or null.
  SimOneWireChip* Chip(std::size_t index);

 private:
  enum class Pointer { kStatus, kData, kConfiguration };

  WireSpeed Speed() const;
  bool Busy() const { return stuck_ || busy_reads_ > 0; }
  bool Command(std::uint8_t code, const std::optional<std::uint8_t>& argument);
  bool WireCommand(std::uint8_t code, const std::optional<std::uint8_t>& argument);
  void BusReset();
  std::uint8_t Exchange(std::uint8_t sent);
  void Triplet(bool branch);

  std::uint8_t address_;
  std::vector<SimOneWireChip> chips_;
  std::uint8_t status_ = 0;
  std::uint8_t data_ = 0;
  std::uint8_t configuration_ = 0;
  Pointer pointer_ = Pointer::kStatus;
  int busy_polls_ = 0;
  int busy_reads_ = 0;
  bool stuck_ = false;
};

}  // namespace tarvo::sim
