// The gate generator of an intensified head: its gain, gate modes, gate
// register block and MCP gating.
#include <array>

#include "controller/intensifier_registers.h"
#include "controller/micro.h"

namespace tarvo {
namespace {

using namespace intensifier;

constexpr std::int32_t kLastGateMode = 5;
constexpr std::int32_t kLargestGain = 255;

// Registers 2 to 7 of the gate generator for each gate mode. A PCI head is
// given registers 3, 7, 6 and 4 of its row, the USB head all six; a mode
// outside the table leaves a PCI head with register 3 cleared and gives the
// USB head kUnknownModeRow.
constexpr std::int32_t kFirstGateRegister = 2;
using GateRow = std::array<std::uint8_t, 6>;
constexpr std::array<GateRow, kLastGateMode + 1> kGateModeRows{{
    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, kOn, 0},
    {0, 0, 0, 0, 0, kOn},
    {0, 0, 0, 0, kOn, kOn},
    {0, 0, kOn, 0, 0, 0},
    {0, kOn, 0, 0, 0, 0},
}};
constexpr GateRow kUnknownModeRow{0, 0, kOn, 0, 0, 0};
constexpr std::int32_t kPciModeRegister = 3;  // written first; the rest only when it took
constexpr std::array<std::int32_t, 3> kPciGateRegisters{7, 6, 4};
// The PCI gate block: the low byte of word n to register n, in this order.
constexpr std::array<std::int32_t, 6> kPciBlockOrder{3, 2, 5, 4, 7, 6};

bool IsGateMode(std::int32_t mode) { return mode >= 0 && mode <= kLastGateMode; }

std::uint8_t RowValue(const GateRow& row, std::int32_t reg) {
  return row[static_cast<std::size_t>(reg - kFirstGateRegister)];
}

std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

TarvoStatus Micro::SetGain(std::int32_t gain) {
  if (!IsUsb()) return I2CWrite(kGateDevice, kGainRegister, LowByte(gain));
  if (UsbModelTypeFlag == 0) return ST_NOT_INTENSIFIED_USB;
  return SetUsbGaterGain(gain);
}

TarvoStatus Micro::SetUsbGaterGain(std::int32_t gain) {
  if (!IsUsbLibraryLoaded()) return ST_NO_DEVICE;
  if (gain < 0 || gain > kLargestGain) return ST_ARG1_INVALID;
  device_->I2CWriteByte(kGateDevice, kGainRegister, static_cast<std::uint8_t>(gain));
  return ST_SUCCESS;
}

TarvoStatus Micro::SetGateMode(std::int32_t mode) {
  if (IsUsb()) {
    if (UsbModelTypeFlag == 0) return ST_NOT_INTENSIFIED_USB;
    return SetUsbGateMode(mode);
  }
  const GateRow& row = kGateModeRows[IsGateMode(mode) ? static_cast<std::size_t>(mode) : 0];
  const TarvoStatus status =
      I2CWrite(kGateDevice, kPciModeRegister, RowValue(row, kPciModeRegister));
  if (!IsGateMode(mode)) return ST_ARG1_INVALID;
  if (status == ST_SUCCESS) {
    for (std::int32_t reg : kPciGateRegisters) I2CWrite(kGateDevice, reg, RowValue(row, reg));
  }
  return status;
}

TarvoStatus Micro::SetUsbGateMode(std::int32_t mode) {
  if (!IsUsbLibraryLoaded()) return ST_NO_DEVICE;
  const GateRow& row =
      IsGateMode(mode) ? kGateModeRows[static_cast<std::size_t>(mode)] : kUnknownModeRow;
  for (std::size_t i = 0; i < row.size(); ++i) {
    device_->I2CWriteByte(kGateDevice, kFirstGateRegister + static_cast<std::int32_t>(i), row[i]);
  }
  return IsGateMode(mode) ? ST_SUCCESS : ST_ARG1_INVALID;
}

// The USB head has no register block: word 0 is its gate mode.
TarvoStatus Micro::SetGateRegisters(const GateBlock& block) {
  if (IsUsb()) {
    if (UsbModelTypeFlag == 0) return ST_NOT_INTENSIFIED_USB;
    return SetUsbGateMode(block[0]);
  }
  TarvoStatus first = ST_SUCCESS;
  for (std::size_t i = 0; i < kPciBlockOrder.size(); ++i) {
    const std::int32_t reg = kPciBlockOrder[i];
    const TarvoStatus status =
        I2CWrite(kGateDevice, reg, LowByte(block[static_cast<std::size_t>(reg)]));
    if (i == 0) first = status;
  }
  return first;
}

void Micro::SetMCPGating(std::int32_t on) {
  I2CWrite(kGateDevice, kMcpGatingRegister, on != 0 ? kOn : kOff);
}

TarvoStatus Micro::SetUsbGainAndGate(std::int32_t gain, std::int32_t mode) {
  if (!IsUsbLibraryLoaded()) return ST_NO_DEVICE;
  TarvoStatus status = SetUsbGaterGain(gain);
  if (status != ST_SUCCESS) return status;
  status = SetUsbGateMode(mode);
  return status == ST_ARG1_INVALID ? ST_ARG2_INVALID : status;
}

}  // namespace tarvo
