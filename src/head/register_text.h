// Texts kept one character per register in consecutive registers of an I2C
// device, as the head's EEPROM keeps the names of its speed records.
//
// Every character is one single-register transfer, and each transfer waits
// kRegisterTextPauseMs first so that a slow device (an EEPROM still writing
// the byte before) keeps up. The pause comes before the transfer, never after
// the last one: a caller that must leave the device time after the text waits
// itself.
//
// `Bus` is anything with the camera bus's two single-register operations:
//   TarvoStatus I2CRead(std::int32_t device, std::int32_t reg, std::uint8_t& value);
//   TarvoStatus I2CWrite(std::int32_t device, std::int32_t reg, std::uint8_t value);
// which answer ST_SUCCESS or the status of their failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "tarvo.h"

namespace tarvo {

inline constexpr std::uint32_t kRegisterTextPauseMs = 10;

// Reads registers `firstReg`, `firstReg` + 1, ... into `text` until a zero
// byte, `length` characters or a failed read. `text` holds the characters
// before the zero (those read so far after a failure). False when a read
// failed.
template <class Bus>
bool ReadRegisterText(Bus& bus, std::int32_t device, std::int32_t firstReg, std::size_t length,
                      std::string& text) {
  text.clear();
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t byte = 0;
    platform::SleepMs(kRegisterTextPauseMs);
    if (bus.I2CRead(device, firstReg + static_cast<std::int32_t>(i), byte) != ST_SUCCESS) {
      return false;
    }
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  return true;
}

// Writes `length` registers from `firstReg` on: the characters of `text`,
// then zeros from its end (or its first zero byte) on. Stops at the first
// failed write and answers false.
template <class Bus>
bool WriteRegisterText(Bus& bus, std::int32_t device, std::int32_t firstReg, std::string_view text,
                       std::size_t length) {
  bool ended = false;
  for (std::size_t i = 0; i < length; ++i) {
    ended = ended || i >= text.size() || text[i] == '\0';
    const std::uint8_t byte = ended ? 0 : static_cast<std::uint8_t>(text[i]);
    platform::SleepMs(kRegisterTextPauseMs);
    if (bus.I2CWrite(device, firstReg + static_cast<std::int32_t>(i), byte) != ST_SUCCESS) {
      return false;
    }
  }
  return true;
}

}  // namespace tarvo
