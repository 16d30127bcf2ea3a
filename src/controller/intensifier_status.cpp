// The USB intensified head's status device: its status bits, high-voltage
// flag and MCP voltage; and the head's power switch.
#include <optional>
#include <string>

#include "controller/intensifier_registers.h"
#include "controller/micro.h"
#include "device/camera_description.h"

namespace tarvo {
namespace {

using namespace intensifier;

constexpr std::int32_t kNotAvailable = -1;
constexpr std::uint8_t kHighVoltageOn = 129;  // and above

// A status register, the bit it gives the caller and the range in which it
// reads when all is well.
struct StatusBit {
  std::int32_t reg;
  std::int32_t bit;
  std::uint8_t low;
  std::uint8_t high;
};
constexpr StatusBit kStatusBits[] = {
    {kStatusA, 0x08, 140, 160},
    {kStatusB, 0x10, 93, 113},
    {kStatusMcpVoltage, 0x20, 93, 113},
};

// The status device's converter may be caught mid-update, so a value counts
// once two reads in a row agree. A read that failed agrees with nothing, and
// a head that never gives two equal reads is not waited for forever.
std::optional<std::uint8_t> SettledStatus(Device& device, std::int32_t reg) {
  std::uint8_t discarded = 0;
  device.I2CReadByteChecked(kStatusDevice, reg, discarded);
  for (std::int32_t pair = 0; pair < Micro::kStatusReadPairs; ++pair) {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    const bool readA = device.I2CReadByteChecked(kStatusDevice, reg, a) == ST_SUCCESS;
    const bool readB = device.I2CReadByteChecked(kStatusDevice, reg, b) == ST_SUCCESS;
    if (readA && readB && a == b) return a;
  }
  return std::nullopt;
}

}  // namespace

// Each register is read twice and the second read counts: the first only
// selects it. A register that can't be read is not in its range.
TarvoStatus Micro::GetCameraInformation(std::int32_t& bits) {
  if (!IsUsbLibraryLoaded()) return ST_NO_DEVICE;
  if (UsbModelTypeFlag == 0) return ST_NOT_INTENSIFIED_USB;
  TarvoStatus status = ST_SUCCESS;
  for (const StatusBit& s : kStatusBits) {
    std::uint8_t value = 0;
    device_->I2CReadByteChecked(kStatusDevice, s.reg, value);
    value = 0;
    const bool read = device_->I2CReadByteChecked(kStatusDevice, s.reg, value) == ST_SUCCESS;
    if (read && value >= s.low && value <= s.high) {
      bits |= s.bit;
    } else {
      status = ST_INTENSIFIER_STATUS_SET;
    }
  }
  return status;
}

std::int32_t Micro::GetHVFlag() {
  if (!DescriptionIsUsbPryzm(identity.Description)) return kNotAvailable;
  const std::optional<std::uint8_t> value = SettledStatus(*device_, kStatusHighVoltage);
  if (!value) return kNotAvailable;
  return *value >= kHighVoltageOn ? 1 : 0;
}

std::int32_t Micro::GetMCPVoltage() {
  if (!DescriptionIsUsbPryzm(identity.Description)) return kNotAvailable;
  const std::optional<std::uint8_t> value = SettledStatus(*device_, kStatusMcpVoltage);
  return value ? std::int32_t{*value} : kNotAvailable;
}

TarvoStatus Micro::SwitchHead(bool on) {
  if (!IsUsbLibraryLoaded()) return ST_HARDWARE_ERROR;
  return device_->SwitchHead(on);
}

}  // namespace tarvo
