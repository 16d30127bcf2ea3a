// I2C on the camera's own bus: host commands on a PCI camera, the USB camera
// device's transfers on a USB one.
#include <array>
#include <cstring>
#include <vector>

#include "controller/micro.h"
#include "controller/micro_i2c_interfaces.h"
#include "head/register_text.h"
#include "platform/byte_order.h"

namespace tarvo {
namespace {

using namespace host_command;

// Every byte of a multi-byte transfer and every accessory transfer waits this
// long first, so slow peripherals on the bus keep up.
constexpr float kTransferPauseMs = 10.0f;
constexpr std::int32_t kFirstInvalidAddress = 0x80;

constexpr std::int32_t kMultiByteOk = 0;
constexpr std::int32_t kMultiByteFailed = 1;

HostWords Words(std::uint32_t code, std::int32_t a, std::int32_t b, std::int32_t c) {
  return {code, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
          static_cast<std::uint32_t>(c)};
}

}  // namespace

// The controller program addresses 7-bit devices other than the general call.
bool Micro::UsesI2CCommands(std::int32_t device) const {
  return device > 0 && device < kFirstInvalidAddress;
}

TarvoStatus Micro::I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  if (identity.IsUsb) return device_->I2CWriteByte(device, reg, value);
  if (!UsesI2CCommands(device)) return ST_ARG1_INVALID;
  HostWords reply{};
  return SendHostCommand(Words(kI2CWrite, device, reg, value), reply);
}

TarvoStatus Micro::I2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value) {
  value = 0;
  if (identity.IsUsb) return device_->I2CReadByteChecked(device, reg, value);
  if (!UsesI2CCommands(device)) return ST_ARG1_INVALID;
  HostWords reply{};
  const TarvoStatus status = SendHostCommand(Words(kI2CRead, device, reg, 0), reply);
  if (status == ST_SUCCESS) value = static_cast<std::uint8_t>(reply[1] & 0xFF);
  return status;
}

TarvoStatus Micro::I2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) {
  if (data.empty()) return ST_SUCCESS;
  if (identity.IsUsb) return device_->I2CBurstWrite(device, data);
  if (!UsesI2CCommands(device)) return ST_ARG1_INVALID;
  std::vector<std::uint8_t> block(data.begin(), data.end());
  HostWords reply{};
  return SendHostCommand(Words(kI2CBurstWrite, device, static_cast<std::int32_t>(data.size()), 0),
                         reply, block);
}

TarvoStatus Micro::I2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) {
  if (data.empty()) return ST_SUCCESS;
  // A USB transfer that failed has read nothing: the bytes are not the head's.
  if (identity.IsUsb) return device_->I2CBurstRead(device, data) ? ST_SUCCESS : ST_I2C_NO_ACK;
  if (!UsesI2CCommands(device)) return ST_ARG1_INVALID;
  HostWords reply{};
  return SendHostCommand(Words(kI2CBurstRead, device, static_cast<std::int32_t>(data.size()), 0),
                         reply, data);
}

TarvoStatus Micro::I2CReset() {
  HostWords reply{};
  return SendHostCommand({kI2CReset, 0, 0, 0}, reply);
}

// The head record's code keeps its speed-record names the same way.
std::int32_t Micro::I2CWriteString(std::string_view text, std::size_t length, std::int32_t device,
                                   std::int32_t firstReg) {
  return WriteRegisterText(*this, device, firstReg, text, length) ? kMultiByteOk : kMultiByteFailed;
}

std::int32_t Micro::I2CReadString(std::string& text, std::size_t length, std::int32_t device,
                                  std::int32_t firstReg) {
  return ReadRegisterText(*this, device, firstReg, length, text) ? kMultiByteOk : kMultiByteFailed;
}

std::int32_t Micro::I2CWriteInt32(std::int32_t value, std::int32_t device, std::int32_t firstReg) {
  const std::array<std::uint8_t, 4> bytes = LittleEndianBytes(static_cast<std::uint32_t>(value));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    DelayMs(kTransferPauseMs);
    if (I2CWrite(device, firstReg + static_cast<std::int32_t>(i), bytes[i]) != ST_SUCCESS) {
      return kMultiByteFailed;
    }
  }
  return kMultiByteOk;
}

std::int32_t Micro::I2CReadInt32(std::int32_t& value, std::int32_t device, std::int32_t firstReg) {
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    DelayMs(kTransferPauseMs);
    if (I2CRead(device, firstReg + static_cast<std::int32_t>(i), bytes[i]) != ST_SUCCESS) {
      return kMultiByteFailed;
    }
  }
  value = static_cast<std::int32_t>(FromLittleEndian(bytes));
  return kMultiByteOk;
}

std::int32_t Micro::I2CWriteFloat(float value, std::int32_t device, std::int32_t firstReg) {
  std::int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return I2CWriteInt32(bits, device, firstReg);
}

std::int32_t Micro::I2CReadFloat(float& value, std::int32_t device, std::int32_t firstReg) {
  std::int32_t bits = 0;
  if (I2CReadInt32(bits, device, firstReg) != kMultiByteOk) return kMultiByteFailed;
  std::memcpy(&value, &bits, sizeof value);
  return kMultiByteOk;
}

TarvoStatus Micro::AccessoryI2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value) {
  DelayMs(kTransferPauseMs);
  return I2CWrite(device, reg, value);
}

TarvoStatus Micro::AccessoryI2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value) {
  DelayMs(kTransferPauseMs);
  return I2CRead(device, reg, value);
}

TarvoStatus Micro::AccessoryI2CBurstWrite(std::int32_t device, std::span<const std::uint8_t> data) {
  return I2CBurstWrite(device, data);
}

TarvoStatus Micro::AccessoryI2CBurstRead(std::int32_t device, std::span<std::uint8_t> data) {
  return I2CBurstRead(device, data);
}

TI2CInterface& Micro::MicroI2C() { return *microI2C_; }
TI2CInterface& Micro::DevaSysI2C() { return *devaSysI2C_; }

}  // namespace tarvo
