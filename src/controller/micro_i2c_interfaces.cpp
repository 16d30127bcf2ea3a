#include "controller/micro_i2c_interfaces.h"

#include "controller/micro.h"

namespace tarvo {

TarvoStatus TMicroI2C::Write(std::int32_t address, std::int32_t reg, std::uint8_t value) {
  return micro_.I2CWrite(address, reg, value);
}
TarvoStatus TMicroI2C::Read(std::int32_t address, std::int32_t reg, std::uint8_t& value) {
  return micro_.I2CRead(address, reg, value);
}
TarvoStatus TMicroI2C::BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) {
  return micro_.I2CBurstWrite(address, data);
}
TarvoStatus TMicroI2C::BurstRead(std::int32_t address, std::span<std::uint8_t> data) {
  return micro_.I2CBurstRead(address, data);
}

TarvoStatus TDevaSysI2C::Write(std::int32_t address, std::int32_t reg, std::uint8_t value) {
  return micro_.DevaSysWriteByte(address, reg, value);
}
TarvoStatus TDevaSysI2C::Read(std::int32_t address, std::int32_t reg, std::uint8_t& value) {
  return micro_.DevaSysReadByte(address, reg, value);
}
TarvoStatus TDevaSysI2C::BurstWrite(std::int32_t address, std::span<const std::uint8_t> data) {
  return micro_.DevaSysBurstWrite(address, data);
}
TarvoStatus TDevaSysI2C::BurstRead(std::int32_t address, std::span<std::uint8_t> data) {
  return micro_.DevaSysBurstRead(address, data);
}

}  // namespace tarvo
