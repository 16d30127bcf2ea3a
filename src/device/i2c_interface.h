// An I2C bus as the accessories see it: through the camera's controller, or
// through an external USB-to-I2C adapter.
//
// Device addresses are 7-bit. Results are status numbers: ST_SUCCESS, or
// ST_I2C_NO_ACK for an unacknowledged or short transfer, or what the path to
// the bus answered. Call from the thread that holds the camera's API lock.
#pragma once

#include <cstdint>
#include <span>

#include "tarvo.h"

namespace tarvo {

class TI2CInterface {
 public:
  virtual ~TI2CInterface() = default;
  virtual TarvoStatus Write(std::int32_t address, std::int32_t reg, std::uint8_t value) = 0;
  virtual TarvoStatus Read(std::int32_t address, std::int32_t reg, std::uint8_t& value) = 0;
  // All of `data` in one transfer; on most devices its first byte is the register.
  virtual TarvoStatus BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) = 0;
  // Fills all of `data` in one transfer.
  virtual TarvoStatus BurstRead(std::int32_t address, std::span<std::uint8_t> data) = 0;
};

}  // namespace tarvo
