#include "accessories/one_wire/ow_network.h"

#include "accessories/one_wire/ow_chips.h"
#include "platform/clock.h"

namespace tarvo::accessories {
namespace {

constexpr std::uint32_t kBridgeSettleMs = 1;

}  // namespace

OWNetwork::OWNetwork() = default;
OWNetwork::~OWNetwork() = default;

void OWNetwork::Forget() {
  devices_.clear();
  status_ = ST_OW_NOT_INITIALIZED;
}

void OWNetwork::ResetAndSearch() {
  bridge_.DeviceReset();
  platform::SleepMs(kBridgeSettleMs);
  bridge_.WriteConfiguration(bridge_configuration::kStandardSpeed);
  platform::SleepMs(kBridgeSettleMs);
  for (const RomCode& rom : SearchRomCodes(bridge_)) {
    devices_.push_back(Device{rom, MakeSlave(rom, *this)});
  }
}

TarvoStatus OWNetwork::Init(TI2CInterface& bus, std::int32_t bridgeAddress) {
  Forget();
  bridge_.Bind(bus, bridgeAddress);
  const TarvoStatus status = AnswerOneWire([&] {
    ResetAndSearch();
    return ST_SUCCESS;
  });
  if (status != ST_SUCCESS) {
    Forget();
    bridge_.Unbind();
    return status;
  }
  status_ = ST_SUCCESS;
  return ST_SUCCESS;
}

TarvoStatus OWNetwork::GetNbDevices() const {
  if (status_ != ST_SUCCESS) return ST_OW_NOT_INITIALIZED;
  return static_cast<TarvoStatus>(devices_.size());
}

TarvoStatus OWNetwork::GetDeviceID(std::int32_t index, RomCode& rom) const {
  if (!HasIndex(index)) return ST_OW_BAD_INDEX;
  rom = devices_[static_cast<std::size_t>(index)].rom;
  return ST_SUCCESS;
}

TarvoStatus OWNetwork::SetTransmissionMode(std::uint16_t mode) {
  if (status_ != ST_SUCCESS) return ST_OW_NOT_INITIALIZED;
  TarvoStatus answer = ST_SUCCESS;
  for (Device& device : devices_) {
    if (!device.slave) continue;
    const TarvoStatus status = device.slave->SetTransmissionMode(mode);
    if (status != ST_SUCCESS) answer = status;
  }
  return answer;
}

void OWNetwork::ForgetBus(const TI2CInterface& bus) {
  if (!bridge_.IsBoundTo(bus)) return;
  Forget();
  bridge_.Unbind();
}

}  // namespace tarvo::accessories
