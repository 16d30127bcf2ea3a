// The two I2C buses that a camera hands to its accessories: its own (through
// the controller's I2C operations) and an external USB-to-I2C adapter's.
// Each serves one Micro, which owns it.
#pragma once

#include "device/i2c_interface.h"

namespace tarvo {

class Micro;

class TMicroI2C final : public TI2CInterface {
 public:
  explicit TMicroI2C(Micro& micro) : micro_(micro) {}
  TarvoStatus Write(std::int32_t address, std::int32_t reg, std::uint8_t value) override;
  TarvoStatus Read(std::int32_t address, std::int32_t reg, std::uint8_t& value) override;
  TarvoStatus BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) override;
  TarvoStatus BurstRead(std::int32_t address, std::span<std::uint8_t> data) override;

 private:
  Micro& micro_;
};

class TDevaSysI2C final : public TI2CInterface {
 public:
  explicit TDevaSysI2C(Micro& micro) : micro_(micro) {}
  TarvoStatus Write(std::int32_t address, std::int32_t reg, std::uint8_t value) override;
  TarvoStatus Read(std::int32_t address, std::int32_t reg, std::uint8_t& value) override;
  TarvoStatus BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) override;
  TarvoStatus BurstRead(std::int32_t address, std::span<std::uint8_t> data) override;

 private:
  Micro& micro_;
};

}  // namespace tarvo
