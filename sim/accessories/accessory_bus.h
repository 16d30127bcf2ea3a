// The accessories on a simulated card's I2C bus: chips beside the head's, which
// the host reaches through the card's I2C host commands. Tests attach them
// through the control functions of each kind of accessory.
//
// A transfer goes to the first chip that answers its address; with none, it is
// not acknowledged. The bus is used under the simulator's lock (simulator.h),
// by the card's program and by the control functions, so it has no lock of its
// own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tarvo::sim {

// One chip, or a group of chips that belong together (a spectrograph with its
// EEPROM banks, say). The four transfers are those of the head's bus
// (sim_head.h): Write(d, r, v) is one register, Read(d, r) sets the pointer to r
// and reads one byte, BurstWrite and BurstRead move the bytes as given. Each
// answers whether the chip acknowledged.
class BusDevice {
 public:
  virtual ~BusDevice() = default;
  virtual bool Answers(std::uint8_t address) const = 0;
  virtual bool Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) = 0;
  virtual std::optional<std::uint8_t> Read(std::uint8_t address, std::uint8_t reg) = 0;
  virtual bool BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes) = 0;
  virtual bool BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes) = 0;
};

class AccessoryBus {
 public:
  void Add(std::unique_ptr<BusDevice> device) { devices_.push_back(std::move(device)); }
  void Clear() { devices_.clear(); }

  // The first attached device of type T, or null.
  template <class T>
  T* Find() {
    for (const std::unique_ptr<BusDevice>& device : devices_) {
      if (auto* found = dynamic_cast<T*>(device.get())) return found;
    }
    return nullptr;
  }

  bool Answers(std::uint8_t address) const { return DeviceAt(address) != nullptr; }
  bool Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value);
  std::optional<std::uint8_t> Read(std::uint8_t address, std::uint8_t reg);
  bool BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes);
  bool BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes);

 private:
  BusDevice* DeviceAt(std::uint8_t address) const;

  std::vector<std::unique_ptr<BusDevice>> devices_;
};

// Runs `action` with card `card`'s accessory bus under the simulator's lock;
// false when there is no such card. Defined in accessory_bus.cpp, where the
// simulator is known.
bool WithAccessoryBus(int card, void (*action)(AccessoryBus& bus, void* context), void* context);

// The same with any callable.
template <class Action>
bool WithAccessories(int card, Action&& action) {
  return WithAccessoryBus(
      card, [](AccessoryBus& bus, void* context) { (*static_cast<Action*>(context))(bus); },
      &action);
}

}  // namespace tarvo::sim
