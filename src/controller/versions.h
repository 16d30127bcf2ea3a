// The version records of a PCI camera: the card's hardware, the controller
// program and the kernel driver.
#pragma once

#include <array>
#include <cstdint>

#include "controller/host_command.h"

namespace tarvo {

// Hardware numbers 1 and 2 are the high and low halves of reply word 1 of the
// hardware-version command, numbers 3 and 4 those of reply word 2; Extra is
// reply word 3, which the exchange always sets to 0.
struct HardwareVersion {
  std::array<std::uint16_t, 4> Numbers{};
  std::uint32_t Extra = 0;
};

// The EPROM version (high half of reply word 1 of the firmware-version
// command) and the controller program version (its low half).
struct FirmwareVersion {
  std::uint16_t EpromVersion = 0;
  std::uint16_t ProgramVersion = 0;
};

constexpr std::uint16_t HighHalf(std::uint32_t word) {
  return static_cast<std::uint16_t>(word >> 16);
}
constexpr std::uint16_t LowHalf(std::uint32_t word) { return static_cast<std::uint16_t>(word); }

constexpr HardwareVersion HardwareVersionFromReply(const HostWords& reply) {
  return {{HighHalf(reply[1]), LowHalf(reply[1]), HighHalf(reply[2]), LowHalf(reply[2])}, reply[3]};
}

constexpr FirmwareVersion FirmwareVersionFromReply(const HostWords& reply) {
  return {HighHalf(reply[1]), LowHalf(reply[1])};
}

// The driver version the library reports: the driver's 16-bit build number
// (the low half of what the driver answers) over a fixed major and minor.
inline constexpr std::uint32_t kDriverVersionBase = 0x03020000u;
constexpr std::uint32_t DriverVersionFromDriver(std::uint32_t driverWord) {
  return (driverWord & 0xFFFFu) + kDriverVersionBase;
}

}  // namespace tarvo
