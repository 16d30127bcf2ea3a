#include "accessories/one_wire/ow_bridge.h"

#include <array>

#include "platform/clock.h"

namespace tarvo::accessories {
namespace {

// The longest 1-Wire step of the bridge, a reset at standard speed, takes
// about 1.3 ms; a bridge still busy after this many polls a millisecond apart
// is taken to be stuck.
constexpr int kIdlePolls = 200;
constexpr std::uint32_t kIdlePollPauseMs = 1;
constexpr std::uint32_t kTripletSettleMs = 2;

}  // namespace

void OWBridge::Bind(TI2CInterface& bus, std::int32_t address) {
  bus_ = &bus;
  address_ = address;
  overdrive_ = false;
}

void OWBridge::Unbind() {
  bus_ = nullptr;
  overdrive_ = false;
}

void OWBridge::Transfer(TarvoStatus status) {
  if (status != ST_SUCCESS) throw OneWireFailure{status};
}

void OWBridge::Send(std::uint8_t command) {
  if (bus_ == nullptr) throw OneWireFailure{ST_OW_NOT_INITIALIZED};
  const std::array<std::uint8_t, 1> bytes{command};
  Transfer(bus_->BurstWrite(address_, bytes));
}

void OWBridge::Send(std::uint8_t command, std::uint8_t argument) {
  if (bus_ == nullptr) throw OneWireFailure{ST_OW_NOT_INITIALIZED};
  const std::array<std::uint8_t, 2> bytes{command, argument};
  Transfer(bus_->BurstWrite(address_, bytes));
}

std::uint8_t OWBridge::ReadRegisterByte() {
  if (bus_ == nullptr) throw OneWireFailure{ST_OW_NOT_INITIALIZED};
  std::array<std::uint8_t, 1> byte{};
  Transfer(bus_->BurstRead(address_, byte));
  return byte[0];
}

void OWBridge::WaitIdle() {
  Send(bridge_command::kSetReadPointer, bridge_register::kStatus);
  for (int poll = 0; poll < kIdlePolls; ++poll) {
    if ((ReadRegisterByte() & bridge_status::kBusy) == 0) return;
    platform::SleepMs(kIdlePollPauseMs);
  }
  throw OneWireFailure{ST_I2C_NO_ACK};
}

void OWBridge::DeviceReset() {
  WaitIdle();
  Send(bridge_command::kDeviceReset);
  overdrive_ = false;
}

void OWBridge::WriteConfiguration(std::uint8_t configuration) {
  WaitIdle();
  Send(bridge_command::kWriteConfiguration, configuration);
  overdrive_ = configuration == bridge_configuration::kOverdrive;
}

void OWBridge::BusReset() {
  WaitIdle();
  Send(bridge_command::kBusReset);
}

void OWBridge::WriteByte(std::uint8_t byte) {
  WaitIdle();
  Send(bridge_command::kWriteByte, byte);
}

std::uint8_t OWBridge::ReadByte() {
  WaitIdle();
  Send(bridge_command::kReadByte);
  WaitIdle();
  Send(bridge_command::kSetReadPointer, bridge_register::kData);
  return ReadRegisterByte();
}

std::uint8_t OWBridge::Triplet(std::uint8_t branch) {
  WaitIdle();
  Send(bridge_command::kTriplet, branch);
  platform::SleepMs(kTripletSettleMs);
  return ReadRegisterByte();
}

}  // namespace tarvo::accessories
