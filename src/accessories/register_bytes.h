// Multi-byte values in I2C registers, as both spectrographs' EEPROMs hold them:
// a 32-bit integer or IEEE-754 single in four consecutive registers, low byte
// first, and a text in consecutive registers up to a zero byte or its width.
//
// Registers are reached one at a time through a RegisterPort, which each
// spectrograph implements over its own I2C path (with its own waits).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/byte_order.h"

namespace tarvo::accessories {

class RegisterPort {
 public:
  virtual ~RegisterPort() = default;
  // One register; false when the transfer failed (the value is then unchanged).
  virtual bool ReadRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t& value) = 0;
  virtual bool WriteRegister(std::uint8_t device, std::uint8_t reg, std::uint8_t value) = 0;
};

// The four bytes of a value: LittleEndianBytes and FromLittleEndian
// (platform/byte_order.h).
inline std::uint32_t BitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }
inline float FloatOf(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Reads registers first, first + 1 ... into `bytes`, stopping at the first
// failed read; false then (the bytes read so far are kept). Register numbers
// wrap within the bank.
bool ReadRegisters(RegisterPort& port, std::uint8_t device, std::uint8_t first,
                   std::span<std::uint8_t> bytes);
// Writes `bytes` to first, first + 1 ..., stopping at the first failed write.
bool WriteRegisters(RegisterPort& port, std::uint8_t device, std::uint8_t first,
                    std::span<const std::uint8_t> bytes);

// The four-register values. A failed read leaves `value` unchanged.
bool ReadInt32(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::int32_t& value);
bool ReadFloat(RegisterPort& port, std::uint8_t device, std::uint8_t first, float& value);
bool WriteInt32(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::int32_t value);
bool WriteFloat(RegisterPort& port, std::uint8_t device, std::uint8_t first, float value);

// A text of at most `width` characters: registers up to the first zero byte or
// `width` of them. On a failed read `text` holds what came before it.
bool ReadText(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::size_t width,
              std::string& text);
// `width` registers: the text's characters (cut to `width`), then zeros.
bool WriteText(RegisterPort& port, std::uint8_t device, std::uint8_t first, std::size_t width,
               const std::string& text);

}  // namespace tarvo::accessories
