// What a device and its threads need from the controller that owns them.
//
// The controller lives above the device layer, so the device reaches it only
// through this interface, which the controller implements. The event threads
// call it while an acquisition runs, without the API lock: every operation must
// be safe to call from a device thread while the owner is alive, and the owner
// must outlive its device (it does: the controller deletes its device first).
#pragma once

#include <cstdint>

#include "tarvo.h"

namespace tarvo {

class DeviceOwner {
 public:
  // The driver reports controller card type 1 (doorbell register, no controller
  // program needed).
  virtual void SetCardType1() = 0;
  // Non-zero when the head's sequencer, registers and cooler are programmed over I2C.
  virtual std::int32_t I2CSequencerFlag() const = 0;
  // The "MSTimings" switch: 1 makes the PCI event thread take frame time stamps.
  virtual std::int32_t MSTimings() const = 0;
  // Images that the DMA memory holds; the ring position wraps there.
  virtual std::uint32_t ImagesInDmaMemory() const = 0;
  // One byte to a register of a device on the camera's I2C bus.
  virtual TarvoStatus I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) = 0;
  // Restarts a long-running DMA transfer (PCI event thread, acquisition modes 5 and 7).
  virtual TarvoStatus RestartTransfer() = 0;
  // Keeps a USB head's acquisition alive (USB event thread).
  virtual TarvoStatus KeepAliveUsb() = 0;
  // Sets the head's own delay generator to the gate delay and width
  // (picoseconds) of the next image of a stepped series, leaving its t0 alone
  // (the per-image gate stepping). An owner without such a generator answers
  // ST_NOT_AVAILABLE and writes nothing.
  virtual TarvoStatus StepInternalDelayGenerator(double /*delayPs*/, double /*widthPs*/) {
    return ST_NOT_AVAILABLE;
  }

 protected:
  ~DeviceOwner() = default;
};

}  // namespace tarvo
