// The 1-Wire network: the bridge on a camera's I2C bus, the devices its search
// found, and the per-device operations, which check the network's state and
// the device index before they reach the device's slave object.
//
// One network serves the process. It has no lock of its own: its owner lets
// one thread at a time use it, and unbinds it (ForgetBus) before the I2C bus
// it is bound to goes away.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "accessories/one_wire/ow_bridge.h"
#include "accessories/one_wire/ow_slave.h"
#include "accessories/one_wire/rom_search.h"
#include "device/i2c_interface.h"
#include "tarvo.h"

namespace tarvo::accessories {

class OWNetwork {
 public:
  OWNetwork();
  ~OWNetwork();
  OWNetwork(const OWNetwork&) = delete;
  OWNetwork& operator=(const OWNetwork&) = delete;

  // Binds the network to the bridge at `bridgeAddress` on `bus`, resets and
  // configures the bridge, searches the bus and makes a slave object for each
  // device of a served family. The devices found before are forgotten first;
  // a failed initialisation leaves none and the network not initialised.
  // ST_OW_INIT_FAILED when no device answers the search.
  TarvoStatus Init(TI2CInterface& bus, std::int32_t bridgeAddress);

  // The number of devices found, or ST_OW_NOT_INITIALIZED.
  TarvoStatus GetNbDevices() const;
  // The ROM code of device `index`; ST_OW_BAD_INDEX beyond the devices found.
  TarvoStatus GetDeviceID(std::int32_t index, RomCode& rom) const;
  TarvoStatus GetStatus() const { return status_; }
  // Sets the speed of every device; ST_OW_WRITE_FAILED for a mode that they refuse.
  TarvoStatus SetTransmissionMode(std::uint16_t mode);

  // Runs `operation` on device `index`'s slave object and answers its status:
  // ST_OW_NOT_INITIALIZED, ST_OW_BAD_INDEX, or ST_OW_NOT_SUPPORTED for a device
  // of a family that no chip class serves, before it.
  template <class Operation>
  TarvoStatus WithSlave(std::int32_t index, Operation&& operation) {
    if (status_ != ST_SUCCESS) return ST_OW_NOT_INITIALIZED;
    if (!HasIndex(index)) return ST_OW_BAD_INDEX;
    OWSlave* slave = devices_[static_cast<std::size_t>(index)].slave.get();
    if (slave == nullptr) return ST_OW_NOT_SUPPORTED;
    return operation(*slave);
  }

  // `bus` is about to go away: a network bound to it forgets its devices and
  // is not initialised any more.
  void ForgetBus(const TI2CInterface& bus);

  // For the slave objects.
  OWBridge& Bridge() { return bridge_; }
  std::size_t Count() const { return devices_.size(); }

 private:
  struct Device {
    RomCode rom;
    std::unique_ptr<OWSlave> slave;  // null for a family that no chip class serves
  };

  bool HasIndex(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < devices_.size();
  }
  void Forget();
  void ResetAndSearch();

  OWBridge bridge_;
  std::vector<Device> devices_;  // in search order
  TarvoStatus status_ = ST_OW_NOT_INITIALIZED;
};

}  // namespace tarvo::accessories
