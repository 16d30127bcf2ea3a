/*
 * Moves integers, floats and text to and from runs of consecutive one-byte registers, one port
 * access per byte. Numbers pass through a four-byte little-endian array, and the first failed
 * access ends the transfer. Nothing is rolled back, so a failed write leaves the earlier registers
 * changed.
 */
#include "accessories/register_bytes.h"

#include <vector>

namespace tarvo::accessories {

namespace {

// The cast wraps at 256: first 0xFE with offset 3 gives register 0x01 of the same device.
std::uint8_t RegisterAt(std::uint8_t first, std::size_t offset) {
  return static_cast<std::uint8_t>(first + offset);
}

}  // namespace

bool ReadRegisters(RegisterPort& port, std::uint8_t device, std::uint8_t first,
                   std::span<std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!port.ReadRegister(device, RegisterAt(first, i), bytes[i])) return false;
  }
  return true;
}

bool WriteRegisters(RegisterPort& port, std::uint8_t device, std::uint8_t first,
                    std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!port.WriteRegister(device, RegisterAt(first, i), bytes[i])) return false;
  }
  return true;
}

// The local array keeps value untouched when a read fails partway.
bool ReadInt32(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::int32_t& value) {
  std::array<std::uint8_t, 4> bytes{};
  if (!ReadRegisters(port, device, first, bytes)) return false;
  value = static_cast<std::int32_t>(FromLittleEndian(bytes));
  return true;
}

bool ReadFloat(RegisterPort& port, std::uint8_t device, std::uint8_t first, float& value) {
  std::array<std::uint8_t, 4> bytes{};
  if (!ReadRegisters(port, device, first, bytes)) return false;
  value = FloatOf(FromLittleEndian(bytes));
  return true;
}

bool WriteInt32(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::int32_t value) {
  return WriteRegisters(port, device, first, LittleEndianBytes(static_cast<std::uint32_t>(value)));
}

bool WriteFloat(RegisterPort& port, std::uint8_t device, std::uint8_t first, float value) {
  return WriteRegisters(port, device, first, LittleEndianBytes(BitsOf(value)));
}

// Stops at a zero byte or after width characters; on failure text holds what was read so far.
bool ReadText(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::size_t width,
              std::string& text) {
  text.clear();
  for (std::size_t i = 0; i < width; ++i) {
    std::uint8_t byte = 0;
    if (!port.ReadRegister(device, RegisterAt(first, i), byte)) return false;
    if (byte == 0) break;
    text += static_cast<char>(byte);
  }
  return true;
}

bool WriteText(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::size_t width,
               const std::string& text) {
  // Zero filling overwrites the tail of a longer old text. Text of width characters or more is cut
  // and gets no terminator, so ReadText needs the same width.
  std::vector<std::uint8_t> bytes(width, 0);
  for (std::size_t i = 0; i < width && i < text.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(text[i]);
  }
  return WriteRegisters(port, device, first, bytes);
}

}  // namespace tarvo::accessories
