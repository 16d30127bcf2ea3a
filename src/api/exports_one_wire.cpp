// The 1-Wire exports: one network for the process, bound by OWInit to the
// current camera's I2C bus. They check no camera state; each reaches the
// network under the library's 1-Wire lock. The network checks its own state
// and the device index before an export's pointer arguments are looked at.
#include <algorithm>
#include <mutex>
#include <span>

#include "accessories/one_wire/ow_network.h"
#include "api/guard.h"
#include "controller/micro.h"

using namespace tarvo;
using tarvo::accessories::OWNetwork;
using tarvo::accessories::OWSlave;

namespace {

constexpr std::int32_t kFirstI2CAddress = 0x01;
constexpr std::int32_t kLastI2CAddress = 0x7F;

template <class Body>
TarvoStatus WithOneWire(Body&& body) noexcept {
  return WithLibrary([&](Library& library) {
    std::lock_guard<std::mutex> held(library.OneWireLock());
    return body(library.OneWire());
  });
}

// Device `index`'s slave object, through the network's checks.
template <class Operation>
TarvoStatus WithDevice(std::int32_t index, Operation&& operation) noexcept {
  return WithOneWire([&](OWNetwork& network) { return network.WithSlave(index, operation); });
}

}  // namespace

extern "C" {

// The camera's API lock, taken before the 1-Wire lock as ShutDown takes them,
// keeps ShutDown from deleting the controller object while the network binds
// to it; once bound, ShutDown has the network forget it first.
TarvoStatus TARVO_CALL OWInit(int32_t bridgeAddress) {
  return WithLibrary([&](Library& library) {
    CameraSlot& slot = library.CurrentSlot();
    std::lock_guard<std::recursive_mutex> camera(slot.apiLock);
    std::lock_guard<std::mutex> held(library.OneWireLock());
    if (!slot.micro) return ST_NOT_INITIALIZED;
    if (bridgeAddress < kFirstI2CAddress || bridgeAddress > kLastI2CAddress) return ST_ARG1_INVALID;
    return library.OneWire().Init(slot.micro->MicroI2C(), bridgeAddress);
  });
}

TarvoStatus TARVO_CALL OWGetNbDevices(void) {
  return WithOneWire([](OWNetwork& network) { return network.GetNbDevices(); });
}

TarvoStatus TARVO_CALL OWGetDeviceID(int32_t index, uint8_t* romCode) {
  return WithOneWire([&](OWNetwork& network) {
    accessories::RomCode rom{};
    const TarvoStatus status = network.GetDeviceID(index, rom);
    if (status != ST_SUCCESS) return status;
    if (romCode == nullptr) return ST_ARG2_INVALID;
    std::copy(rom.begin(), rom.end(), romCode);
    return ST_SUCCESS;
  });
}

TarvoStatus TARVO_CALL OWWriteMem(int32_t index, uint16_t address, uint32_t length,
                                  const uint8_t* data) {
  return WithDevice(index, [&](OWSlave& slave) {
    if (data == nullptr && length != 0) return ST_ARG4_INVALID;
    return slave.WriteMem(address, std::span(data, length));
  });
}

TarvoStatus TARVO_CALL OWReadMem(int32_t index, uint16_t address, uint32_t length, uint8_t* data) {
  return WithDevice(index, [&](OWSlave& slave) {
    if (data == nullptr && length != 0) return ST_ARG4_INVALID;
    return slave.ReadMem(address, std::span(data, length));
  });
}

TarvoStatus TARVO_CALL OWLockMemPageRegister(int32_t index, int32_t, int32_t) {
  return WithDevice(index, [](OWSlave& slave) { return slave.LockMemPageRegister(); });
}

TarvoStatus TARVO_CALL OWPulsePIO(int32_t index, uint8_t value) {
  return WithDevice(index, [&](OWSlave& slave) { return slave.PulsePIO(value); });
}

TarvoStatus TARVO_CALL OWReadPIORegister(int32_t index, uint16_t reg, uint8_t* value) {
  return WithDevice(index, [&](OWSlave& slave) {
    if (value == nullptr) return ST_ARG3_INVALID;
    return slave.ReadPIORegister(reg, *value);
  });
}

TarvoStatus TARVO_CALL OWReadPIO(int32_t index, uint8_t* value) {
  return WithDevice(index, [&](OWSlave& slave) {
    if (value == nullptr) return ST_ARG2_INVALID;
    return slave.ReadPIO(*value);
  });
}

TarvoStatus TARVO_CALL OWResetPIOActivityLatch(int32_t index) {
  return WithDevice(index, [](OWSlave& slave) { return slave.ResetPIOActivityLatch(); });
}

TarvoStatus TARVO_CALL OWSetMemPageRegister(int32_t index, uint16_t page, uint8_t value) {
  return WithDevice(index, [&](OWSlave& slave) { return slave.SetMemPageRegister(page, value); });
}

TarvoStatus TARVO_CALL OWSetPIO(int32_t index, uint8_t value, uint32_t delayMs) {
  return WithDevice(index, [&](OWSlave& slave) { return slave.SetPIO(value, delayMs); });
}

TarvoStatus TARVO_CALL OWWritePIORegister(int32_t index, uint16_t reg, uint8_t value) {
  return WithDevice(index, [&](OWSlave& slave) { return slave.WritePIORegister(reg, value); });
}

TarvoStatus TARVO_CALL OWSetTransmissionMode(uint16_t mode) {
  return WithOneWire([&](OWNetwork& network) { return network.SetTransmissionMode(mode); });
}

}  // extern "C"
