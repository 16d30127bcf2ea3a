// The I2C devices and registers of an intensified head: its gate generator,
// the USB intensified head's status device and the delay generator in the
// head logic, with the conversions of the delay generator's times.
#pragma once

#include <array>
#include <cstdint>

namespace tarvo::intensifier {

// The gate generator. Register 0 holds the gain; registers 2 to 7 select the
// gating (intensifier_gate.cpp has their values per gate mode), register 5
// of them the MCP gating.
inline constexpr std::int32_t kGateDevice = 0x2B;
inline constexpr std::int32_t kGainRegister = 0;
inline constexpr std::int32_t kMcpGatingRegister = 5;
inline constexpr std::uint8_t kOn = 0xFF;
inline constexpr std::uint8_t kOff = 0;

// The status device of the USB intensified head.
inline constexpr std::int32_t kStatusDevice = 0x48;
inline constexpr std::int32_t kStatusA = 0x40;
inline constexpr std::int32_t kStatusB = 0x41;
inline constexpr std::int32_t kStatusMcpVoltage = 0x42;  // also the third status register
inline constexpr std::int32_t kStatusHighVoltage = 0x43;

// The delay generator in the head logic. Register 1 selects what registers 2
// to 6 take (a 40-bit value, least significant byte first) and starts the
// generator; register 7 is cleared after each value. Its times count 25 ps.
inline constexpr std::int32_t kDelayGeneratorDevice = 0x70;
inline constexpr std::int32_t kDelayGeneratorSelect = 1;
inline constexpr std::int32_t kDelayGeneratorValueFirst = 2;  // to 6
inline constexpr std::int32_t kDelayGeneratorCommit = 7;
inline constexpr std::size_t kDelayGeneratorValueBytes = 5;
// The standard codes of register 1.
inline constexpr std::uint8_t kT0Code = 0x12;
inline constexpr std::uint8_t kDelayCode = 0x10;
inline constexpr std::uint8_t kEndCode = 0x11;
inline constexpr std::uint8_t kStartCode = 0x04;
// Register 1's trigger selection (internal trigger, else external).
inline constexpr std::uint8_t kInternalTriggerCode = 3;
inline constexpr std::uint8_t kExternalTriggerCode = 2;
// Integrate-on-chip: pulses - 1 (low byte in 8, high in 11), period in 4 us
// steps (low in 10, high in 9).
inline constexpr std::int32_t kIocPulsesLow = 8;
inline constexpr std::int32_t kIocPeriodHigh = 9;
inline constexpr std::int32_t kIocPeriodLow = 10;
inline constexpr std::int32_t kIocPulsesHigh = 11;
// The gate's final registers in gate mode 5: one of them is cleared.
inline constexpr std::int32_t kGateSetRegister = 12;
inline constexpr std::int32_t kGateClearRegister = 13;

// The times of the delay generator, at most 25 s of delay and width.
inline constexpr double kStepsPerPs = 0.04;
inline constexpr double kStepsPerNs = 40.0;
inline constexpr double kLongestGatePs = 2.5e13;

// `value` truncated toward zero to a 64-bit count; a value that is not a
// number counts 0, one beyond the 64-bit range the nearest end of it.
std::int64_t TruncatedSteps(double value);

// The low five bytes of `value`, least significant first.
std::array<std::uint8_t, kDelayGeneratorValueBytes> FortyBits(std::int64_t value);

}  // namespace tarvo::intensifier
