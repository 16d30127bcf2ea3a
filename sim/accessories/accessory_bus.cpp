#include "accessories/accessory_bus.h"

#include "simulator.h"

namespace tarvo::sim {

BusDevice* AccessoryBus::DeviceAt(std::uint8_t address) const {
  for (const std::unique_ptr<BusDevice>& device : devices_) {
    if (device->Answers(address)) return device.get();
  }
  return nullptr;
}

bool AccessoryBus::Write(std::uint8_t address, std::uint8_t reg, std::uint8_t value) {
  BusDevice* device = DeviceAt(address);
  return device != nullptr && device->Write(address, reg, value);
}

std::optional<std::uint8_t> AccessoryBus::Read(std::uint8_t address, std::uint8_t reg) {
  BusDevice* device = DeviceAt(address);
  if (device == nullptr) return std::nullopt;
  return device->Read(address, reg);
}

bool AccessoryBus::BurstWrite(std::uint8_t address, std::span<const std::uint8_t> bytes) {
  BusDevice* device = DeviceAt(address);
  return device != nullptr && device->BurstWrite(address, bytes);
}

bool AccessoryBus::BurstRead(std::uint8_t address, std::span<std::uint8_t> bytes) {
  BusDevice* device = DeviceAt(address);
  return device != nullptr && device->BurstRead(address, bytes);
}

bool WithAccessoryBus(int card, void (*action)(AccessoryBus& bus, void* context), void* context) {
  return Simulator::Instance().WithCard(card,
                                        [&](Card& found) { action(found.accessories(), context); });
}

}  // namespace tarvo::sim
