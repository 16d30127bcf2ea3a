#include "accessories/one_wire/ow_chips.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarvo::accessories {
namespace {

constexpr std::uint16_t kRowBytes = 8;
constexpr std::uint8_t kLockValue = 0x55;

std::uint16_t RowStart(std::size_t address) {
  return static_cast<std::uint16_t>(address / kRowBytes * kRowBytes);
}

}  // namespace

std::unique_ptr<OWSlave> MakeSlave(const RomCode& rom, OWNetwork& network) {
  switch (rom[0]) {
    case family_code::kDS2431:
      return std::make_unique<OWSl_DS2431>(rom, network);
    case family_code::kDS2423:
      return std::make_unique<OWSl_DS2423>(rom, network);
    case family_code::kDS28E04:
      return std::make_unique<OWSl_DS28E04>(rom, network);
    default:
      return nullptr;
  }
}

// ---- 1 Kbit EEPROM -------------------------------------------------------------

OWSl_DS2431::OWSl_DS2431(const RomCode& rom, OWNetwork& network)
    : OWSlave(rom, network, kDS2431Geometry) {}

// The rows from the one holding `address` to the one holding the last byte;
// the first and last keep what they held outside the data.
TarvoStatus OWSl_DS2431::WriteMem(std::uint16_t address, std::span<const std::uint8_t> data) {
  return AnswerOneWire([&] {
    CheckDataRange(address, data.size());
    const std::size_t end = std::size_t{address} + data.size();
    const std::uint16_t first = RowStart(address);
    const std::size_t last = RowStart(end + kRowBytes - 1);  // the end rounded up
    std::vector<std::uint8_t> rows(last - first);
    if (address != first) ReadMemory(first, std::span(rows).first(kRowBytes));
    if (end % kRowBytes != 0) {
      const std::uint16_t lastRow = RowStart(end);
      ReadMemory(lastRow, std::span(rows).subspan(lastRow - first, kRowBytes));
    }
    std::copy(data.begin(), data.end(), rows.begin() + (address - first));
    for (std::size_t row = 0; row < rows.size(); row += kRowBytes) {
      WriteScratchpadAndCopy(static_cast<std::uint16_t>(first + row),
                             std::span<const std::uint8_t>(rows).subspan(row, kRowBytes));
    }
    return ST_SUCCESS;
  });
}

void OWSl_DS2431::EditRegisterRow(std::uint16_t offset, std::uint8_t value) {
  std::array<std::uint8_t, kRowBytes> row{};
  ReadMemory(Geometry().pageRegisterAddress, row);
  row[offset] = value;
  WriteScratchpadAndCopy(Geometry().pageRegisterAddress, row);
}

TarvoStatus OWSl_DS2431::SetMemPageRegister(std::uint16_t page, std::uint8_t value) {
  if (page >= Geometry().pageRegisterCount) return ST_OW_NOT_SUPPORTED;
  return AnswerOneWire([&] {
    EditRegisterRow(page, value);
    return ST_SUCCESS;
  });
}

TarvoStatus OWSl_DS2431::LockMemPageRegister() {
  return AnswerOneWire([&] {
    EditRegisterRow(Geometry().registerAddress - Geometry().pageRegisterAddress, kLockValue);
    return ST_SUCCESS;
  });
}

// ---- 4 Kbit RAM ----------------------------------------------------------------

OWSl_DS2423::OWSl_DS2423(const RomCode& rom, OWNetwork& network)
    : OWSlave(rom, network, kDS2423Geometry) {}

}  // namespace tarvo::accessories
